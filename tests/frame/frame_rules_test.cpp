/*
 * Checks the frame's text rules: a title made from a program's path, the full stop after a
 * message, the copied text of a message box and the last report of an exception. Separator, line
 * break and lower-casing are passed in as arguments, so Windows and Unix forms are checked in the
 * same run. Title and full-stop cases come from frame_cases.h, the others from tables in the
 * tests. The loops set a trace first, so a failure names its row.
 */
#include "ui/frame/frame_rules.h"

#include "tests/frame/frame_cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A stand-in for the user's locale: ASCII and the basic Cyrillic capitals, each to its small
// letter, everything else unchanged.
std::u16string LowerCase(std::u16string_view text)
{
    std::u16string lowered(text);
    for (char16_t &c : lowered) {
        // Capitals in both ranges lie 32 below their small letters, as U+0410 and U+0430 do.
        // U+0401 lies 80 below U+0451 and needs its own branch.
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

TEST(ApplicationTitle, FollowsTheRuleForEachFileName)
{
    for (const frame_cases::TitleCase &c : frame_cases::TitleCases()) {
        SCOPED_TRACE(c.name);
        // The same title must come out with a Windows folder, a Unix folder and no folder at all.
        EXPECT_EQ(frame::ApplicationTitle(u"C:\\Tools\\" + c.file, u'\\', LowerCase), c.title);
        EXPECT_EQ(frame::ApplicationTitle(u"/usr/bin/" + c.file, u'/', LowerCase), c.title);
        EXPECT_EQ(frame::ApplicationTitle(c.file, u'/', LowerCase), c.title);
    }
}

TEST(ApplicationTitle, OnlyTheGivenSeparatorEndsTheFolders)
{
    struct TitleCase
    {
        std::u16string path;
        char16_t separator;
        std::u16string title;
    };
    // The dot in My.Apps must not be taken for the start of an extension, and a path that ends in
    // its separator has an empty file name, hence an empty title.
    const TitleCase cases[] = {
        { u"D:\\My.Apps\\Calc.Exe", u'\\', u"Calc" },
        { u"C:\\Tools\\", u'\\', u"" },
        { u"", u'\\', u"" },
        // Only the given separator counts: a solidus is part of a Windows file name here.
        { u"C:\\a/B\\CALC.EXE", u'\\', u"Calc" },
        { u"/opt/My.Apps/Calc.Bin", u'/', u"Calc" },
        { u"/usr/bin/a\\B", u'/', u"a\\b" },
        // A folder in Cyrillic is passed over like any other.
        { u"C:\\Программы\\КАЛЬКУЛЯТОР.EXE", u'\\', u"Калькулятор" },
    };
    for (const TitleCase &c : cases) {
        SCOPED_TRACE(Utf8(c.path));
        EXPECT_EQ(frame::ApplicationTitle(c.path, c.separator, LowerCase), c.title);
    }
}

TEST(ApplicationTitle, LowerCasesOnlyWhatFollowsTheFirstCharacter)
{
    std::u16string seen;
    // Returns the text unchanged and keeps a copy, which shows exactly what part of the name
    // reaches the lower-casing function.
    const auto recorder = [&seen](std::u16string_view text) {
        seen = text;
        return std::u16string(text);
    };
    frame::ApplicationTitle(u"C:\\Tools\\CALC.EXE", u'\\', recorder);
    EXPECT_EQ(seen, u"ALC");
    // U+1D400 takes two UTF-16 units. Both belong to the first character, so the function must get
    // BC without a stray low half before it.
    frame::ApplicationTitle(u"C:\\Tools\\\U0001D400BC.EXE", u'\\', recorder);
    EXPECT_EQ(seen, u"BC");
}

TEST(ApplicationTitle, IsCutTo255CodeUnitsWithoutSplittingASurrogatePair)
{
    struct LengthCase
    {
        const char *name;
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
    for (const LengthCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string title =
                frame::ApplicationTitle(u"C:\\Tools\\" + c.file + u".exe", u'\\', LowerCase);
        // Stops at a wrong length before long texts are compared. Folder and extension don't count
        // towards the 255 units.
        ASSERT_EQ(title.size(), c.expected);
        EXPECT_EQ(title, c.file.substr(0, c.expected));
    }
}

TEST(WithFullStop, AppendsAFullStopAfterCodesAbove46Only)
{
    for (const frame_cases::FullStopCase &c : frame_cases::FullStopCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame::WithFullStop(c.message), c.shown);
        // Ties the two functions together: the question must be answered yes exactly when the
        // shown text has grown.
        EXPECT_EQ(frame::NeedsFullStop(c.message), c.shown.size() > c.message.size());
    }
}

TEST(CopiedBoxText, CaptionMessageAndButtonsBetweenRules)
{
    const std::u16string rule = u"---------------------------";
    struct Case
    {
        const char *name;
        std::vector<std::u16string> buttons;
        std::u16string lineBreak;
        std::u16string copied;
    };
    // Three spaces follow every button, the last one too, and the closing rule also ends in a line
    // break. Without buttons their line stays, empty, between two rules.
    const std::vector<Case> cases = {
        { "one button, Windows' line break",
          { u"OK" },
          u"\r\n",
          rule + u"\r\nformula\r\n" + rule + u"\r\n'abc' is not a valid integer value.\r\n" + rule
                  + u"\r\nOK   \r\n" + rule + u"\r\n" },
        { "two buttons, a line feed",
          { u"Yes", u"No" },
          u"\n",
          rule + u"\nformula\n" + rule + u"\n'abc' is not a valid integer value.\n" + rule
                  + u"\nYes   No   \n" + rule + u"\n" },
        { "no button",
          {},
          u"\n",
          rule + u"\nformula\n" + rule + u"\n'abc' is not a valid integer value.\n" + rule + u"\n\n"
                  + rule + u"\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame::CopiedBoxText(u"formula", u"'abc' is not a valid integer value.",
                                       c.buttons, c.lineBreak),
                  c.copied);
    }
}

TEST(LastResortText, FollowsTheReportFormat)
{
    struct ReportCase
    {
        const char *name;
        std::u16string message;
        std::u16string lineBreak;
        std::u16string tail;
    };
    // Here a stop follows any ending but a stop, so even Stop! (code 33) gains one, while an empty
    // message gets none. The percent signs show that the message is not read as a format.
    const ReportCase cases[] = {
        { "message without a stop", u"Out of memory", u"\r\n", u"\r\nOut of memory.\r\n" },
        { "message with a stop", u"Out of memory.", u"\r\n", u"\r\nOut of memory.\r\n" },
        { "empty message", u"", u"\r\n", u"\r\n\r\n" },
        { "stop after any other ending", u"Stop!", u"\n", u"\nStop!.\n" },
        { "directives stay as they are", u"%s%n%x %p", u"\n", u"\n%s%n%x %p.\n" },
    };
    for (const ReportCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text = frame::LastResortText(
                u"EOutOfMemory", u"formula.exe", std::uintptr_t{ 0x4A2B }, c.message, c.lineBreak);
        // The address is padded with zeros to the pointer's full width, two digits a byte: 0x4A2B
        // gets twelve zeros in a 64-bit build and four in a 32-bit one.
        const std::u16string address = sizeof(void *) == 8 ? u"0000000000004A2B" : u"00004A2B";
        EXPECT_EQ(text,
                  u"Exception EOutOfMemory in module formula.exe at " + address + u"." + c.tail);
    }
}

TEST(LastResortText, WritesTheWholeAddressInUpperCase)
{
    // All the digits differ and the top bit is set, so a dropped half, a wrong order or a sign
    // would show.
    const std::uintptr_t address = sizeof(void *) == 8 ? std::uintptr_t(0xFEDCBA9876543210ull)
                                                       : std::uintptr_t(0xFEDCBA98u);
    const std::u16string text = frame::LastResortText(u"E", u"m", address, u"", u"\n");
    const std::u16string digits = sizeof(void *) == 8 ? u"FEDCBA9876543210" : u"FEDCBA98";
    EXPECT_EQ(text, u"Exception E in module m at " + digits + u".\n\n");
}

} // namespace
