#include "integer_input.h"

#include "errors.h"

#include <bit>
#include <cstring>
#include <string>

namespace calc {
namespace {

// A word whose top `count` bytes (1 <= count <= 8) are all ones and the rest zero.
constexpr std::uint64_t TopBytes(std::size_t count)
{
    return ~std::uint64_t{ 0 } << (8 * (8 - count));
}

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

// 214748364 = floor(2147483647 / 10): a larger magnitude can only grow past 2^31 with one more
// digit.
constexpr std::uint32_t kDecimalLimit = 214748364;
// 268435455 = 0xFFFFFFF: a larger value would need more than 32 bits after one more hex digit.
constexpr std::uint32_t kHexLimit = 0xFFFFFFF;
constexpr std::uint32_t kMaxPositive = 2147483647;

// Returns the last `count` bytes before `end` (1 <= count <= 8, count <= available, the bytes
// that may be read before end) in the top bytes of a word, the last byte highest, with zero bytes
// below: read with at most two loads, never outside the text.
[[gnu::always_inline]] inline std::uint64_t LastBytes(const char *end, std::size_t available,
                                                      std::size_t count)
{
    std::uint64_t word = 0;
    if (available >= 8) {
        std::memcpy(&word, end - 8, 8);
    } else if (count >= 4) {
        // Two overlapping four-byte loads; where they overlap they hold the same bytes.
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, end - count, 4);
        std::memcpy(&tail, end - 4, 4);
        word = std::uint64_t{ tail } << 32 | std::uint64_t{ head } << (8 * (8 - count));
    } else {
        word = std::uint64_t{ static_cast<unsigned char>(end[-1]) } << 56;
        if (count >= 2)
            word |= std::uint64_t{ static_cast<unsigned char>(end[-2]) } << 48;
        if (count >= 3)
            word |= std::uint64_t{ static_cast<unsigned char>(end[-3]) } << 40;
    }
    return word & TopBytes(count);
}

// True when the top `count` bytes of word (as LastBytes leaves them, zero bytes below) are all
// decimal digits. A byte less '0' is a digit when it and it plus 6 both stay below 16; the bytes
// below are zero after the subtraction too, so no carry runs between bytes unless a byte already
// fails.
[[gnu::always_inline]] inline bool AllDigits(std::uint64_t word, std::size_t count)
{
    const std::uint64_t mask = TopBytes(count);
    const std::uint64_t digits = (word ^ 0x3030303030303030) & mask;
    return ((digits | (digits + (0x0606060606060606 & mask))) & 0xF0F0F0F0F0F0F0F0) == 0;
}

// Returns the value of the decimal digits in the top `count` bytes of word, which AllDigits has
// accepted. The digits less '0' are combined in lanes: pairs (10a + b) in 16-bit lanes, then fours
// (100a + b) in 32-bit lanes, then the eight (10000a + b); no lane's sum reaches the next.
[[gnu::always_inline]] inline std::uint64_t DigitsValue(std::uint64_t word, std::size_t count)
{
    const std::uint64_t digits = (word ^ 0x3030303030303030) & TopBytes(count);
    std::uint64_t v = (digits * (1 + (10 << 8))) >> 8 & 0x00FF00FF00FF00FF;
    v = (v * (1 + (100 << 16))) >> 16 & 0x0000FFFF0000FFFF;
    return (v * (1 + (std::uint64_t{ 10000 } << 32))) >> 32;
}

// As DigitsValue, rejecting `text` unless the bytes are all digits.
[[gnu::always_inline]] inline std::uint64_t EightDigitsValue(std::uint64_t word, std::size_t count,
                                                             std::string_view text)
{
    if (!AllDigits(word, count))
        RejectText(text);
    return DigitsValue(word, count);
}

// Every text: blanks, sign, prefix, digits, each by the rules.
[[gnu::noinline]] std::int32_t ParseAnyText(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t end = text.size();
    while (i < end && text[i] == ' ')
        ++i;

    // The sign without a branch: whether a number is negative is as good as random.
    const char first = i < end ? text[i] : '\0';
    const bool negative = first == '-';
    i += static_cast<std::size_t>(negative || first == '+');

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

    const std::size_t count = end - i;
    // The words below hold the first byte lowest, as a little-endian load leaves it.
    if (std::endian::native == std::endian::little && count <= 10) {
        // Up to ten digits hold at most 9999999999 < 2^34, so the value read whole in 64 bits and
        // compared with the limit at the end rejects exactly the texts that the digit-by-digit
        // rule rejects: the accumulated magnitude never falls, and one above 214748364 before a
        // digit can only end at 2147483650 or more.
        const char *const digitsEnd = text.data() + end;
        std::uint64_t value = EightDigitsValue(LastBytes(digitsEnd, end, count < 8 ? count : 8),
                                               count < 8 ? count : 8, text);
        if (count > 8) {
            const std::uint64_t lead =
                    EightDigitsValue(LastBytes(digitsEnd - 8, end - 8, count - 8), count - 8, text);
            value += lead * 100000000;
        }
        if (value > kMaxPositive + std::uint64_t{ negative })
            RejectText(text);
        const auto pattern = static_cast<std::uint32_t>(value);
        return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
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

} // namespace

std::int32_t ParseInputInteger(std::string_view text)
{
    // The common text first: one to eight digits, after at most a sign, nothing else. Such a
    // number is below 10^8, so no range test applies. Every other text, and any of these that is
    // not all digits, takes the full path, which would give the same result for these too.
    const std::size_t size = text.size();
    if (std::endian::native == std::endian::little && size - 1 < 8) {
        const char first = text[0];
        const bool negative = first == '-';
        const std::size_t count = size - static_cast<std::size_t>(negative || first == '+');
        if (count != 0) {
            const std::uint64_t word = LastBytes(text.data() + size, size, count);
            if (AllDigits(word, count)) {
                const auto value = static_cast<std::uint32_t>(DigitsValue(word, count));
                return static_cast<std::int32_t>(negative ? 0u - value : value);
            }
        }
    }
    return ParseAnyText(text);
}

} // namespace calc
