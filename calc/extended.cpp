#include "extended.h"

#include "wide_int.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

namespace calc {
namespace {

// How the exact value continues below the last unit of a quantity being rounded.
enum class Rest { Zero, BelowHalf, Half, AboveHalf };

// Returns m, or m + 1 when the exact value m + r, with r in [0, 1) described by `rest`, rounds up
// to nearest, ties to even.
constexpr uint128 RoundHalfEven(uint128 m, Rest rest)
{
    const bool up = rest == Rest::AboveHalf || (rest == Rest::Half && (m & 1) != 0);
    return up ? m + 1 : m;
}

// Describes the `drop` low bits of m (1 <= drop <= 64) together with the rest below them, as the
// rest of m >> drop.
constexpr Rest RestAfterShift(uint128 m, int drop, Rest below)
{
    const std::uint64_t low = static_cast<std::uint64_t>(m);
    const std::uint64_t dropped = drop == 64 ? low : low & ((std::uint64_t{ 1 } << drop) - 1);
    const std::uint64_t half = std::uint64_t{ 1 } << (drop - 1);
    if (dropped > half)
        return Rest::AboveHalf;
    if (dropped == half)
        return below == Rest::Zero ? Rest::Half : Rest::AboveHalf;
    return dropped == 0 && below == Rest::Zero ? Rest::Zero : Rest::BelowHalf;
}

// Rounds the exact value (m + r) * 2^scale, with r in [0, 1) described by `rest`, to a 64-bit
// significand. Requires m < 2^128 to have at least 64 bits unless rest is Zero: a shorter m with a
// nonzero rest would need bits that the caller did not form.
Extended RoundToSignificand(bool negative, uint128 m, int scale, Rest rest)
{
    if (m == 0) {
        assert(rest == Rest::Zero);
        return {};
    }
    const int bits = BitLength(m);
    int exponent = scale + bits - 1;
    if (bits < 64) {
        assert(rest == Rest::Zero);
        return Extended::FromParts(negative, exponent,
                                   static_cast<std::uint64_t>(m << (64 - bits)));
    }
    const int drop = bits - 64;
    uint128 kept = m;
    if (drop > 0) {
        rest = RestAfterShift(m, drop, rest);
        kept = m >> drop;
    }
    kept = RoundHalfEven(kept, rest);
    if (kept >> 64 != 0) { // the rounding carried to 2^64: the significand becomes 2^63
        kept >>= 1;
        ++exponent;
    }
    return Extended::FromParts(negative, exponent, static_cast<std::uint64_t>(kept));
}

// Returns the whole number nearest to sqrt(M), for M = n * 4^s in [2^126, 2^128) with
// 0 < n < 2^62, without a loop or a data-dependent branch.
//
// The double root t of n, scaled by 2^s, is within 3 * 2^10 of sqrt(M): converting n and taking
// the root each cost at most half a unit in the 53rd bit, and scaling is exact. One Newton step on
// the exact residual M - r0^2 of r0 = floor(t) lands within 1 + 10^-11 of sqrt(M) (the step's own
// error is below (3 * 2^10)^2 / 2^64, the rounding of the double operations below 10^-11), and
// the exact test of NearestRootNear settles the last unit. Since n < 2^62, sqrt(M) <= 2^64 - 2,
// so every candidate fits in 64 bits and none rounds to 2^64. (Any rounding mode of the double
// arithmetic only widens these margins by a unit in the last place.)
std::uint64_t NearestRootBelow2To62(uint128 m, std::uint64_t n, int s)
{
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(1023 + s) << 52); // 2^s
    const double t = std::sqrt(static_cast<double>(static_cast<std::int64_t>(n))) * scale;
    // 2^16 / (2t), formed while the residual is: the Newton step is residual / (2t).
    const double perUnit = 0x1p15 / t;
    // t >= 2^63, since M >= 2^126 and both roundings are monotonic, so t - 2^63 is exact; near
    // 2^64 the double may round up to 2^64 itself, which the bound keeps inside 64 bits.
    const double above = std::min(t - 0x1p63, 0x1p63 - 1024);
    const std::uint64_t r0 = (std::uint64_t{ 1 } << 63)
            + static_cast<std::uint64_t>(static_cast<std::int64_t>(above));
    // |M - r0^2| < 2 * 2^64 * 3073 < 2^77: exact as a signed 128-bit number, and its top 61 bits
    // (the low 16 dropped) give the step to far better than a unit.
    const auto residual = static_cast<int128>(m - uint128{ r0 } * r0);
    const double step = static_cast<double>(static_cast<std::int64_t>(residual >> 16)) * perUnit;
    return NearestRootNear(m, r0 + static_cast<std::uint64_t>(static_cast<std::int64_t>(step)));
}

} // namespace

