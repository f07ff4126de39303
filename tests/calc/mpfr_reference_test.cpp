// The root and the result text checked against a reference that shares no code with the
// calculation and no hardware with the x87 comparison: MPFR, with a 64-bit precision and rounding
// to nearest, ties to even, for each rounding the text rules name, and the cut to 15 digits done
// on the decimal characters of the 18-digit number. It runs on every CPU, so the text rules are
// checked where there is no x87 too.

#include "calc/extended.h"
#include "calc/formula.h"

#include <gtest/gtest.h>

#include <cstdint> // before mpfr.h, which then declares its intmax_t functions
#include <cstdio>
#include <iostream>
#include <random>
#include <string>

#include <mpfr.h>

namespace {

using calc::Extended;

// An MPFR number of the extended format's precision, cleared at the end of its scope.
class Number
{
public:
    Number() { mpfr_init2(m_value, 64); }
    ~Number() { mpfr_clear(m_value); }
    Number(const Number &) = delete;
    Number &operator=(const Number &) = delete;
    mpfr_ptr operator*() { return m_value; }

private:
    mpfr_t m_value;
};

// Returns the 80-bit value of a positive MPFR number of 64 bits as (exponent, significand).
Extended ToExtended(mpfr_ptr v)
{
    if (mpfr_zero_p(v))
        return {};
    Number scaled;
    // v = m * 2^(exp - 64) with 2^63 <= m < 2^64: exact, as v has 64 bits.
    const long exponent = mpfr_get_exp(v) - 1;
    mpfr_mul_2si(*scaled, v, 63 - exponent, MPFR_RNDN);
    return Extended::FromParts(false, static_cast<int>(exponent),
                               static_cast<std::uint64_t>(mpfr_get_uj(*scaled, MPFR_RNDN)));
}

void Set(mpfr_ptr v, const Extended &e)
{
    mpfr_set_uj_2exp(v, e.Significand(), e.Exponent() - 63, MPFR_RNDN);
}

// The result text of z by the rules, with "." as the separator.
std::string ReferenceText(const Extended &e)
{
    if (e.IsZero())
        return "0";
    Number z;
    Number scaled;
    Number whole;
    Set(*z, e);
    const long binaryExponent = mpfr_get_exp(*z) - 1; // 2^b <= z < 2^(b + 1)
    long before = binaryExponent * 19728 / 65536 + 1;
    unsigned long power = 1; // 64 bits here: MPFR is used on LP64 systems only
    for (long i = 0; i < 18 - before; ++i)
        power *= 10;
    mpfr_mul_ui(*scaled, *z, power, MPFR_RNDN); // rounded to 64 bits
    mpfr_rint(*whole, *scaled, MPFR_RNDN); // to a whole number, ties to even
    if (mpfr_cmp_ui(*whole, 1'000'000'000'000'000'000ul) >= 0) {
        mpfr_div_ui(*scaled, *whole, 10, MPFR_RNDN);
        mpfr_rint(*whole, *scaled, MPFR_RNDN);
        ++before;
    }
    char digits[32];
    const int length = std::snprintf(digits, sizeof digits, "%ju", mpfr_get_uj(*whole, MPFR_RNDN));
    if (length != 18)
        return "the scaled value has " + std::to_string(length) + " digits";
    // Up at the 15th digit when the 16th is 5 or more, carrying through nines.
    std::string text(digits, 15);
    if (digits[15] >= '5') {
        int i = 14;
        while (i >= 0 && text[static_cast<std::size_t>(i)] == '9')
            text[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            text = "1";
            ++before;
        } else {
            ++text[static_cast<std::size_t>(i)];
        }
    }
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    const auto places = static_cast<std::size_t>(before);
    if (text.size() <= places)
        return text + std::string(places - text.size(), '0');
    return text.substr(0, places) + "." + text.substr(places);
}

// The root of n rounded to 64 bits by MPFR.
Extended ReferenceRoot(std::uint64_t n)
{
    Number v;
    mpfr_set_uj(*v, n, MPFR_RNDN); // exact: n has at most 64 bits
    mpfr_sqrt(*v, *v, MPFR_RNDN);
    return ToExtended(*v);
}

// Compares FormulaValue and FormatResultText for F with the reference; false on a mismatch.
bool SameAsReference(std::int64_t f)
{
    const auto n = static_cast<std::uint64_t>(f * f + f);
    const Extended z = calc::FormulaValue(static_cast<std::int32_t>(f), 1);
    const Extended expected = ReferenceRoot(n);
    if (!(z == expected) || !(calc::SqrtExtended(n) == expected)) {
        ADD_FAILURE() << "root differs for F = " << f;
        return false;
    }
    const std::string text = calc::FormatResultText(z);
    const std::string reference = ReferenceText(z);
    if (text != reference) {
        ADD_FAILURE() << "F = " << f << ": " << text << " but the reference gives " << reference;
        return false;
    }
    return true;
}

TEST(AgainstMpfr, ReferenceReproducesTheWorkedResults)
{
    // The reference itself against the texts worked out by hand for the formula.
    const std::pair<std::int64_t, const char *> cases[] = {
        { 1, "1.4142135623731" },   { 6, "6.48074069840786" },      { 54, "54.4977063737549" },
        { 37, "37.4966665185053" }, { 5982, "5982.49997910573" },   { 1562, "1562.49992" },
        { 10000000, "10000000.5" }, { 2147483647, "2147483647.5" },
    };
    for (const auto &[f, text] : cases)
        EXPECT_EQ(ReferenceText(ReferenceRoot(static_cast<std::uint64_t>(f * f + f))), text) << f;
}

TEST(AgainstMpfr, SmallAndLargestProducts)
{
    for (std::int64_t f = 0; f <= 200'000; ++f)
        if (!SameAsReference(f))
            return;
    for (std::int64_t f = INT32_MAX - 200'000; f <= INT32_MAX; ++f)
        if (!SameAsReference(f))
            return;
}

TEST(AgainstMpfr, RandomProducts)
{
    const std::uint64_t seed = 20261224;
    std::cout << "seed " << seed << '\n';
    std::mt19937_64 random(seed);
    for (int i = 0; i < 3'000'000; ++i) {
        const auto f = static_cast<std::int32_t>(random());
        if (!SameAsReference(f < 0 ? -std::int64_t{ f } - 1 : f))
            return;
    }
}

// The root of any 64-bit n, where the formula's shortcut does not apply (n >= 2^62, and n that are
// not a product of neighbours).
TEST(AgainstMpfr, RootsOfAny64BitNumber)
{
    const std::uint64_t seed = 20261225;
    std::cout << "seed " << seed << '\n';
    std::mt19937_64 random(seed);
    for (int i = 0; i < 1'000'000; ++i) {
        const std::uint64_t n = random() >> (random() % 64);
        ASSERT_EQ(calc::SqrtExtended(n), ReferenceRoot(n)) << n;
    }
    for (const std::uint64_t n :
         { std::uint64_t{ 1 }, std::uint64_t{ 2 }, (std::uint64_t{ 1 } << 62) - 1,
           std::uint64_t{ 1 } << 62, ~std::uint64_t{ 0 }, ~std::uint64_t{ 0 } - 1,
           std::uint64_t{ 0xFFFFFFFF } * 0xFFFFFFFF, std::uint64_t{ 0xFFFFFFFF } * 0xFFFFFFFF - 1 })
        EXPECT_EQ(calc::SqrtExtended(n), ReferenceRoot(n)) << n;
}

// Any extended value the text is defined for, 1 <= z < 2^31, with short significands and runs of
// ones often, where ties and carries lie.
TEST(AgainstMpfr, RandomTexts)
{
    const std::uint64_t seed = 20261226;
    std::cout << "seed " << seed << '\n';
    std::mt19937_64 random(seed);
    for (int i = 0; i < 3'000'000; ++i) {
        std::uint64_t significand = random() | (std::uint64_t{ 1 } << 63);
        switch (random() % 4) {
        case 0:
            significand &= ~std::uint64_t{ 0 } << (random() % 64);
            break;
        case 1:
            significand |= ~std::uint64_t{ 0 } >> (random() % 64);
            break;
        default:
            break;
        }
        const Extended z = Extended::FromParts(false, static_cast<int>(random() % 31), significand);
        const std::string text = calc::FormatResultText(z);
        const std::string reference = ReferenceText(z);
        ASSERT_EQ(text, reference)
                << std::hex << significand << " * 2^" << std::dec << z.Exponent() - 63;
    }
}

// Values just below and at each power of ten up to 10^9, and values whose 15 digits are nines.
TEST(AgainstMpfr, AroundPowersOfTen)
{
    Number v;
    for (unsigned long power = 1; power <= 1'000'000'000; power *= 10) {
        mpfr_set_ui(*v, power, MPFR_RNDN);
        for (int step = 0; step < 2000; ++step) {
            if (mpfr_cmp_ui(*v, 1) >= 0) {
                const Extended z = ToExtended(*v);
                ASSERT_EQ(calc::FormatResultText(z), ReferenceText(z))
                        << power << " less " << step << " units";
            }
            mpfr_nextbelow(*v);
        }
        // Around 0.99999999999999950 * power, where fifteen nines and a 16th digit of 5 meet.
        mpfr_set_ui(*v, power, MPFR_RNDN);
        Number offset;
        mpfr_set_d(*offset, 5e-16, MPFR_RNDN);
        mpfr_mul_ui(*offset, *offset, power, MPFR_RNDN);
        mpfr_sub(*v, *v, *offset, MPFR_RNDN);
        for (int step = 0; step < 2000; ++step) {
            mpfr_nextbelow(*v);
            if (mpfr_cmp_ui(*v, 1) < 0)
                continue;
            const Extended z = ToExtended(*v);
            ASSERT_EQ(calc::FormatResultText(z), ReferenceText(z))
                    << power << " near the 16th digit";
        }
        for (int step = 0; step < 4000; ++step) {
            mpfr_nextabove(*v);
            if (mpfr_cmp_ui(*v, 1) < 0)
                continue;
            const Extended z = ToExtended(*v);
            ASSERT_EQ(calc::FormatResultText(z), ReferenceText(z))
                    << power << " near the 16th digit";
        }
    }
}

} // namespace
