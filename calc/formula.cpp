#include "formula.h"

#include "decimal_symbol.h"
#include "wide_int.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

namespace calc {
namespace {

// 10^0 .. 10^18; each is exact (10^18 < 2^60).
constexpr std::array<std::uint64_t, 19> kPowersOfTen = [] {
    std::array<std::uint64_t, 19> powers {};
    std::uint64_t p = 1;
    for (auto& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();
// For each 10^k: its bit length b, and the least 64-bit significand m with m * 10^k >= 2^(63 + b).
struct ScaledLength {
    int bits;
    std::uint64_t threshold;
};
constexpr std::array<ScaledLength, 19> kScaledLength = [] {
    std::array<ScaledLength, 19> lengths {};
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const int bits = BitLength(kPowersOfTen[k]);
        const uint128 top = uint128 { 1 } << (63 + bits);
        lengths[k] = { bits, static_cast<std::uint64_t>((top + kPowersOfTen[k] - 1) / kPowersOfTen[k]) };
    }
    return lengths;
}();

constexpr int kIntermediateDigits = 18;
constexpr int kSignificantDigits = 15;

// The separator is written only from the user-interface thread (at start-up and after a settings
// notice) and read by every result text.
std::string g_decimalSeparator = ".";

// "00" to "99" as two characters in a 16-bit number, the first in the low byte.
constexpr std::array<std::uint16_t, 100> kDigitPairs = [] {
    std::array<std::uint16_t, 100> pairs {};
    for (int i = 0; i < 100; ++i)
        pairs[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
    return pairs;
}();

// Returns the eight decimal digits of v < 10^8, leading zeros included, as ASCII characters in
// the bytes of a word, the first digit in the lowest byte: four pairs from the table, split off
// by divisions by constants that run side by side.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint32_t v)
{
    const std::uint32_t high = v / 10000;
    const std::uint32_t low = v - high * 10000;
    const std::uint32_t a = high / 100;
    const std::uint32_t b = low / 100;
    return std::uint64_t { kDigitPairs[a] } | std::uint64_t { kDigitPairs[high - a * 100] } << 16
        | std::uint64_t { kDigitPairs[b] } << 32 | std::uint64_t { kDigitPairs[low - b * 100] } << 48;
}

// Stores the 16 bytes of v at out, the lowest byte first.
[[gnu::always_inline]] inline void StoreBytes(char* out, uint128 v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &v, 16);
    } else {
        for (int i = 0; i < 16; ++i, v >>= 8)
            out[i] = static_cast<char>(static_cast<unsigned char>(v));
    }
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

// Returns a whole number within 1.01 of Z * 2^s for Z = sqrt(m^2 + m), 2^10 <= m < 2^31 and
// s = 64 - bitlength(m), from one double division and no root.
//
// With G = m + 1/2, Z = sqrt(G^2 - 1/4), so G - Z = 1 / (4 (G + Z)), whose series is
// 1/(8G) + 1/(128 G^3) + 1/(1024 G^5) + ..., and Z * 2^s = G * 2^s - c: G * 2^s is the whole
// number m * 2^s + 2^(s - 1), and c = 2^(s - 3) / G * (1 + 1/(16 G^2) + 1/(128 G^4) + ...) is at
// most 2^(62 - 2 bitlength(m)) <= 2^40. The two terms kept leave out less than
// c / (127 G^4) <= 2^-6, and the five roundings of the double operations less than
// 5 * 2^-53 * c <= 2^-10, so c is known to within 0.02 and its whole part to within 1.02.
std::uint64_t ScaledRootEstimate(std::uint64_t m, int s)
{
    const double w = 1.0 / (static_cast<double>(static_cast<std::int64_t>(m)) + 0.5);
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + s - 3) << 52); // 2^(s - 3)
    const double c = w * scale * (1.0 + w * w * 0.0625);
    return (m << s) + (std::uint64_t { 1 } << (s - 1)) - static_cast<std::uint64_t>(static_cast<std::int64_t>(c));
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
    // m = floor(Z): F itself for F >= 0, -F - 1 below, and N = m * (m + 1).
    const auto m = static_cast<std::uint64_t>(f >= 0 ? f : -f - 1);
    if (m < 1024)
        return SqrtExtended(n);
    // Z lies in [m, m + 1/2), so with s = 64 - bitlength(m) the significand is the whole number
    // nearest to Z * 2^s = sqrt(N * 4^s).
    const int s = std::countl_zero(m);
    return Extended::FromParts(false, 63 - s, NearestRootNear(uint128 { n } << (2 * s), ScaledRootEstimate(m, s)));
}

std::size_t FormatResultTextTo(char* buffer, Extended z)
{
    if (z.IsZero()) {
        buffer[0] = '0';
        return 1;
    }
    assert(!z.IsNegative() && z.Exponent() >= 0 && z.Exponent() <= 30);

    // E = floor(e * 19728 / 2^16) + 1 digits before the separator; 19728 / 2^16 lies just below
    // log10(2), so E is exact or one too small.
    int digitsBefore = ((z.Exponent() * 19728) >> 16) + 1;

    // z * 10^(18 - E) = p * 2^(e - 63) exactly, with p = significand * 10^(18 - E) of 90 to 121
    // bits (significand >= 2^63, 10^(18 - E) >= 10^8), so its high word is 2^25 to 2^57.
    // Step 2 rounds it to its top 64 bits q: plus one when the `drop` bits below them are above
    // half, or exactly half and q is odd, that is when dropped + half - 1 + (q & 1) reaches
    // 2^drop. Every rounding here is arithmetic rather than a branch, as its outcome is as good
    // as random. The length of p, and so `drop`, follows from the significand alone, without
    // waiting for the product: p >= 2^(63 + b) for b = bitlength(10^k) exactly when the
    // significand reaches ceil(2^(63 + b) / 10^k).
    const auto k = static_cast<std::size_t>(kIntermediateDigits - digitsBefore);
    const uint128 p = uint128 { z.Significand() } * kPowersOfTen[k];
    const int drop = kScaledLength[k].bits - 1 + (z.Significand() >= kScaledLength[k].threshold); // 26 to 57
    const int lead = 64 - drop;                                                                    // 7 to 38
    const auto pHigh = static_cast<std::uint64_t>(p >> 64);
    const auto pLow = static_cast<std::uint64_t>(p);
    const std::uint64_t q = pHigh << lead | pLow >> drop;
    const std::uint64_t dropped = pLow & ((std::uint64_t { 1 } << drop) - 1);
    const std::uint64_t up = (dropped + (std::uint64_t { 1 } << (drop - 1)) - 1 + (q & 1)) >> drop;
    // Step 2's value is (q + up) * 2^-fraction, below 2 * 10^18 < 2^61, so at least 3 of its 64
    // bits lie after the point. Step 3 rounds it to a whole number the same way, on the sum of
    // the fraction bits of q and up; that sum may reach 2^fraction (q + up = 2^64 included), which
    // then carries into the whole part with nothing left to round.
    const int fraction = 63 - z.Exponent() - drop; // 3 to 37
    const std::uint64_t whole = q >> fraction;
    const std::uint64_t rest = (q & ((std::uint64_t { 1 } << fraction) - 1)) + up;
    std::uint64_t d = whole + ((rest + (std::uint64_t { 1 } << (fraction - 1)) - 1 + (whole & 1)) >> fraction);

    // D >= 10^18: the estimate was one too small, and D becomes D / 10 rounded to a 64-bit
    // significand, then to a whole number. D / 10 < 2^58 keeps at least 6 bits after the point,
    // on which a tenth r / 10 (r = D mod 10) rounds to below 1/2 for r <= 4, stays exactly 1/2 for
    // r = 5 and stays above 1/2 for r >= 6: so the two roundings are D / 10 rounded to nearest,
    // ties to even, in integers: up by one when r + 4 + (D / 10 odd) reaches 10.
    //
    // Then the 18 digits are cut to 15 by the 16th alone; the 17th and 18th count only through
    // the roundings above. Both cases need the final D / 100 and D / 1000; they come from
    // D / 10 ... D / 10^4, formed side by side, where the rounded tenth D' = D / 10 + tenthUp has
    // D' / 100 = D / 1000 plus one when (D / 10 mod 100) + tenthUp reaches 100, and likewise for
    // D' / 1000. Selected by a mask, not a branch, as either case is common.
    const std::uint64_t t1 = d / 10;
    const std::uint64_t t2 = d / 100;
    const std::uint64_t t3 = d / 1000;
    const std::uint64_t t4 = d / 10000;
    const std::uint64_t tenthUp = d - t1 * 10 + 4 + (t1 & 1) >= 10;
    const std::uint64_t select = 0 - static_cast<std::uint64_t>(d >= kPowersOfTen[kIntermediateDigits]);
    const std::uint64_t hundreds = ((t3 + (t1 - t3 * 100 + tenthUp >= 100)) & select) | (t2 & ~select);
    const std::uint64_t thousands = ((t4 + (t1 - t4 * 1000 + tenthUp >= 1000)) & select) | (t3 & ~select);
    digitsBefore += static_cast<int>(select & 1);
    assert((select != 0 ? t1 + tenthUp : d) >= kPowersOfTen[kIntermediateDigits - 1]
           && (select != 0 ? t1 + tenthUp : d) < kPowersOfTen[kIntermediateDigits]);

    // A carry to 10^15 (z just below a power of ten; never for a value of the formula, whose
    // fraction stays below 0.5) leaves the digit string "1" one place higher, written here as
    // 10^14, whose zeros are then dropped.
    std::uint64_t digits = thousands + (hundreds - thousands * 10 >= 5);
    const bool carried = digits == kPowersOfTen[kSignificantDigits];
    digits = carried ? kPowersOfTen[kSignificantDigits - 1] : digits;
    digitsBefore += carried;
    assert(digitsBefore <= 10);

    // The 15 digits as characters in the bytes of a 128-bit word, the first in the lowest byte
    // and a zero byte on top: two halves of eight digits, the first with a leading '0' shifted out.
    const auto high = static_cast<std::uint32_t>(digits / 100000000);
    const auto low = static_cast<std::uint32_t>(digits - std::uint64_t { high } * 100000000);
    const uint128 string = (uint128 { EightDigits(low) } << 64 | EightDigits(high)) >> 8;
    // The number of digits up to the last that is not '0', from the highest nonzero byte of the
    // digits less '0' (the first digit is never '0').
    constexpr uint128 kZeros = uint128 { 0x30303030303030 } << 64 | 0x3030303030303030;
    const int count = (BitLength(string ^ kZeros) + 7) / 8;

    // The first E digits, zeros included, stand before the separator; the rest, if any, follows
    // it: the digits are stored whole, then the separator over digit E + 1, then the digits from
    // the (E + 1)-th on after it. The length cuts off what lies past the text.
    StoreBytes(buffer, string);
    if (count <= digitsBefore)
        return static_cast<std::size_t>(digitsBefore);
    const std::size_t separator = g_decimalSeparator.size();
    if (separator == 1)
        buffer[digitsBefore] = g_decimalSeparator[0];
    else
        std::memcpy(buffer + digitsBefore, g_decimalSeparator.data(), separator);
    StoreBytes(buffer + digitsBefore + separator, string >> (8 * digitsBefore));
    return static_cast<std::size_t>(count) + separator;
}

std::string FormatResultText(const Extended& z)
{
    char buffer[kResultTextBufferSize];
    return std::string(buffer, FormatResultTextTo(buffer, z));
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
