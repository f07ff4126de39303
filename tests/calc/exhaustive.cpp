// Compares the value and the result text of every distinct F * (F + 1) with the hardware's 80-bit
// arithmetic: F from 0 to 2^31 - 1 covers them all, since F and -F - 1 give the same product.
// Prints the time taken and the first mismatch, if any; exits 1 on a mismatch.

#include "x87_oracle.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#ifdef FORMULA_HAVE_X87_ORACLE

#include "calc/formula.h"

namespace {

std::int64_t g_count = std::int64_t { 1 } << 31; // an optional second argument shortens the run
constexpr std::int64_t kChunk = 1 << 20;

std::atomic<std::int64_t> g_next { 0 };
std::atomic<std::int64_t> g_firstMismatch { std::int64_t { 1 } << 31 };

void Work()
{
    oracle::SetExtendedPrecision();
    for (;;) {
        const std::int64_t begin = g_next.fetch_add(kChunk);
        if (begin >= g_count || begin > g_firstMismatch.load())
            return;
        for (std::int64_t f = begin; f < std::min(begin + kChunk, g_count); ++f) {
            const calc::Extended z = calc::FormulaValue(static_cast<std::int32_t>(f), 1);
            const long double expected = oracle::Value(f);
            char text[32];
            const std::size_t size = oracle::WriteText(expected, text);
            if (oracle::ToLongDouble(z) != expected || calc::FormatResultText(z) != std::string_view(text, size)) {
                std::int64_t seen = g_firstMismatch.load();
                while (f < seen && !g_firstMismatch.compare_exchange_weak(seen, f)) { }
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : std::thread::hardware_concurrency();
    if (threads == 0)
        threads = 1;
    if (argc > 2)
        g_count = std::min<std::int64_t>(g_count, std::atoll(argv[2]));
    g_firstMismatch = g_count;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(Work);
    for (auto& t : pool)
        t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::int64_t mismatch = g_firstMismatch.load();
    if (mismatch != g_count) {
        std::printf("MISMATCH at F = %lld after %.1f s\n", static_cast<long long>(mismatch), seconds);
        return 1;
    }
    std::printf("F from 0 to %lld - 1: every value and text agrees with the x87, %u threads, %.1f s\n",
                static_cast<long long>(g_count), threads, seconds);
    return 0;
}

#else

int main()
{
    std::puts("long double is not the 80-bit extended format here: nothing to compare");
    return 0;
}

#endif
