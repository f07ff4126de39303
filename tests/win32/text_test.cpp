#include "ui/win32/text.h"

#include "calc/errors.h"
#include "calc/integer_input.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8FromUtf16, WellFormedTextBecomesUtf8)
{
    EXPECT_EQ(win32::Utf8FromUtf16(L"12"), "12");
    EXPECT_EQ(win32::Utf8FromUtf16(L"\x0424"), "\xD0\xA4");
    EXPECT_EQ(win32::Utf8FromUtf16(L"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(win32::Utf8FromUtf16(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
}

TEST(Utf8FromUtf16, EveryTextComesBackExactlyIncludingLoneSurrogates)
{
    const std::wstring texts[] = {
        L"",
        L"-0x7FFFFFFF",
        L"\x05E9\x05DC\x05D5\x05DD", // Hebrew
        L"\x202E" L"123\x202C", // a right-to-left override around digits
        L"\xD800", // lone high surrogate
        L"\xDC00", // lone low surrogate
        L"1\xDBFF", // high surrogate at the end
        L"\xDC00\xD800", // the halves in the wrong order
        L"\xD83D\xDE00\xD83D", // a pair, then a lone half
        L"\xFFFD\xFFFF\x0001\x001B",
    };
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        EXPECT_EQ(win32::Utf16FromUtf8(win32::Utf8FromUtf16(text)), text);
    }
}

TEST(Utf16FromUtf8, BytesThatStartNoSequenceBecomeReplacementCharacters)
{
    EXPECT_EQ(win32::Utf16FromUtf8("a\x80z"), L"a\xFFFDz");
    EXPECT_EQ(win32::Utf16FromUtf8("\xC0\xAF"), L"\xFFFD\xFFFD"); // overlong
    EXPECT_EQ(win32::Utf16FromUtf8("\xE2\x82"), L"\xFFFD\xFFFD"); // cut short
    EXPECT_EQ(win32::Utf16FromUtf8("\xF4\x90\x80\x80"), L"\xFFFD\xFFFD\xFFFD\xFFFD"); // > U+10FFFF
}

TEST(ConversionError, TheMessageShowsTheTextAsTyped)
{
    // The whole path of a click: the box's UTF-16 text to the calculation and its message back.
    const std::wstring texts[] = { L"abc", L"\xD800", L"12\xDC00", L"\x0661\x0662",
        L"\x200F" L"5", L"\x0007\t1" };
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        try {
            calc::ParseInputInteger(win32::Utf8FromUtf16(text));
            ADD_FAILURE() << "accepted";
        } catch (const calc::EConvertError& error) {
            EXPECT_EQ(win32::Utf16FromUtf8(error.Message()),
                L"'" + text + L"' is not a valid integer value");
        }
    }
}

} // namespace
