#include "calc/formula.h"

#include "environment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#  include <unistd.h>
#endif

namespace {

using calc::FormatResultText;
using calc::FormulaValue;
using calc::Product;

std::string Text(std::int32_t x, std::int32_t y)
{
    return FormatResultText(FormulaValue(x, y));
}

#ifndef _WIN32
// The separator from the numeric locale that the environment names, as POSIX reads it (Windows
// reads the thread's locale instead: decimal_symbol_win32_test.cpp).

// Points the numeric locale at `name` for one test. Each test starts with none of the variables
// that choose it set, whatever the environment the suite was started with, and the environment is
// put back as it was when the test ends.
class DecimalSeparatorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : { "LC_ALL", "LC_NUMERIC", "LANG" })
            m_environment.Unset(name);
    }
    void SetLocale(const char *name)
    {
        m_environment.Set("LC_ALL", name);
        calc::ReadDecimalSeparator();
    }
    void TearDown() override
    {
        // Back to the separator of a process that never read one.
        m_environment.Set("LC_ALL", "C");
        calc::ReadDecimalSeparator();
    }

    testenv::ScopedEnvironment m_environment{ "LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH" };
};
#endif

TEST(Product, WrapsAsA32BitTwosComplementProduct)
{
    struct Case
    {
        std::int32_t x, y, f;
    };
    const std::vector<Case> cases = {
        { 2, 3, 6 },
        { -2, 3, -6 },
        { 0, INT32_MIN, 0 },
        { 65536, 65536, 0 },
        { 65536, 32768, INT32_MIN },
        { 46341, 46341, -2147479015 },
        { INT32_MAX, INT32_MAX, 1 },
        { INT32_MIN, -1, INT32_MIN },
        { INT32_MIN, INT32_MIN, 0 },
        { -1, -1, 1 },
        { INT32_MAX, 2, -2 },
        { 65535, 65537, -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " * " << c.y);
        EXPECT_EQ(Product(c.x, c.y), c.f);
        EXPECT_EQ(Product(c.y, c.x), c.f);
    }
}

TEST(FormatResultText, WorkedResults)
{
    struct Case
    {
        std::int32_t x, y;
        const char *text;
    };
    const std::vector<Case> cases = {
        { 1, 1, "1.4142135623731" },
        { 2, 3, "6.48074069840786" },
        { 10, 10, "100.498756211209" },
        { 0, 5, "0" },
        { -1, 1, "0" },
        { -2, 1, "1.4142135623731" },
        // Rounded at the 15th digit from about 0.4995 of a unit, since the 16th digit is read
        // after the scaling to 18 digits.
        { 6, 9, "54.4977063737549" },
        // Needs the full 64-bit root: a 53-bit root ends in 4.
        { 37, 1, "37.4966665185053" },
        // The scaled product rounds to ...499.5, which rounds to even ...500.
        { 5982, 1, "5982.49997910573" },
        { 1562, 1, "1562.49992" },
        { 99999, 1, "99999.49999875" },
        { 123456, 1, "123456.499998987" },
        { 9999999, 1, "9999999.49999999" },
        { 10000000, 1, "10000000.5" },
        { -10000000, 1, "9999999.49999999" },
        { 65536, 65536, "0" },
        { 65536, 32768, "2147483647.5" },
        { 46341, 46341, "2147479014.5" },
        { INT32_MAX, 1, "2147483647.5" },
        { INT32_MIN, 1, "2147483647.5" },
        { INT32_MIN, -1, "2147483647.5" },
        { INT32_MAX, INT32_MAX, "1.4142135623731" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(Text(c.x, c.y), c.text);
    }
}

// Values no formula yields, at the edges of the digit rules, written as extended values
// (significand, exponent): the expected texts follow from the rules by hand. Each is also written
// into a buffer of the caller's, which must give the same text.
TEST(FormatResultText, EdgesOfTheDigitRules)
{
    struct Case
    {
        std::uint64_t significand;
        int exponent;
        const char *text;
    };
    const std::vector<Case> cases = {
        { 0x8000000000000000, 0, "1" },
        { 0xC000000000000000, 0, "1.5" },
        { 0xA000000000000000, 1, "2.5" },
        { 0x8000000000000000, 3, "8" },
        { 0xEE6B280000000000, 29, "1000000000" },
        // 10 itself: the estimate of one digit is one too small, and D / 10 gives 10^17.
        { 0xA000000000000000, 3, "10" },
        // The largest values below 2, 8, 10, 100, 10^9 and 2^31: scaled to 18 digits they round
        // up to the next power of ten, and below 10, 100 and 10^9 the estimate is then too small.
        { 0xFFFFFFFFFFFFFFFF, 0, "2" },
        { 0xFFFFFFFFFFFFFFFF, 2, "8" },
        { 0x9FFFFFFFFFFFFFFF, 3, "10" },
        { 0xC7FFFFFFFFFFFFFF, 6, "100" },
        { 0xEE6B27FFFFFFFFFF, 29, "1000000000" },
        { 0xFFFFFFFFFFFFFFFF, 30, "2147483648" },
        // Fifteen nines and a 16th digit of 5 carry to 10^15: the text is one digit "1" more
        // before the separator. With a 16th digit of 4 the nines stay.
        { 0x9FFFFFFFFFFFE97B, 3, "10" }, // 9.999999999999995
        { 0x9FFFFFFFFFFFE4FA, 3, "9.99999999999999" }, // 9.999999999999994
        { 0xC7FFFFFFFFFFE3DA, 6, "100" }, // 99.99999999999995
        { 0xC7FFFFFFFFFFDE39, 6, "99.9999999999999" }, // 99.99999999999994
        { 0xEE6B27FFFFFFDE72, 29, "1000000000" }, // 999999999.9999995
        { 0xEE6B27FFFFFFD7BC, 29, "999999999.999999" }, // 999999999.9999994
        // 9.99999999999999499792...: below the tie at the 16th digit, but its 18 digits round
        // to ...99500, so the 16th digit is 5 and the text carries.
        { 0x9FFFFFFFFFFFE979, 3, "10" },
        { 0x9FFFFFFFFFFFE908, 3, "9.99999999999999" }, // 9.9999999999999949
        // Trailing zeros of the 15 digits are dropped, and so is a separator with nothing after it.
        { 0xC34FFF583A53B8E5, 10, "1562.49992" },
    };
    for (const auto &c : cases) {
        const auto z = calc::Extended::FromParts(false, c.exponent, c.significand);
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.significand << " * 2^" << std::dec << c.exponent - 63);
        EXPECT_EQ(FormatResultText(z), c.text);
        char buffer[calc::kResultTextBufferSize];
        EXPECT_EQ(std::string(buffer, calc::FormatResultTextTo(buffer, z)), c.text);
    }
}

