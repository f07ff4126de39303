// Writes the value and the result text of a fixed sample of F, and the results of the rounded
// arithmetic on a fixed sample of operands, one case a line, so that the files written on two
// CPUs can be compared byte for byte. The sample: every F with |F| <= 2^16, the 2^16 values at
// each end of the 32-bit range, and a million random F from std::mt19937_64 with a fixed seed
// (the engine's output is fixed by the C++ standard, unlike its distributions).
//
// A value is written as "exponent:significand" in hexadecimal, the raw parts of the extended
// format; the texts use the separator ".", the default, since no locale is read.
//
// Where long double is the x87 80-bit format, every line is also checked against the hardware's
// arithmetic; a mismatch is reported on standard error and makes the exit code 1.
//
// Usage: calc_sample_texts > file

#include "x87_oracle.h"

#include "calc/extended.h"
#include "calc/formula.h"

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#ifdef _WIN32
#  include <fcntl.h>
#  include <io.h>
#endif

namespace {

using calc::Extended;

constexpr std::uint64_t kFormulaSeed = 20261223;
constexpr int kRandomProducts = 1'000'000;
constexpr std::uint64_t kArithmeticSeed = 78;
constexpr int kRandomOperands = 200'000;

std::string g_out;
long g_lines = 0;
long g_mismatches = 0;

void Append(const char *format, auto... args)
{
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    g_out.append(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

void AppendValue(const Extended &e)
{
    Append("%s%d:%016" PRIx64, e.IsNegative() ? "-" : "", e.Exponent(), e.Significand());
}

void EndLine()
{
    g_out += '\n';
    ++g_lines;
    if (g_out.size() > (1 << 20)) {
        std::fwrite(g_out.data(), 1, g_out.size(), stdout);
        g_out.clear();
    }
}

#ifdef FORMULA_HAVE_X87_ORACLE
long g_checked = 0;

void Mismatch(const char *what, const std::string &where)
{
    if (++g_mismatches <= 20)
        std::fprintf(stderr, "mismatch in %s: %s\n", what, where.c_str());
}
#endif

// One line "F value text".
void WriteProduct(std::int64_t f)
{
    const Extended z = calc::FormulaValue(static_cast<std::int32_t>(f), 1);
    const std::string text = calc::FormatResultText(z);
    Append("%" PRId64 " ", f);
    AppendValue(z);
    g_out += ' ';
    g_out += text;
    EndLine();
#ifdef FORMULA_HAVE_X87_ORACLE
    const long double expected = oracle::Value(f);
    if (oracle::ToLongDouble(z) != expected || text != oracle::Text(expected))
        Mismatch("the formula", std::to_string(f));
    ++g_checked;
#endif
}

Extended RandomNormal(std::mt19937_64 &random, int minExponent, int maxExponent)
{
    const int span = maxExponent - minExponent + 1;
    const int exponent =
            minExponent + static_cast<int>(random() % static_cast<std::uint64_t>(span));
    std::uint64_t significand = random();
    // Short significands make exact products, ties and carries common.
    if (random() % 4 == 0)
        significand &= ~std::uint64_t{ 0 } << (random() % 64);
    return Extended::FromParts(false, exponent, significand | (std::uint64_t{ 1 } << 63));
}

// One line "a b a*b a/b c round(c)".
void WriteArithmetic(std::mt19937_64 &random)
{
    const Extended a = RandomNormal(random, -40, 40);
    const Extended b = RandomNormal(random, -40, 40);
    const Extended c = RandomNormal(random, -2, 62);
    const Extended product = calc::MultiplyExtended(a, b);
    const Extended quotient = calc::DivideExtended(a, b);
    const std::uint64_t whole = calc::RoundToWhole(c);
    for (const Extended &e : { a, b, product, quotient, c }) {
        AppendValue(e);
        g_out += ' ';
    }
    Append("%" PRIu64, whole);
    EndLine();
#ifdef FORMULA_HAVE_X87_ORACLE
    const long double la = oracle::ToLongDouble(a);
    const long double lb = oracle::ToLongDouble(b);
    if (oracle::ToLongDouble(product) != la * lb || oracle::ToLongDouble(quotient) != la / lb
        || static_cast<long double>(whole) != std::rint(oracle::ToLongDouble(c)))
        Mismatch("the arithmetic", "line " + std::to_string(g_lines));
    ++g_checked;
#endif
}

} // namespace

int main()
{
#ifdef _WIN32
    // Lines end in "\n" alone, as everywhere else, not in the text mode's "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
#endif
#ifdef FORMULA_HAVE_X87_ORACLE
    oracle::SetExtendedPrecision();
#endif
    Append("# every F with |F| <= 65536\n");
    for (std::int64_t f = -65536; f <= 65536; ++f)
        WriteProduct(f);

    Append("# the ends of the range\n");
    for (std::int64_t i = 0; i < 65536; ++i)
        WriteProduct(INT32_MIN + i);
    for (std::int64_t i = 65535; i >= 0; --i)
        WriteProduct(INT32_MAX - i);

    Append("# random F, std::mt19937_64 seed %" PRIu64 "\n", kFormulaSeed);
    std::mt19937_64 products(kFormulaSeed);
    for (int i = 0; i < kRandomProducts; ++i)
        WriteProduct(static_cast<std::int32_t>(products()));

    Append("# rounded product, quotient and whole number, std::mt19937_64 seed %" PRIu64 "\n",
           kArithmeticSeed);
    std::mt19937_64 operands(kArithmeticSeed);
    for (int i = 0; i < kRandomOperands; ++i)
        WriteArithmetic(operands);

    std::fwrite(g_out.data(), 1, g_out.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("writing the sample");
        return 2;
    }
#ifdef FORMULA_HAVE_X87_ORACLE
    std::fprintf(stderr,
                 "sample: %ld lines, %ld checked against the 80-bit long double, %ld mismatches\n",
                 g_lines, g_checked, g_mismatches);
#else
    std::fprintf(stderr,
                 "sample: %ld lines; long double has a %d-bit significand here, nothing to check "
                 "against\n",
                 g_lines, LDBL_MANT_DIG);
#endif
    return g_mismatches == 0 ? 0 : 1;
}
