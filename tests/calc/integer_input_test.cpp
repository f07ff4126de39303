/*
 * Pins down which texts ParseInputInteger turns into a 32-bit integer and which it answers with
 * EConvertError. Tables of texts go through the parser one by one, under a trace that names the
 * entry, so a failing entry is reported and the rest still run. The message tests rebuild the
 * expected wording independently and compare it with what the caught exception carries. A last
 * test prints numbers near the limits and parses them back.
 */
#include "calc/errors.h"
#include "calc/integer_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using calc::EConvertError;
using calc::ParseInputInteger;

struct Accepted
{
    std::string text;
    std::int32_t value;
};

std::string Message(const std::string &text)
{
    // Concatenating std::string keeps every byte of the text, an embedded NUL included, so the
    // result can be compared with the exception's full message.
    return "'" + text + "' is not a valid integer value";
}

TEST(ParseInputIntegerAccepts, DecimalAndHexadecimalForms)
{
    // Decimal is limited by value, hexadecimal by 32 bits: "$FFFFFFFF" is the bit pattern of -1,
    // and a minus then negates it to 1. "-$80000001" negates -2147483647 to 2147483647, while
    // "-$80000000" wraps back to INT32_MIN. Leading zeros count neither towards the length nor as
    // an octal mark, so "010" is 10.
    const std::vector<Accepted> cases = {
        { "0", 0 },
        { "-0", 0 },
        { "+0", 0 },
        { "00", 0 },
        { "-00", 0 },
        { "0005", 5 },
        { "-0005", -5 },
        { "010", 10 },
        { "+5", 5 },
        { "   -5", -5 },
        { "2147483647", 2147483647 },
        { "00000000000000000000"
          "2147483647",
          2147483647 },
        { "-2147483648", INT32_MIN },
        { "-2147483647", -2147483647 },
        { "2147483646", 2147483646 },
        { "214748364", 214748364 },
        { "-0000000002147483648", INT32_MIN },
        { "$10", 16 },
        { "x10", 16 },
        { "X10", 16 },
        { "0x10", 16 },
        { "0X10", 16 },
        { "+$10", 16 },
        { "-$10", -16 },
        { "-x10", -16 },
        { "-0x10", -16 },
        { "+0X1f", 31 },
        { " 0x1A", 26 },
        { "$ff", 255 },
        { "$FF", 255 },
        { "$fF", 255 },
        { "$aBcDeF", 0xABCDEF },
        { "$7FFFFFFF", 2147483647 },
        { "$80000000", INT32_MIN },
        { "-$80000000", INT32_MIN },
        { "$FFFFFFFF", -1 },
        { "+$FFFFFFFF", -1 },
        { "-$FFFFFFFF", 1 },
        { "-$80000001", 2147483647 },
        { "-x80000001", 2147483647 },
        { "$0000000000FFFFFFFF", -1 },
        { "$0FFFFFFF", 0xFFFFFFF },
        { "$0", 0 },
        { "x0", 0 },
        { "-x0", 0 },
        { "0", 0 },
        { "9", 9 },
        { "0x0", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseInputInteger(c.text), c.value);
    }
}

TEST(ParseInputIntegerRejects, EveryOtherText)
{
    // Literals are split after some escapes because the digits that follow would otherwise be read
    // as part of the escape. The explicit lengths keep the NUL bytes, which a plain C string would
    // end at.
    const std::vector<std::string> cases = {
        // Out of range, at the limits and one past them.
        "2147483648",
        "2147483649",
        "21474836470",
        "4294967295",
        "4294967296",
        "-2147483649",
        "99999999999999999999",
        "$100000000",
        "$FFFFFFFF0",
        "-$100000000",
        "x123456789",
        // Empty or incomplete.
        "",
        " ",
        "   ",
        "-",
        "+",
        "$",
        "x",
        "X",
        "0x",
        "0X",
        "-$",
        "-0x",
        "+x",
        // Blanks in the wrong place.
        "5 ",
        "- 5",
        "+ 5",
        "1 2",
        "$ 1",
        "-0x 1",
        "\t5",
        "5\t",
        " 5 ",
        // Signs.
        "+-5",
        "-+5",
        "--5",
        "++5",
        "$-1",
        "x-1",
        "0x-1",
        "5-",
        "00x",
        // Prefixes.
        "0$1",
        "00x1",
        "0x0x1",
        "$x1",
        "x$1",
        "$$1",
        "$0x1",
        "xx1",
        // Other characters.
        "12a",
        "a12",
        "1.0",
        "0.5",
        "1e3",
        "1,000",
        "$G",
        "$g",
        "0xg",
        "1_000",
        std::string("5\0", 2),
        std::string("\0"
                    "5",
                    2),
        "\xD1\x85"
        "10", // Cyrillic small ha, looks like x
        "\xC2\xA0"
        "5", // no-break space in UTF-8
        "\xA0"
        "5", // no-break space as a single 8-bit byte
        "5\xC2\xA0",
        "\xEF\xBC\x95", // fullwidth digit five
        "\xE2\x80\x8F"
        "5", // right-to-left mark
        "\xFF",
        "1\x80",
    };
    for (const auto &text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_THROW(ParseInputInteger(text), EConvertError);
    }
}

TEST(ParseInputIntegerMessage, HoldsTheWholeTextVerbatim)
{
    // The percent signs would come out changed if the text were used as a format string, and the
    // 100000 digits would show a fixed-size buffer cutting it.
    const std::vector<std::string> cases = {
        "",
        "5 ",
        "  12 ",
        "50%",
        "%s%n%x",
        "it's",
        "'",
        "<b>bold</b>",
        "a\nb",
        "\xD0\xA4\xD1\x83",
        std::string("a\0b", 3),
        std::string(100000, '7'),
    };
    for (const auto &text : cases) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
        try {
            ParseInputInteger(text);
            // Not fatal, unlike FAIL, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), Message(text));
            // what() yields a C string that ends at the first NUL; c_str() cuts the expected text
            // likewise, so for "a\0b" both sides are 'a with its opening quote.
            EXPECT_EQ(std::string(e.what()), Message(text).c_str());
        }
    }
}

TEST(ParseInputIntegerMessage, IsAnExceptionOfTheProgramsFamily)
{
    try {
        ParseInputInteger("abc");
        FAIL() << "accepted";
    } catch (const calc::Exception &e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
}

TEST(ParseInputIntegerRoundTrip, EveryBoundaryWrittenBackParses)
{
    // 214748364 is INT32_MAX / 10, the largest prefix that can still take another digit.
    const std::vector<std::int64_t> values = {
        INT32_MIN, INT32_MIN + 1, -214748365, -214748364,    -1,       0,
        1,         214748364,     214748365,  INT32_MAX - 1, INT32_MAX
    };
    for (const auto v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(ParseInputInteger(std::to_string(v)), v);
    }
}

} // namespace
