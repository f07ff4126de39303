#include "formula.h"

#include "decimal_symbol.h"
#include "utf8.h"
#include "wide_int.h"

#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

namespace calc {
namespace {

// 10^0 .. 10^18; each is exact (10^18 < 2^60).
constexpr std::array<std::uint64_t, 19> kPowersOfTen = [] {
    std::array<std::uint64_t, 19> powers{};
    std::uint64_t p = 1;
    for (auto &power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();
constexpr int kIntermediateDigits = 18;
constexpr int kSignificantDigits = 15;

// What the scaling to 18 digits needs for a value of binary exponent e (2^e <= z < 2^(e + 1)),
// 0 <= e <= 30, so that nothing of it waits for a computation from e: the estimate E of the
// digits before the separator, the power 10^(18 - E), and the two places where the top 64 bits
// of p = significand * 10^(18 - E) start. p has 63 + b or 64 + b bits for b = bitlength(10^(18 -
// E)); it has the longer length exactly when the significand reaches `threshold`, the least m
// with m * 10^(18 - E) >= 2^(63 + b). Then the 64-bit rounding drops the low b - 1 or b bits.
struct DecimalScale
{
    std::uint64_t power;
    std::uint64_t threshold;
    int shortDrop;
    int digitsBefore;
};
constexpr std::array<DecimalScale, 31> kDecimalScales = [] {
    std::array<DecimalScale, 31> scales{};
    for (int e = 0; e < static_cast<int>(scales.size()); ++e) {
        // E = floor(e * 19728 / 2^16) + 1; 19728 / 2^16 lies just below log10(2), so for these
        // e the estimate is exact or one too small.
        const int digitsBefore = ((e * 19728) >> 16) + 1;
        const std::uint64_t power =
                kPowersOfTen[static_cast<std::size_t>(kIntermediateDigits - digitsBefore)];
        const int bits = BitLength(power);
        const uint128 top = uint128{ 1 } << (63 + bits);
        scales[static_cast<std::size_t>(e)] = {
            power, static_cast<std::uint64_t>((top + power - 1) / power), bits - 1, digitsBefore
        };
    }
    return scales;
}();
// The separator is written only from the user-interface thread (at start-up and after a settings
// notice) and read by every result text.
std::string g_decimalSeparator = ".";
// The same separator's bytes for the text writer, zero bytes past its length (one to four bytes:
// one UTF-8 encoded code point).
std::array<char, 4> g_separatorBytes = { '.' };
std::size_t g_separatorLength = 1;

// Returns the eight decimal digits of v < 10^8, leading zeros included, as ASCII characters in
// the bytes of a word, the first digit in the lowest byte. The two halves of four digits go into
// 32-bit lanes, then each lane splits into its two pairs in 16-bit lanes and each pair into its
// two digits in bytes, by multiplications that serve all lanes at once; no product crosses into
// the next lane. A lane x splits into x / k and x mod k as x * 2^width - (x / k) * (k * 2^width
// - 1), the quotient in the low half, so the first digits stay lowest. The quotients come from
// multiply-shift: 10486 / 2^20 = ceil(2^20 / 100) / 2^20 gives x / 100 for every x < 10^4
// (x / 100 + x * 2.3 * 10^-7, which never reaches the next whole number), and 103 / 2^10 gives
// x / 10 for every x < 100 (x / 10 + x * 5.9 * 10^-4, likewise).
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint32_t v)
{
    const std::uint32_t high = v / 10000;
    const std::uint64_t fours = high | std::uint64_t{ v - high * 10000 } << 32;
    const std::uint64_t hundreds = (fours * 10486) >> 20 & 0x0000007F0000007F;
    const std::uint64_t pairs = (fours << 16) - hundreds * (100 * 65536 - 1);
    const std::uint64_t tens = (pairs * 103) >> 10 & 0x000F000F000F000F;
    const std::uint64_t digits = (pairs << 8) - tens * (10 * 256 - 1);
    return digits | 0x3030303030303030;
}

// Stores the 16 bytes of v at out, the lowest byte first.
[[gnu::always_inline]] inline void StoreBytes(char *out, uint128 v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &v, 16);
    } else {
        for (int i = 0; i < 16; ++i, v >>= 8)
            out[i] = static_cast<char>(static_cast<unsigned char>(v));
    }
}

// Returns true when `text` is exactly one character of UTF-8 other than NUL: one sequence that
// fills it, whose code is no surrogate half (U+D800 to U+DFFF are no characters).
bool IsOneCharacter(std::string_view text)
{
    if (text.empty())
        return false;
    const Utf8Sequence sequence = DecodeUtf8(text);
    return sequence.length == text.size() && sequence.code != 0
            && !(sequence.code >= 0xD800 && sequence.code <= 0xDFFF);
}

// Returns c = G * 2^s - Z * 2^s to within 0.01, for Z = sqrt(m^2 + m), G = m + 1/2,
// 2^10 <= m < 2^31 and s = 64 - bitlength(m), from one double division and no root.
//
// Z = sqrt(G^2 - 1/4), so G - Z = 1 / (4 (G + Z)), whose series is 1/(8G) + 1/(128 G^3) +
// 1/(1024 G^5) + ..., and c = 2^(s - 3) / G * (1 + 1/(16 G^2) + 1/(128 G^4) + ...) is at most
// 2^(62 - 2 bitlength(m)) <= 2^40. The two terms kept leave out less than c / (127 G^4) <= 1/127,
// and the five roundings of the double operations less than 5 * 2^-53 * c <= 2^-10.
double RootBelowMidpointScaled(std::uint64_t m, int s)
{
    const double w = 1.0 / (static_cast<double>(static_cast<std::int64_t>(m)) + 0.5);
    const double scale =
            std::bit_cast<double>(static_cast<std::uint64_t>(1023 + s - 3) << 52); // 2^(s - 3)
    return w * scale * (1.0 + w * w * 0.0625);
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
    //
    // Z * 2^s = G * 2^s - c with G = m + 1/2, and G * 2^s is the whole number m * 2^s + 2^(s - 1),
    // so the significand is G * 2^s less the whole number nearest to c (c is irrational: no
    // tie). The estimate of c (below 2^41) is off by less than 0.01; adding 2^52 to it rounds it
    // to a whole number, which then stands in the low 52 bits of the sum's pattern. That is c's
    // nearest whole number unless the estimate lies within 1/64 of a half. Then, about once in
    // 32, the exact test of NearestRootNear settles it, starting from the significand that whole
    // number gives, which lies within 1.02 of Z * 2^s whatever the rounding direction of the
    // double arithmetic.
    const int s = std::countl_zero(m);
    const std::uint64_t midpoint = (m << s) + (std::uint64_t{ 1 } << (s - 1));
    const double c = RootBelowMidpointScaled(m, s);
    const double rounded = c + 0x1p52;
    const std::uint64_t whole =
            std::bit_cast<std::uint64_t>(rounded) & ((std::uint64_t{ 1 } << 52) - 1);
    const std::uint64_t significand = midpoint - whole;
    if (std::abs(c - (rounded - 0x1p52)) > 0.5 - 0x1p-6) [[unlikely]]
        return Extended::FromParts(false, 63 - s,
                                   NearestRootNear(uint128{ n } << (2 * s), significand));
    return Extended::FromParts(false, 63 - s, significand);
}

std::size_t FormatResultTextTo(char *buffer, Extended z)
{
    if (z.IsZero()) {
        buffer[0] = '0';
        return 1;
    }
    assert(!z.IsNegative() && z.Exponent() >= 0 && z.Exponent() <= 30);

    const DecimalScale &scale = kDecimalScales[static_cast<std::size_t>(z.Exponent())];
    int digitsBefore = scale.digitsBefore;

    // z * 10^(18 - E) = p * 2^-point exactly, with p = significand * 10^(18 - E) of 90 to 121
    // bits (significand >= 2^63, 10^(18 - E) >= 10^8) and point = 63 - e, 33 to 63. Its whole
    // part w = p >> point lies below 2 * 10^18 < 2^61, the fraction bits r below it.
    //
    // Step 2 rounds p to its top 64 bits, to a multiple of 2^drop (drop 26 to 57, at least 3
    // below the point), ties to even; step 3 rounds the result to a whole number, ties to even.
    // With h = 2^(point - 1) and u = 2^(drop - 1) (h is a multiple of 8u), step 2 leaves the
    // fraction above one half when r > h + u, exactly one half when h - u <= r <= h + u (the ties
    // at both ends go to h, whose bit `drop` is 0) and below one half when r < h - u. So the two
    // roundings together add one to w when r >= h - u for an odd w, and when r >= h + u + 1 for
    // an even w: when r + h + u, or r + h - u - 1, reaches 2^point. Neither sum leaves 64 bits.
    // The rounding is arithmetic rather than a branch, as its outcome is as good as random.
    const std::uint64_t significand = z.Significand();
    const uint128 p = uint128{ significand } * scale.power;
    const int drop = scale.shortDrop + (significand >= scale.threshold);
    const int point = 63 - z.Exponent();
    const std::uint64_t w = static_cast<std::uint64_t>(p >> point);
    const std::uint64_t r = static_cast<std::uint64_t>(p) & ((std::uint64_t{ 1 } << point) - 1);
    const std::uint64_t u = std::uint64_t{ 1 } << (drop - 1);
    // u for an odd w, ~u = -u - 1 for an even one.
    const std::uint64_t tieSide = ~u ^ (0 - (w & 1));
    const std::uint64_t d = w + ((r + (std::uint64_t{ 1 } << (point - 1)) + tieSide) >> point);

    // Steps 4 to 6 in one division. When D < 10^18, the 15 digits are D / 1000 plus one when the
    // 16th digit, (D mod 1000) / 100, is 5 or more: (D + 500) / 1000, or 10 (D + 500) / 10^4.
    // When D >= 10^18 (the estimate was one too small), step 4 makes D' = D / 10 rounded to a
    // 64-bit significand, then to a whole number: D / 10 < 2^58 keeps at least 6 bits after the
    // point, on which a tenth t / 10 (t = D mod 10) rounds to below 1/2 for t <= 4, stays exactly
    // 1/2 for t = 5 and stays above 1/2 for t >= 6, so D' = q + [t > 5 or (t = 5 and q odd)] for
    // q = D / 10; and the 15 digits are (D' + 500) / 1000 = (q + 500 + [t >= 5]) / 1000 =
    // (D + 5005) / 10^4. (t = 5 with an even q adds one where D' does not, but that changes the
    // quotient only when q + 500 + 1 is a multiple of 1000, which needs an odd q.) Both
    // numerators stay below 1.00000000000000005 * 10^19 < 2^64. The case is selected by a
    // conditional move, as either is common.
    //
    // The 17th and 18th digits count only through the roundings above. The same numerator over
    // 10^12 gives the first seven of the 15 digits, side by side with the division by 10^4.
    const bool tooSmall = d >= kPowersOfTen[kIntermediateDigits];
    const std::uint64_t numerator = tooSmall ? d + 5005 : (d + 500) * 10;
    digitsBefore += tooSmall;
    std::uint64_t digits = numerator / 10000;
    auto high = static_cast<std::uint32_t>(numerator / 1000000000000);
    assert(digits >= kPowersOfTen[kSignificantDigits - 1]
           && digits <= kPowersOfTen[kSignificantDigits]);

    // A carry to 10^15 (z just below a power of ten; never for a value of the formula, whose
    // fraction stays below 0.5) leaves the digit string "1" one place higher, written here as
    // 10^14, whose zeros are then dropped.
    if (digits == kPowersOfTen[kSignificantDigits]) [[unlikely]] {
        digits = kPowersOfTen[kSignificantDigits - 1];
        high = static_cast<std::uint32_t>(kPowersOfTen[kSignificantDigits - 1 - 8]);
        ++digitsBefore;
    }
    assert(digitsBefore <= 10);

    // The 15 digits as characters in the bytes of a 128-bit word, the first in the lowest byte
    // and a zero byte on top: two halves of eight digits, the first with a leading '0' shifted out.
    const auto low = static_cast<std::uint32_t>(digits - std::uint64_t{ high } * 100000000);
    const uint128 string = (uint128{ EightDigits(low) } << 64 | EightDigits(high)) >> 8;
    // The number of digits up to the last that is not '0', from the highest nonzero byte of the
    // digits less '0' (the first digit is never '0').
    constexpr uint128 kZeros = uint128{ 0x30303030303030 } << 64 | 0x3030303030303030;
    const int count = (BitLength(string ^ kZeros) + 7) / 8;

    // The first E digits, zeros included, stand before the separator; the rest, if any, follows
    // it: the digits are stored whole, then the separator over digit E + 1, then the digits from
    // the (E + 1)-th on after it. The length cuts off what lies past the text.
    StoreBytes(buffer, string);
    if (count <= digitsBefore)
        return static_cast<std::size_t>(digitsBefore);
    // All four bytes of the separator's copy are stored, whatever its length, so that there is no
    // branch and no call: the digits that follow overwrite what lies past it.
    const std::size_t separator = g_separatorLength;
    std::memcpy(buffer + digitsBefore, g_separatorBytes.data(), g_separatorBytes.size());
    StoreBytes(buffer + digitsBefore + separator, string >> (8 * digitsBefore));
    return static_cast<std::size_t>(count) + separator;
}

std::string FormatResultText(const Extended &z)
{
    char buffer[kResultTextBufferSize];
    return std::string(buffer, FormatResultTextTo(buffer, z));
}

void SetDecimalSeparator(const std::string &symbol)
{
    const bool oneCharacter = IsOneCharacter(symbol);
    g_decimalSeparator = oneCharacter ? symbol : std::string(".");
    g_separatorBytes = {};
    std::memcpy(g_separatorBytes.data(), g_decimalSeparator.data(), g_decimalSeparator.size());
    g_separatorLength = g_decimalSeparator.size();
}

void ReadDecimalSeparator()
{
    SetDecimalSeparator(SystemDecimalSymbol());
}

const std::string &DecimalSeparator()
{
    return g_decimalSeparator;
}

} // namespace calc