TEST(FormatResultText, SymmetriesGiveTheSameText)
{
    const std::vector<std::int32_t> values = { 1,       2,         3,         7,        37,
                                               54,      999,       5982,      65535,    46341,
                                               1000003, 123456789, INT32_MAX, INT32_MIN };
    for (const auto x : values) {
        for (const auto y : { 1, 3, -7, 12345 }) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const std::string text = Text(x, y);
            EXPECT_EQ(Text(y, x), text);
            EXPECT_EQ(Text(static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(x)),
                           static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(y))),
                      text);
            // F and -F - 1 share F * (F + 1).
            const std::int64_t other = -std::int64_t{ Product(x, y) } - 1;
            EXPECT_EQ(Text(static_cast<std::int32_t>(other), 1), text);
        }
    }
}

TEST(FormatResultText, ShapeOfEveryNonzeroText)
{
    // Digits of F (or of -F - 1) before the separator, a fraction in (0.4142, 0.5], at most 16
    // characters, and no trailing zero.
    for (std::int64_t f = 1; f <= INT32_MAX; f = f * 3 + 1) {
        SCOPED_TRACE(f);
        const std::string text = Text(static_cast<std::int32_t>(f), 1);
        const auto dot = text.find('.');
        ASSERT_NE(dot, std::string::npos);
        EXPECT_EQ(text.substr(0, dot), std::to_string(f));
        EXPECT_LE(text.size(), 16u);
        EXPECT_NE(text.back(), '0');
        const double fraction = std::strtod(text.c_str() + dot, nullptr);
        EXPECT_GT(fraction, 0.4142);
        EXPECT_LE(fraction, 0.5);
    }
}

// The separator set directly, as the regional settings would set it; each test ends with the
// separator of a process that never read one.
class SeparatorTest : public testing::Test
{
protected:
    void TearDown() override { calc::SetDecimalSeparator("."); }
};

TEST_F(SeparatorTest, OneCharacterIsTakenAndAnythingElseGivesAFullStop)
{
    struct Case
    {
        std::string symbol;
        std::string separator;
    };
    const std::vector<Case> cases = {
        { ",", "," },
        { ".", "." },
        // One character of two, three and four bytes.
        { "\xD9\xAB", "\xD9\xAB" },
        { "\xE2\x80\xAF", "\xE2\x80\xAF" },
        { "\xF0\x9D\x91\xA5", "\xF0\x9D\x91\xA5" },
        { "", "." },
        { ",,", "." },
        { std::string(",\0,", 3), "." },
        // A lone lead byte, a cut sequence, an overlong form and an encoded surrogate.
        { "\xFF", "." },
        { "\xE2\x80", "." },
        { "\xC0\xAC", "." },
        { "\xED\xA0\x80", "." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "symbol of " << c.symbol.size() << " bytes");
        calc::SetDecimalSeparator(c.symbol);
        EXPECT_EQ(calc::DecimalSeparator(), c.separator);
    }
}

