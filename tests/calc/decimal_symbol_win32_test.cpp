// The decimal separator on Windows: read from the calling thread's locale, which is the user
// locale the process started with until the thread's locale is changed. The test is run once
// per user locale (see CMakeLists.txt); FORMULA_EXPECTED_DECIMAL_SYMBOL names the symbol that
// locale has. Under wine the user locale is the one LC_ALL or LANG names at process start.

#include "calc/formula.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Text(std::int32_t x, std::int32_t y)
{
    return calc::FormatResultText(calc::FormulaValue(x, y));
}

// The symbol this run's user locale is expected to have.
std::string Expected()
{
    const char *expected = std::getenv("FORMULA_EXPECTED_DECIMAL_SYMBOL");
    return expected != nullptr ? expected : "";
}

// The user locale's decimal symbol through the other, name-based interface, as UTF-8.
std::string UserDefaultSymbol()
{
    wchar_t symbol[8]{};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 8);
    std::string text;
    for (int i = 0; i + 1 < length; ++i)
        text += symbol[i] < 0x80 ? static_cast<char>(symbol[i]) : '?';
    return text;
}

// Puts the thread's locale back to the one the process started with, and the separator to the
// default, after each test.
class WindowsDecimalSymbolTest : public testing::Test
{
protected:
    void SetUp() override { m_startLocale = GetThreadLocale(); }
    void TearDown() override
    {
        SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
        calc::ReadDecimalSeparator();
        SetThreadLocale(m_startLocale);
    }

    LCID m_startLocale = 0;
};

TEST_F(WindowsDecimalSymbolTest, FollowsTheUserLocaleTheProcessStartedWith)
{
    const std::string expected = Expected();
    ASSERT_FALSE(expected.empty()) << "FORMULA_EXPECTED_DECIMAL_SYMBOL is not set";
    EXPECT_EQ(calc::DecimalSeparator(), ".") << "before the first read";
    EXPECT_EQ(UserDefaultSymbol(), expected) << "the user locale is not the one the test names";
    calc::ReadDecimalSeparator();
    EXPECT_EQ(calc::DecimalSeparator(), expected);
    EXPECT_EQ(Text(1, 1), "1" + expected + "4142135623731");
    EXPECT_EQ(Text(INT32_MAX, 1), "2147483647" + expected + "5");
    EXPECT_EQ(Text(0, 1), "0");
    EXPECT_EQ(Text(65536, 65536), "0");
}

TEST_F(WindowsDecimalSymbolTest, ReadsTheThreadsLocaleAgain)
{
    // The frame makes the user's new default the thread's locale before the re-read.
    struct Case
    {
        LANGID language;
        const char *symbol;
    };
    const std::vector<Case> cases = {
        { MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), "," },
        { MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "." },
        { MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA), "," },
        { MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), "." },
        { MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), "," },
        { MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), "." },
    };
    const LCID start = GetThreadLocale();
    for (const auto &c : cases) {
        const LCID locale = MAKELCID(c.language, SORT_DEFAULT);
        SCOPED_TRACE(testing::Message() << "LCID 0x" << std::hex << locale);
        // The user locale's own symbol may differ from the stock one (the registry overrides
        // it); only the other locales have a fixed symbol.
        if (locale == start)
            continue;
        ASSERT_TRUE(SetThreadLocale(locale));
        calc::ReadDecimalSeparator();
        EXPECT_EQ(calc::DecimalSeparator(), c.symbol);
        EXPECT_EQ(Text(2, 3), std::string("6") + c.symbol + "48074069840786");
    }
}

TEST_F(WindowsDecimalSymbolTest, LeavesTheGlobalLocaleAlone)
{
    const std::string before = setlocale(LC_ALL, nullptr);
    calc::ReadDecimalSeparator();
    SetThreadLocale(MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT));
    calc::ReadDecimalSeparator();
    EXPECT_EQ(setlocale(LC_ALL, nullptr), before);
}

} // namespace
