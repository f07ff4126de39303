#include "extended.h"

#include "wide_int.h"

#include <cassert>

namespace calc {
namespace {

// How the exact value continues below the last integer unit of a quantity being rounded.
enum class Rest { Zero, BelowHalf, Half, AboveHalf };

// Rounds the exact value (m + r) to a whole number, to nearest, ties to even, where r in [0, 1)
// is described by `rest`. Returns the rounded value; may be m + 1.
constexpr uint128 RoundHalfEven(uint128 m, Rest rest)
{
    const bool up = rest == Rest::AboveHalf || (rest == Rest::Half && (m & 1) != 0);
    return up ? m + 1 : m;
}

// Shifts m right by `drop` bits (drop >= 0), folding the dropped bits and the earlier `rest`
// into the rest of the shifted value.
constexpr uint128 ShiftRight(uint128 m, int drop, Rest& rest)
{
    if (drop == 0)
        return m;
    if (drop > 128) {
        rest = (m == 0 && rest == Rest::Zero) ? Rest::Zero : Rest::BelowHalf;
        return 0;
    }
    const uint128 dropped = drop == 128 ? m : m & ((uint128 { 1 } << drop) - 1);
    const uint128 half = uint128 { 1 } << (drop - 1);
    if (dropped > half)
        rest = Rest::AboveHalf;
    else if (dropped == half)
        rest = rest == Rest::Zero ? Rest::Half : Rest::AboveHalf;
    else
        rest = (dropped == 0 && rest == Rest::Zero) ? Rest::Zero : Rest::BelowHalf;
    return drop == 128 ? 0 : m >> drop;
}

// Rounds the exact value (m + r) * 2^scale, with r described by `rest`, to a 64-bit significand.
// Requires m to have at least 64 significant bits unless rest is Zero: a shorter m with a
// nonzero rest would need bits that the caller did not form.
Extended RoundToSignificand(bool negative, uint128 m, int scale, Rest rest)
{
    if (m == 0) {
        assert(rest == Rest::Zero);
        return {};
    }
    const int bits = BitLength(m);
    if (bits < 64) {
        assert(rest == Rest::Zero);
        const int exponent = scale + bits - 1;
        return Extended::FromParts(negative, exponent, static_cast<std::uint64_t>(m << (64 - bits)));
    }
    const int drop = bits - 64;
    const uint128 kept = ShiftRight(m, drop, rest);
    uint128 rounded = RoundHalfEven(kept, rest);
    int exponent = scale + bits - 1;
    if (rounded >> 64 != 0) { // rounding carried to 2^64: the significand becomes 2^63
        rounded >>= 1;
        ++exponent;
    }
    return Extended::FromParts(negative, exponent, static_cast<std::uint64_t>(rounded));
}

} // namespace

Extended Extended::FromUnsigned(std::uint64_t n)
{
    return RoundToSignificand(false, n, 0, Rest::Zero);
}

Extended Extended::FromParts(bool negative, int exponent, std::uint64_t significand)
{
    Extended e;
    if (significand == 0)
        return e;
    assert(significand >> 63 == 1);
    e.m_negative = negative;
    e.m_exponent = exponent;
    e.m_significand = significand;
    return e;
}

Extended SqrtExtended(std::uint64_t n)
{
    if (n == 0)
        return {};
    // Scale n by 4^s so that M = n * 4^s lies in [2^126, 2^128): then floor(sqrt(M)) has exactly
    // 64 bits and sqrt(n) = sqrt(M) * 2^-s.
    const int s = (128 - BitLength(n)) / 2;
    const uint128 m = uint128 { n } << (2 * s);
    const std::uint64_t r = IntegerSqrt(m);
    // sqrt(M) - r > 1/2 exactly when M > (r + 1/2)^2 = r^2 + r + 1/4, that is M - r^2 > r in
    // integers; it never equals 1/2, as sqrt(M) is an integer or irrational.
    const uint128 remainder = m - uint128 { r } * r;
    const Rest rest = remainder == 0 ? Rest::Zero : (remainder > r ? Rest::AboveHalf : Rest::BelowHalf);
    return RoundToSignificand(false, RoundHalfEven(r, rest), -s, Rest::Zero);
}

Extended MultiplyExtended(const Extended& a, const Extended& b)
{
    if (a.IsZero() || b.IsZero())
        return {};
    const uint128 product = uint128 { a.Significand() } * b.Significand();
    // Each significand carries the weight 2^(exponent - 63).
    return RoundToSignificand(a.IsNegative() != b.IsNegative(), product,
                              a.Exponent() + b.Exponent() - 126, Rest::Zero);
}

Extended DivideExtended(const Extended& a, const Extended& b)
{
    assert(!b.IsZero());
    if (a.IsZero())
        return {};
    // (a_sig * 2^64) / b_sig has 64 or 65 bits, since both significands lie in [2^63, 2^64);
    // the remainder against half the divisor tells where the exact quotient continues.
    const uint128 numerator = uint128 { a.Significand() } << 64;
    const uint128 quotient = numerator / b.Significand();
    const uint128 twiceRemainder = (numerator % b.Significand()) * 2;
    Rest rest = Rest::Zero;
    if (twiceRemainder != 0)
        rest = twiceRemainder < b.Significand() ? Rest::BelowHalf
            : twiceRemainder == b.Significand() ? Rest::Half
                                                : Rest::AboveHalf;
    return RoundToSignificand(a.IsNegative() != b.IsNegative(), quotient,
                              a.Exponent() - b.Exponent() - 64, rest);
}

std::uint64_t RoundToWhole(const Extended& a)
{
    if (a.IsZero())
        return 0;
    assert(a.Exponent() < 64);
    const int shift = 63 - a.Exponent();
    if (shift <= 0)
        return a.Significand() << -shift;
    Rest rest = Rest::Zero;
    const uint128 whole = ShiftRight(a.Significand(), shift, rest);
    return static_cast<std::uint64_t>(RoundHalfEven(whole, rest));
}

} // namespace calc
