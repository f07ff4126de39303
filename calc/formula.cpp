#include "formula.h"

#include "decimal_symbol.h"

#include <array>
#include <cassert>

namespace calc {
namespace {

// 10^0 .. 10^18, as integers and as extended values; each is exact (10^18 < 2^60).
constexpr std::array<std::uint64_t, 19> kPowersOfTen = [] {
    std::array<std::uint64_t, 19> powers {};
    std::uint64_t p = 1;
    for (auto& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();
constexpr std::array<Extended, 19> kExtendedPowersOfTen = [] {
    std::array<Extended, 19> powers {};
    for (std::size_t i = 0; i < powers.size(); ++i)
        powers[i] = Extended::FromUnsigned(kPowersOfTen[i]);
    return powers;
}();

constexpr int kIntermediateDigits = 18;
constexpr int kSignificantDigits = 15;

// The separator is written only from the user-interface thread (at start-up and after a settings
// notice) and read by every result text.
std::string g_decimalSeparator = ".";

// "00" to "99": the decimal digits are written two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs {};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the `count` decimal digits of n (with leading zeros) so that they end before `end`;
// returns where they begin. Requires n < 10^count.
char* WriteDigits(char* end, std::uint64_t n, int count)
{
    for (; count >= 2; count -= 2) {
        end -= 2;
        const auto pair = static_cast<std::size_t>(2 * (n % 100));
        end[0] = kDigitPairs[pair];
        end[1] = kDigitPairs[pair + 1];
        n /= 100;
    }
    if (count == 1)
        *--end = static_cast<char>('0' + n);
    return end;
}

// Returns true when s is exactly one well-formed UTF-8 encoded code point.
bool IsSingleCodePoint(const char* s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const unsigned char lead = p[0];
    int length;
    std::uint32_t cp;
    if (lead == 0)
        return false;
    if (lead < 0x80) {
        length = 1;
        cp = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return false;
    }
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not code points of UTF-8.
    static constexpr std::uint32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (cp < kSmallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return false;
    return p[length] == 0;
}

} // namespace

std::int32_t Product(std::int32_t x, std::int32_t y)
{
    // Unsigned multiplication wraps modulo 2^32 without undefined behaviour; converting the
    // pattern back to a signed integer is two's complement since C++20.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) * static_cast<std::uint32_t>(y));
}

Extended FormulaValue(std::int32_t x, std::int32_t y)
{
    const std::int64_t f = Product(x, y);
    // F * (F + 1) is never negative and at most 2^62 - 2^31, so it is exact in 64 bits.
    const auto n = static_cast<std::uint64_t>(f * f + f);
    return SqrtExtended(n);
}

std::string FormatResultText(const Extended& z)
{
    if (z.IsZero())
        return "0";
    assert(!z.IsNegative() && z.Exponent() >= 0 && z.Exponent() <= 30);

    // E = floor(e * 19728 / 2^16) + 1 digits before the separator; 19728 / 2^16 lies just below
    // log10(2), so E is exact or one too small.
    int digitsBefore = ((z.Exponent() * 19728) >> 16) + 1;
    const Extended scaled = MultiplyExtended(z, kExtendedPowersOfTen[kIntermediateDigits - digitsBefore]);
    std::uint64_t d = RoundToWhole(scaled);
    if (d >= kPowersOfTen[kIntermediateDigits]) {
        d = RoundToWhole(DivideExtended(Extended::FromUnsigned(d), kExtendedPowersOfTen[1]));
        ++digitsBefore;
    }
    assert(d >= kPowersOfTen[kIntermediateDigits - 1] && d < kPowersOfTen[kIntermediateDigits]);

    // Cut the 18 digits to 15 by the 16th alone; the 17th and 18th count only through the
    // roundings above.
    constexpr int kDropped = kIntermediateDigits - kSignificantDigits;
    std::uint64_t digits = d / kPowersOfTen[kDropped];
    if ((d / kPowersOfTen[kDropped - 1]) % 10 >= 5)
        ++digits;
    int count = kSignificantDigits;
    if (digits == kPowersOfTen[kSignificantDigits]) {
        digits = 1;
        count = 1;
        ++digitsBefore;
    }
    while (count > 1 && digits % 10 == 0) {
        digits /= 10;
        --count;
    }

    // The digits, with the separator before the first digit after the point, written from the
    // right into a buffer that holds 15 digits and a separator of up to four bytes.
    char buffer[kSignificantDigits + 4];
    char* const bufferEnd = buffer + sizeof buffer;
    char* p = bufferEnd;
    const int fractionDigits = count > digitsBefore ? count - digitsBefore : 0;
    p = WriteDigits(p, digits % kPowersOfTen[fractionDigits], fractionDigits);
    if (fractionDigits > 0) {
        p -= g_decimalSeparator.size();
        g_decimalSeparator.copy(p, g_decimalSeparator.size());
    }
    p = WriteDigits(p, digits / kPowersOfTen[fractionDigits], count - fractionDigits);
    std::string text(p, static_cast<std::size_t>(bufferEnd - p));
    if (count < digitsBefore)
        text.append(static_cast<std::size_t>(digitsBefore - count), '0');
    return text;
}

void ReadDecimalSeparator()
{
    std::string symbol = SystemDecimalSymbol();
    g_decimalSeparator = IsSingleCodePoint(symbol.c_str()) ? std::move(symbol) : std::string(".");
}

const std::string& DecimalSeparator()
{
    return g_decimalSeparator;
}

} // namespace calc
