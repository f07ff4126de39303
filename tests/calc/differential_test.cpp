/*
 * Holds the calc library's extended arithmetic and result text against long double values computed
 * by the hardware. Three tests sweep values of F through one shared helper, which checks the
 * number before the text. The other two call the multiply, divide and round routines directly, the
 * last against a rule worked out in integers. The fixture sets the precision before each test,
 * because the expected values depend on it. Without FORMULA_HAVE_X87_ORACLE a single skipped test
 * stands in for them.
 */
#include "x87_oracle.h"

#include <gtest/gtest.h>

#ifdef FORMULA_HAVE_X87_ORACLE

#  include "calc/extended.h"
#  include "calc/formula.h"

#  include <cstdint>
#  include <iostream>
#  include <random>

namespace {

using calc::Extended;

class AgainstHardware : public testing::Test
{
protected:
    void SetUp() override { oracle::SetExtendedPrecision(); }

    // Compares the value and the text of F with the hardware's; returns false on a mismatch.
    static bool Same(std::int64_t f)
    {
        // With 1 as the second factor the product is f itself, so a sweep can pick F directly. f
        // must fit in 32 bits, or the cast would wrap while the oracle still gets the full value.
        const Extended z = calc::FormulaValue(static_cast<std::int32_t>(f), 1);
        const long double expected = oracle::Value(f);
        if (oracle::ToLongDouble(z) != expected) {
            ADD_FAILURE() << "value differs for F = " << f;
            return false;
        }
        const std::string text = calc::FormatResultText(z);
        if (text != oracle::Text(expected)) {
            ADD_FAILURE() << "F = " << f << ": " << text << " but hardware gives "
                          << oracle::Text(expected);
            return false;
        }
        return true;
    }

    static Extended RandomNormal(std::mt19937_64 &random, int minExponent, int maxExponent)
    {
        std::uniform_int_distribution<int> exponent(minExponent, maxExponent);
        // A normal number has its top significand bit set, so that bit is forced on.
        std::uint64_t significand = random() | (std::uint64_t{ 1 } << 63);
        // Short significands make exact products, ties and carries common.
        if (random() % 4 == 0)
            significand &= ~std::uint64_t{ 0 } << (random() % 64);
        return Extended::FromParts(false, exponent(random),
                                   significand | (std::uint64_t{ 1 } << 63));
    }
};

TEST_F(AgainstHardware, EverySmallProduct)
{
    // The first mismatch ends the sweep, so a systematic error does not report up to 2097153
    // failures.
    for (std::int64_t f = -(1 << 20); f <= (1 << 20); ++f)
        if (!Same(f))
            return;
}

TEST_F(AgainstHardware, EndsOfTheRange)
{
    for (std::int64_t i = 0; i < (1 << 16); ++i) {
        if (!Same(INT32_MIN + i) || !Same(INT32_MAX - i))
            return;
    }
    // Around every power of ten and of two, where the digit estimate changes.
    for (std::int64_t p = 1; p <= INT32_MAX; p *= 10)
        for (std::int64_t d = -3; d <= 3; ++d)
            if (p + d > 0 && p + d <= INT32_MAX && !Same(p + d))
                return;
    // For b = 1 the offsets also reach F = -1 and F = 0, where Z is 0; b stops at 30 because 2^31
    // no longer fits F.
    for (int b = 1; b < 31; ++b)
        for (std::int64_t d = -3; d <= 3; ++d)
            if (!Same((std::int64_t{ 1 } << b) + d))
                return;
}

TEST_F(AgainstHardware, RandomProducts)
{
    const std::uint64_t seed = 20261222;
    std::cout << "seed " << seed << '\n';
    std::mt19937_64 random(seed);
    // The cast keeps the low 32 bits, so negative and positive F are equally likely.
    for (int i = 0; i < 3'000'000; ++i)
        if (!Same(static_cast<std::int32_t>(random())))
            return;
}

TEST_F(AgainstHardware, RoundedArithmetic)
{
    const std::uint64_t seed = 77;
    std::cout << "seed " << seed << '\n';
    std::mt19937_64 random(seed);
    for (int i = 0; i < 1'000'000; ++i) {
        const Extended a = RandomNormal(random, -40, 40);
        const Extended b = RandomNormal(random, -40, 40);
        const long double la = oracle::ToLongDouble(a);
        const long double lb = oracle::ToLongDouble(b);
        ASSERT_EQ(oracle::ToLongDouble(calc::MultiplyExtended(a, b)), la * lb) << i;
        ASSERT_EQ(oracle::ToLongDouble(calc::DivideExtended(a, b)), la / lb) << i;
        const Extended c = RandomNormal(random, -2, 62);
        const long double lc = oracle::ToLongDouble(c);
        // std::rint follows the current rounding mode, by default to nearest with ties to even.
        ASSERT_EQ(static_cast<long double>(calc::RoundToWhole(c)), std::rint(lc)) << i;
    }
}

TEST_F(AgainstHardware, RoundingTiesGoToEven)
{
    // 2.5, 3.5, 0.5 and 1.5 * 2^k: exact halves at the last place of a whole number.
    for (const std::uint64_t whole : { 0ull, 1ull, 2ull, 3ull, 1000ull, (1ull << 62) - 1 }) {
        SCOPED_TRACE(whole);
        // The largest numerator is 2^63 - 1, which fits a 64-bit significand, so the half is
        // exact.
        const Extended half = calc::DivideExtended(Extended::FromUnsigned(2 * whole + 1),
                                                   Extended::FromUnsigned(2));
        // Adding the low bit gives the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
        EXPECT_EQ(calc::RoundToWhole(half), whole + (whole & 1));
    }
}

} // namespace

#else

TEST(AgainstHardware, NeedsThe80BitLongDouble)
{
    GTEST_SKIP() << "long double is not the 80-bit extended format here";
}

#endif
