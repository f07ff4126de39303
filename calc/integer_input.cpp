#include "integer_input.h"

#include "errors.h"

#include <string>

namespace calc {
namespace {

[[noreturn]] void RejectText(std::string_view text)
{
    // The text goes in by concatenation, so a '%' or an apostrophe in it stays as typed.
    std::string message;
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    throw EConvertError(std::move(message));
}

// Returns the value of a hexadecimal digit, or -1 for any other byte.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// 214748364 = floor(2147483647 / 10): a larger magnitude can only grow past 2^31 with one more digit.
constexpr std::uint32_t kDecimalLimit = 214748364;
// 268435455 = 0xFFFFFFF: a larger value would need more than 32 bits after one more hex digit.
constexpr std::uint32_t kHexLimit = 0xFFFFFFF;
constexpr std::uint32_t kMaxPositive = 2147483647;

} // namespace

std::int32_t ParseInputInteger(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t end = text.size();
    while (i < end && text[i] == ' ')
        ++i;

    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hex = false;
    if (i < end && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < end && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    if (i == end)
        RejectText(text);

    std::uint32_t magnitude = 0;
    if (hex) {
        for (; i < end; ++i) {
            const int digit = HexDigitValue(text[i]);
            if (digit < 0 || magnitude > kHexLimit)
                RejectText(text);
            magnitude = magnitude * 16 + static_cast<std::uint32_t>(digit);
        }
        // A minus sign negates the 32-bit pattern modulo 2^32, without a range test.
        if (negative)
            magnitude = 0u - magnitude;
        return static_cast<std::int32_t>(magnitude);
    }

    for (; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9' || magnitude > kDecimalLimit)
            RejectText(text);
        magnitude = magnitude * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (negative) {
        if (magnitude > kMaxPositive + 1)
            RejectText(text);
        return static_cast<std::int32_t>(0u - magnitude);
    }
    if (magnitude > kMaxPositive)
        RejectText(text);
    return static_cast<std::int32_t>(magnitude);
}

} // namespace calc
