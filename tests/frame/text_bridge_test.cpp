#include "ui/frame/text_bridge.h"

#include "calc/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using frame::Utf16FromUtf8;
using frame::Utf8FromUtf16;

// The UTF-8 form of one code, written out from the definition of the encoding, independent of
// the converter: 7 bits in one byte, 11 in two, 16 in three, 21 in four.
std::string Encoded(std::uint32_t code)
{
    std::string out;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}

// The UTF-16 form of one code: itself, or a pair of halves above U+FFFF.
std::u16string Units(std::uint32_t code)
{
    if (code < 0x10000)
        return std::u16string(1, char16_t(code));
    return { char16_t(0xD800 + ((code - 0x10000) >> 10)),
             char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)) };
}

std::string Hex(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        out += "0123456789ABCDEF"[std::uint8_t(c) >> 4];
        out += "0123456789ABCDEF"[std::uint8_t(c) & 0xF];
        out += ' ';
    }
    return out;
}

// Texts in both forms: each converts to the other exactly.
struct BothFormsCase
{
    const char *name;
    std::u16string units;
    std::string bytes;
};

TEST(TextBridge, WellFormedTextsAndLoneHalvesConvertBothWays)
{
    const BothFormsCase cases[] = {
        { "empty", u"", "" },
        { "digits", u"12", "12" },
        { "a NUL inside", std::u16string(u"a\0b", 3), std::string("a\0b", 3) },
        { "Cyrillic", u"\u0424", "\xD0\xA4" },
        { "a pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80" },
        { "the last code", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF" },
        { "a lone high half", u"\xD800", "\xED\xA0\x80" },
        { "a lone low half", u"\xDC00", "\xED\xB0\x80" },
        { "a high half at the end", u"1\xDBFF", "1\xED\xAF\xBF" },
        { "halves in the wrong order", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80" },
        { "a pair, then a lone half", u"\xD83D\xDE00\xD83D", "\xF0\x9F\x98\x80\xED\xA0\xBD" },
        { "the replacement character and its neighbours", u"\xFFFD\xFFFF\x0001\x001B",
          "\xEF\xBF\xBD\xEF\xBF\xBF\x01\x1B" },
    };
    for (const BothFormsCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(Utf8FromUtf16(c.units)), Hex(c.bytes));
        EXPECT_EQ(Utf16FromUtf8(c.bytes), c.units);
    }
}

TEST(TextBridge, EveryTextComesBackExactly)
{
    const std::u16string texts[] = {
        u"-0x7FFFFFFF",
        u"\u05E9\u05DC\u05D5\u05DD", // Hebrew
        u"\u202E123\u202C", // a right-to-left override around digits
        u"\xD800\xD800\xDC00\xDC00", // a pair between two lone halves
        std::u16string(100000, u'\xDFFF'),
    };
    for (const std::u16string &text : texts) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        EXPECT_EQ(Utf16FromUtf8(Utf8FromUtf16(text)), text);
    }
    // Every single code unit.
    for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const std::u16string text(1, char16_t(unit));
        ASSERT_EQ(Utf16FromUtf8(Utf8FromUtf16(text)), text) << std::hex << unit;
    }
}

TEST(TextBridge, EveryCodeInItsOwnFormAndNoOther)
{
    // Each code from 0 to U+10FFFF, halves included, in the encoding's own form, both ways.
    for (std::uint32_t code = 0; code <= 0x10FFFF; ++code) {
        const std::string bytes = Encoded(code);
        ASSERT_EQ(Utf16FromUtf8(bytes), Units(code)) << std::hex << code;
        ASSERT_EQ(Utf8FromUtf16(Units(code)), bytes) << std::hex << code;
        const calc::Utf8Sequence sequence = calc::DecodeUtf8(bytes);
        ASSERT_EQ(sequence.code, code);
        ASSERT_EQ(sequence.length, bytes.size());
    }
    // Every text of two bytes that is no code's form starts no sequence: its first byte is
    // U+FFFD and its second is read afresh.
    for (std::uint32_t first = 0x80; first <= 0xFF; ++first) {
        for (std::uint32_t second = 0; second <= 0xFF; ++second) {
            const std::string bytes{ char(first), char(second) };
            const bool twoByteForm = first >= 0xC2 && first <= 0xDF && (second & 0xC0) == 0x80;
            if (twoByteForm)
                continue;
            ASSERT_EQ(calc::DecodeUtf8(bytes).length, 0u) << Hex(bytes);
            ASSERT_EQ(Utf16FromUtf8(bytes).substr(0, 1), u"\xFFFD") << Hex(bytes);
            ASSERT_EQ(Utf16FromUtf8(bytes).substr(1), Utf16FromUtf8(bytes.substr(1))) << Hex(bytes);
        }
    }
}

// Bytes that start no sequence, and the text they give.
struct BadBytesCase
{
    const char *name;
    std::string bytes;
    std::u16string units;
};

TEST(TextBridge, BytesThatStartNoSequenceBecomeReplacementCharacters)
{
    const BadBytesCase cases[] = {
        { "a continuation byte alone", "a\x80z", u"a\xFFFDz" },
        { "an overlong slash", "\xC0\xAF", u"\xFFFD\xFFFD" },
        { "an overlong three-byte form", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD" },
        { "an overlong four-byte form", "\xF0\x8F\xBF\xBF", u"\xFFFD\xFFFD\xFFFD\xFFFD" },
        { "cut short by the end", "\xE2\x82", u"\xFFFD\xFFFD" },
        { "cut short by an ASCII byte",
          "\xE2\x82"
          "1",
          u"\xFFFD\xFFFD"
          "1" },
        { "cut short by a lead byte", "\xE2\xD0\xA4", u"\xFFFD\u0424" },
        { "past U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD" },
        { "a lead byte of no sequence", "\xF5\xFF", u"\xFFFD\xFFFD" },
    };
    for (const BadBytesCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16FromUtf8(c.bytes), c.units);
    }
}

} // namespace
