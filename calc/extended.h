#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

namespace calc {

// A value of the 80-bit extended format, kept as exact integers so that every CPU and every
// floating-point setting gives the same results: (-1)^negative * significand * 2^(exponent - 63).
// Invariant: either significand == 0 (the value zero, exponent 0, not negative), or bit 63 of
// the significand is set, so that 2^exponent <= |value| < 2^(exponent + 1). The exponent range of
// the format (-16382 to 16383) is far wider than anything the program forms; it is not checked.
class Extended
{
public:
    constexpr Extended() = default;

    // Returns the value (-1)^negative * significand * 2^(exponent - 63); requires bit 63 of the
    // significand set, or a zero significand, which gives zero.
    static constexpr Extended FromParts(bool negative, int exponent, std::uint64_t significand)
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

    // Returns n exactly; every 64-bit unsigned integer is representable.
    static constexpr Extended FromUnsigned(std::uint64_t n)
    {
        if (n == 0)
            return {};
        const int shift = std::countl_zero(n);
        return FromParts(false, 63 - shift, n << shift);
    }

    constexpr bool IsZero() const { return m_significand == 0; }
    constexpr bool IsNegative() const { return m_negative; }
    constexpr int Exponent() const { return m_exponent; }
    constexpr std::uint64_t Significand() const { return m_significand; }

    friend constexpr bool operator==(const Extended &, const Extended &) = default;

private:
    bool m_negative = false;
    int m_exponent = 0;
    std::uint64_t m_significand = 0;
};

// Square root of n rounded to a 64-bit significand, to nearest (a tie cannot occur, since the
// root of an integer is either an integer or irrational). Exact for every 64-bit n.
Extended SqrtExtended(std::uint64_t n);

// Product a * b rounded to a 64-bit significand, to nearest, ties to even.
Extended MultiplyExtended(const Extended &a, const Extended &b);

// Quotient a / b rounded to a 64-bit significand, to nearest, ties to even; requires b != 0.
Extended DivideExtended(const Extended &a, const Extended &b);

// Returns |a| rounded to a whole number, to nearest, ties to even; requires |a| < 2^64.
std::uint64_t RoundToWhole(const Extended &a);

} // namespace calc
