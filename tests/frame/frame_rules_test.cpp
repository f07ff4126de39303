#include "ui/frame/frame_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A stand-in for the user's locale: ASCII and the basic Cyrillic capitals, each to its small
// letter, everything else unchanged.
std::u16string LowerCase(std::u16string_view text)
{
    std::u16string lowered(text);
    for (char16_t& c : lowered) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        else if (c >= u'\u0410' && c <= u'\u042F')
            c = static_cast<char16_t>(c + 32);
        else if (c == u'\u0401')
            c = u'\u0451';
    }
    return lowered;
}

std::string Utf8(std::u16string_view text)
{
    std::string bytes;
    for (char16_t c : text)
        bytes += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(c);
    return bytes;
}

struct TitleCase {
    std::u16string path;
    char16_t separator;
    std::u16string title;
};

TEST(ApplicationTitle, FollowsTheRuleForEachPath)
{
    const TitleCase cases[] = {
        { u"C:\\Tools\\CALC.EXE", u'\\', u"Calc" },
        { u"C:\\Tools\\calc.exe", u'\\', u"calc" },
        { u"D:\\My.Apps\\Calc.Exe", u'\\', u"Calc" },
        { u"D:\\Apps\\MY.CALC.EXE", u'\\', u"My" },
        { u"D:\\Apps\\CALC", u'\\', u"Calc" },
        { u"formula.exe", u'\\', u"formula" },
        { u"C:\\Tools\\.hidden", u'\\', u"" },
        { u"C:\\Tools\\", u'\\', u"" },
        { u"", u'\\', u"" },
        { u"C:\\Tools\\x", u'\\', u"x" },
        { u"C:\\Tools\\xY", u'\\', u"xy" },
        // Only the given separator counts: a solidus is part of a Windows file name here.
        { u"C:\\a/B\\CALC.EXE", u'\\', u"Calc" },
        { u"/usr/bin/FORMULA", u'/', u"Formula" },
        { u"/opt/My.Apps/Calc.Bin", u'/', u"Calc" },
        { u"/usr/bin/a\\B", u'/', u"a\\b" },
        // Cyrillic: the first letter keeps its case, the rest follow the locale.
        { u"C:\\Программы\\КАЛЬКУЛЯТОР.EXE", u'\\', u"Калькулятор" },
        { u"C:\\Tools\\ЁЛКА.exe", u'\\', u"Ёлка" },
        // A first character outside the basic plane is one character of two code units.
        { u"C:\\Tools\\\U0001D400ABC.exe", u'\\', u"\U0001D400abc" },
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(Utf8(c.path));
        EXPECT_EQ(frame::ApplicationTitle(c.path, c.separator, LowerCase), c.title);
    }
}

TEST(ApplicationTitle, LowerCasesOnlyWhatFollowsTheFirstCharacter)
{
    std::u16string seen;
    const auto recorder = [&seen](std::u16string_view text) {
        seen = text;
        return std::u16string(text);
    };
    frame::ApplicationTitle(u"C:\\Tools\\CALC.EXE", u'\\', recorder);
    EXPECT_EQ(seen, u"ALC");
    frame::ApplicationTitle(u"C:\\Tools\\\U0001D400BC.EXE", u'\\', recorder);
    EXPECT_EQ(seen, u"BC");
}

TEST(ApplicationTitle, IsCutTo255CodeUnitsWithoutSplittingASurrogatePair)
{
    struct LengthCase {
        const char* name;
        std::u16string file;
        std::size_t expected;
    };
    const std::u16string letters254(254, u'a');
    const LengthCase cases[] = {
        { "254 letters", letters254, 254 },
        { "255 letters", letters254 + u"a", 255 },
        { "256 letters", letters254 + u"aa", 255 },
        { "a very long name", std::u16string(5000, u'a'), 255 },
        // A pair at units 254-255 would be split by the cut: it goes whole.
        { "pair across the cut", letters254 + u"\U0001F600", 254 },
        // A pair at units 253-254 ends exactly at the cut and stays.
        { "pair before the cut", std::u16string(253, u'a') + u"\U0001F600" + u"bbb", 255 },
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string title
            = frame::ApplicationTitle(u"C:\\Tools\\" + c.file + u".exe", u'\\', LowerCase);
        ASSERT_EQ(title.size(), c.expected);
        EXPECT_EQ(title, c.file.substr(0, c.expected));
    }
}

TEST(WithFullStop, AppendsAFullStopAfterCodesAbove46Only)
{
    struct StopCase {
        std::u16string message;
        std::u16string shown;
    };
    const StopCase cases[] = {
        { u"'abc' is not a valid integer value", u"'abc' is not a valid integer value." },
        { u"Done.", u"Done." },
        { u"Stop!", u"Stop!" },
        { u"Value (x)", u"Value (x)" },
        { u"50%", u"50%" },
        { u"Value 7", u"Value 7." },
        { u"Ready?", u"Ready?." },
        { u"", u"" },
        // The limits around the full stop, 46: the hyphen-minus (45) and the solidus (47).
        { u"a-", u"a-" },
        { u"a/", u"a/." },
        { u"a0", u"a0." },
        { u"a ", u"a " },
        { u"a\t", u"a\t" },
        { u"a\u0001", u"a\u0001" },
        { u"a:", u"a:." },
        { u"a'", u"a'" },
        { u"a,", u"a," },
        { u"\u00A0", u"\u00A0." },
        { u"Ошибка", u"Ошибка." },
        { u"\U0001F600", u"\U0001F600." },
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(Utf8(c.message));
        EXPECT_EQ(frame::WithFullStop(c.message), c.shown);
    }
}

TEST(LastResortText, FollowsTheReportFormat)
{
    struct ReportCase {
        const char* name;
        std::u16string message;
        std::u16string lineBreak;
        std::u16string tail;
    };
    const ReportCase cases[] = {
        { "message without a stop", u"Out of memory", u"\r\n", u"\r\nOut of memory.\r\n" },
        { "message with a stop", u"Out of memory.", u"\r\n", u"\r\nOut of memory.\r\n" },
        { "empty message", u"", u"\r\n", u"\r\n\r\n" },
        { "stop after any other ending", u"Stop!", u"\n", u"\nStop!.\n" },
        { "directives stay as they are", u"%s%n%x %p", u"\n", u"\n%s%n%x %p.\n" },
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text = frame::LastResortText(
            u"EOutOfMemory", u"formula.exe", std::uintptr_t { 0x4A2B }, c.message, c.lineBreak);
        const std::u16string address = sizeof(void*) == 8 ? u"0000000000004A2B" : u"00004A2B";
        EXPECT_EQ(text, u"Exception EOutOfMemory in module formula.exe at " + address + u"." + c.tail);
    }
}

TEST(LastResortText, WritesTheWholeAddressInUpperCase)
{
    const std::uintptr_t address = sizeof(void*) == 8 ? std::uintptr_t(0xFEDCBA9876543210ull)
                                                      : std::uintptr_t(0xFEDCBA98u);
    const std::u16string text = frame::LastResortText(u"E", u"m", address, u"", u"\n");
    const std::u16string digits = sizeof(void*) == 8 ? u"FEDCBA9876543210" : u"FEDCBA98";
    EXPECT_EQ(text, u"Exception E in module m at " + digits + u".\n\n");
}

} // namespace