TEST_F(SeparatorTest, TheTextCarriesTheSeparatorWhole)
{
    calc::SetDecimalSeparator(",");
    EXPECT_EQ(Text(1, 1), "1,4142135623731");
    EXPECT_EQ(Text(INT32_MAX, 1), "2147483647,5");
    EXPECT_EQ(Text(0, 1), "0");
    calc::SetDecimalSeparator("\xD9\xAB");
    EXPECT_EQ(Text(1, 1),
              "1\xD9\xAB"
              "4142135623731");
    EXPECT_EQ(Text(2, 3),
              "6\xD9\xAB"
              "48074069840786");
    calc::SetDecimalSeparator(",,");
    EXPECT_EQ(Text(1, 1), "1.4142135623731");
}

#ifndef _WIN32
TEST_F(DecimalSeparatorTest, FollowsTheNumericLocaleOfTheEnvironment)
{
    struct Case
    {
        const char *locale;
        const char *separator;
    };
    const std::vector<Case> cases = {
        { "de_DE.UTF-8", "," }, { "ru_RU.UTF-8", "," },      { "C.UTF-8", "." }, { "C", "." },
        { "POSIX", "." },       { "xx_NOWHERE.UTF-8", "." }, { "", "." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        SetLocale(c.locale);
        EXPECT_EQ(calc::DecimalSeparator(), c.separator);
    }
}

TEST_F(DecimalSeparatorTest, LcNumericCountsWhenLcAllIsUnset)
{
    m_environment.Set("LC_NUMERIC", "de_DE.UTF-8");
    m_environment.Set("LANG", "C.UTF-8");
    calc::ReadDecimalSeparator();
    EXPECT_EQ(calc::DecimalSeparator(), ",");
    m_environment.Unset("LC_NUMERIC");
    m_environment.Set("LANG", "ru_RU.UTF-8");
    calc::ReadDecimalSeparator();
    EXPECT_EQ(calc::DecimalSeparator(), ",");
    m_environment.Set("LANG", "C.UTF-8");
    calc::ReadDecimalSeparator();
    EXPECT_EQ(calc::DecimalSeparator(), ".");
}

TEST_F(DecimalSeparatorTest, LeavesTheGlobalLocaleAlone)
{
    const std::string before = setlocale(LC_ALL, nullptr);
    SetLocale("de_DE.UTF-8");
    EXPECT_EQ(setlocale(LC_ALL, nullptr), before);
}

// Locales made for the test with localedef: the German one with its decimal symbol replaced by
// U+066B (two bytes in UTF-8, one character), and a copy whose symbol is then patched to ",,"
// (same byte length), which localedef itself refuses to make.
class MadeLocaleTest : public DecimalSeparatorTest
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::filesystem::temp_directory_path()
                / ("formula-locales-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_dir);
        const std::string source = (s_dir / "arabic-separator").string();
        const std::string command = "sed 's/^decimal_point *\",\"/decimal_point \"<U066B>\"/' "
                                    "/usr/share/i18n/locales/de_DE > "
                + source + " && localedef -i " + source + " -f UTF-8 "
                + (s_dir / "xx_XX.UTF-8").string() + " && cp -r " + (s_dir / "xx_XX.UTF-8").string()
                + " " + (s_dir / "yy_YY.UTF-8").string();
        s_made = std::system(command.c_str()) == 0;
        if (!s_made)
            return;
        const auto numeric = s_dir / "yy_YY.UTF-8" / "LC_NUMERIC";
        std::ifstream in(numeric, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const auto at = bytes.find("\xD9\xAB");
        s_made = at != std::string::npos;
        if (s_made) {
            bytes.replace(at, 2, ",,");
            std::ofstream(numeric, std::ios::binary | std::ios::trunc) << bytes;
        }
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_dir); }

    void SetUp() override
    {
        DecimalSeparatorTest::SetUp();
        ASSERT_TRUE(s_made) << "could not make the test locales with localedef";
        m_environment.Set("LOCPATH", s_dir.string().c_str());
    }

    static inline std::filesystem::path s_dir;
    static inline bool s_made = false;
};

TEST_F(MadeLocaleTest, OneCharacterOfTwoBytesIsKeptWhole)
{
    SetLocale("xx_XX.UTF-8");
    EXPECT_EQ(calc::DecimalSeparator(), "\xD9\xAB");
}

TEST_F(MadeLocaleTest, TwoCharactersGiveAFullStop)
{
    SetLocale("yy_YY.UTF-8");
    EXPECT_EQ(calc::DecimalSeparator(), ".");
}
#endif

} // namespace
