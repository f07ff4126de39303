// Compares the value and the result text of every distinct F * (F + 1) with the hardware's 80-bit
// arithmetic: F from 0 to 2^31 - 1 covers them all, since F and -F - 1 give the same product.
// Checks FormulaValue(F, 1), SqrtExtended(F * (F + 1)) and the text that FormatResultTextTo
// writes for the value.
//
// The reference does each rounding on the x87 (the root, the scaling to 18 digits, the rounding
// to a whole number and the division by 10 when the estimate of the digits was one too small);
// the digits before the separator are not taken from it but from a decimal counter of F that
// steps along with F, and the digits after it are the 18-digit number less F's digits, cut at
// the 16th digit. So the text checks that the rounding never reaches the whole part, and that
// the text writer puts F's digits before the separator.
//
// Usage: calc_exhaustive [threads [count]]   threads defaults to the processors this process may
// use (all of the machine's, or those taskset allows), count to 2^31.
// Prints the time taken and the time per F, or the first mismatch; exits 0 when everything
// agrees, 1 on a mismatch, and 77 (the skip code the test registers) where long double is not
// the x87 format, saying so.

#include "x87_oracle.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#ifdef __linux__
#  include <sched.h>
#endif

#ifdef FORMULA_HAVE_X87_ORACLE

#  include "calc/extended.h"
#  include "calc/formula.h"

namespace {

std::int64_t g_count = std::int64_t{ 1 } << 31;
constexpr std::int64_t kChunk = 1 << 20;

std::atomic<std::int64_t> g_next{ 0 };
std::atomic<std::int64_t> g_firstMismatch{ std::int64_t{ 1 } << 31 };

// Returns v rounded to a whole number by the x87 under its control word (to nearest, ties to
// even), as one fistp; v must lie below 2^63.
inline std::int64_t HardwareRound(long double v)
{
    std::int64_t result;
    __asm__("fistpll %0" : "=m"(result) : "t"(v) : "st");
    return result;
}

// True when e has exactly the bits of the 80-bit value z.
inline bool SameBits(const calc::Extended &e, long double z)
{
    std::uint64_t significand;
    std::uint16_t exponent;
    std::memcpy(&significand, &z, 8);
    std::memcpy(&exponent, reinterpret_cast<const char *>(&z) + 8, 2);
    if (significand == 0)
        return e.IsZero();
    return !e.IsNegative() && e.Significand() == significand
            && e.Exponent() == int{ exponent & 0x7FFF } - 16383;
}

// The decimal digits of a counter that steps by one, most significant first.
struct DecimalCounter
{
    char digits[16];
    int length;

    explicit DecimalCounter(std::int64_t start)
    {
        length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(start));
    }
    void Step()
    {
        int i = length - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            std::memmove(digits + 1, digits, static_cast<std::size_t>(length));
            digits[0] = '1';
            ++length;
        }
    }
};

// Writes the reference text of z = sqrt(F * (F + 1)) for F >= 1, whose decimal digits `whole`
// holds, into out; returns its length, or 0 when the rounding reached the whole part (which the
// caller counts as a mismatch).
std::size_t ReferenceText(long double z, const DecimalCounter &whole, std::int64_t f, char *out)
{
    int before = ((oracle::BinaryExponent(z) * 19728) >> 16) + 1;
    std::int64_t d = HardwareRound(z * oracle::PowerOfTen(18 - before));
    if (d >= 1'000'000'000'000'000'000) {
        d = HardwareRound(static_cast<long double>(d) / 10);
        ++before;
    }
    // The first 15 digits, rounded up when the 16th is 5 or more; the digits after the
    // separator are what remains once F's digits are taken away.
    std::int64_t fifteen = d / 1000 + ((d / 100) % 10 >= 5 ? 1 : 0);
    if (before != whole.length)
        return 0;
    const auto unit = static_cast<std::int64_t>(oracle::PowerOfTen(15 - before));
    std::int64_t fraction = fifteen - f * unit;
    if (fraction < 0 || fraction >= unit)
        return 0;
    int places = 15 - before;
    while (places > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    std::memcpy(out, whole.digits, static_cast<std::size_t>(whole.length));
    std::size_t size = static_cast<std::size_t>(whole.length);
    if (places == 0)
        return size;
    out[size++] = '.';
    for (int i = places - 1; i >= 0; --i, fraction /= 10)
        out[size + static_cast<std::size_t>(i)] = static_cast<char>('0' + fraction % 10);
    return size + static_cast<std::size_t>(places);
}

void Work()
{
    oracle::SetExtendedPrecision();
    for (;;) {
        const std::int64_t begin = g_next.fetch_add(kChunk);
        if (begin >= g_count || begin > g_firstMismatch.load())
            return;
        const std::int64_t end = std::min(begin + kChunk, g_count);
        DecimalCounter whole(begin);
        for (std::int64_t f = begin; f < end; ++f, whole.Step()) {
            const auto n = static_cast<std::uint64_t>(f * f + f);
            const long double expected =
                    std::sqrt(static_cast<long double>(static_cast<std::int64_t>(n)));
            const calc::Extended z = calc::FormulaValue(static_cast<std::int32_t>(f), 1);
            char text[calc::kResultTextBufferSize];
            const std::size_t size = calc::FormatResultTextTo(text, z);
            char reference[32];
            const std::size_t referenceSize =
                    f == 0 ? (reference[0] = '0', 1) : ReferenceText(expected, whole, f, reference);
            if (!SameBits(z, expected) || !SameBits(calc::SqrtExtended(n), expected)
                || size != referenceSize || std::memcmp(text, reference, size) != 0) {
                std::int64_t seen = g_firstMismatch.load();
                while (f < seen && !g_firstMismatch.compare_exchange_weak(seen, f)) { }
                return;
            }
        }
    }
}

// The number of processors this process may run on: under taskset or a container's CPU set
// fewer than the machine has.
unsigned UsableProcessors()
{
#  ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#  endif
    return std::thread::hardware_concurrency();
}

} // namespace

int main(int argc, char **argv)
{
    unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : UsableProcessors();
    if (threads == 0)
        threads = 1;
    if (argc > 2)
        g_count = std::min<std::int64_t>(g_count, std::atoll(argv[2]));
    g_firstMismatch = g_count;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(Work);
    for (auto &t : pool)
        t.join();
    const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::int64_t mismatch = g_firstMismatch.load();
    if (mismatch != g_count) {
        const calc::Extended z = calc::FormulaValue(static_cast<std::int32_t>(mismatch), 1);
        std::printf("MISMATCH at F = %lld: the text is %s, the hardware's value about %.17g, after "
                    "%.1f s\n",
                    static_cast<long long>(mismatch), calc::FormatResultText(z).c_str(),
                    static_cast<double>(
                            std::sqrt(static_cast<long double>(mismatch * mismatch + mismatch))),
                    seconds);
        return 1;
    }
    const double perF = seconds * 1e9 / static_cast<double>(g_count);
    std::printf(
            "F from 0 to %lld - 1: every value and text agrees with the x87; %u threads, %.1f s, "
            "%.2f ns per F (%.1f ns per F on each thread)\n",
            static_cast<long long>(g_count), threads, seconds, perF, perF * threads);
    return 0;
}

#else

int main()
{
    std::puts("SKIPPED: long double is not the x87 80-bit format on this CPU, so there is no "
              "hardware "
              "to compare every F * (F + 1) with");
    return 77;
}

#endif