Extended SqrtExtended(std::uint64_t n)
{
    if (n == 0)
        return {};
    // Scale n by 4^s so that M = n * 4^s lies in [2^126, 2^128): then the root of M rounded to a
    // whole number has exactly 64 bits and sqrt(n) = sqrt(M) * 2^-s.
    const int s = (128 - BitLength(n)) / 2;
    const uint128 m = uint128{ n } << (2 * s);
    if (n < std::uint64_t{ 1 } << 62)
        return Extended::FromParts(false, 63 - s, NearestRootBelow2To62(m, n, s));

    const std::uint64_t r = IntegerSqrt(m);
    // sqrt(M) - r > 1/2 exactly when M > (r + 1/2)^2 = r^2 + r + 1/4, that is M - r^2 > r in
    // integers; it never equals 1/2, as sqrt(M) is an integer or irrational.
    const uint128 remainder = m - uint128{ r } * r;
    if (remainder <= r)
        return Extended::FromParts(false, 63 - s, r);
    // Rounding up r = 2^64 - 1 gives 2^64, whose significand is 2^63 one binary place higher.
    if (r == ~std::uint64_t{ 0 })
        return Extended::FromParts(false, 64 - s, std::uint64_t{ 1 } << 63);
    return Extended::FromParts(false, 63 - s, r + 1);
}

Extended MultiplyExtended(const Extended &a, const Extended &b)
{
    if (a.IsZero() || b.IsZero())
        return {};
    // Each significand carries the weight 2^(exponent - 63); the product of two has 127 or 128
    // bits.
    const uint128 product = uint128{ a.Significand() } * b.Significand();
    return RoundToSignificand(a.IsNegative() != b.IsNegative(), product,
                              a.Exponent() + b.Exponent() - 126, Rest::Zero);
}

Extended DivideExtended(const Extended &a, const Extended &b)
{
    assert(!b.IsZero());
    if (a.IsZero())
        return {};
    // (a_sig * 2^64) / b_sig has 64 or 65 bits, since both significands lie in [2^63, 2^64);
    // twice the remainder against the divisor tells where the exact quotient continues.
    const uint128 numerator = uint128{ a.Significand() } << 64;
    const uint128 quotient = numerator / b.Significand();
    const uint128 twiceRemainder = (numerator % b.Significand()) * 2;
    Rest rest = Rest::Zero;
    if (twiceRemainder != 0)
        rest = twiceRemainder < b.Significand()     ? Rest::BelowHalf
                : twiceRemainder == b.Significand() ? Rest::Half
                                                    : Rest::AboveHalf;
    return RoundToSignificand(a.IsNegative() != b.IsNegative(), quotient,
                              a.Exponent() - b.Exponent() - 64, rest);
}

std::uint64_t RoundToWhole(const Extended &a)
{
    if (a.IsZero() || a.Exponent() < -1) // |a| < 1/2
        return 0;
    assert(a.Exponent() < 64);
    const int shift = 63 - a.Exponent(); // the number of fraction bits in the significand
    if (shift <= 0)
        return a.Significand();
    const Rest rest = RestAfterShift(a.Significand(), shift, Rest::Zero);
    const std::uint64_t whole = shift == 64 ? 0 : a.Significand() >> shift;
    return static_cast<std::uint64_t>(RoundHalfEven(whole, rest));
}

} // namespace calc
