#pragma once

// The x86 hardware's 80-bit long double as an independent reference for the exact arithmetic of
// the calculation. Only where long double is that format; elsewhere the tests that need it are
// not compiled.

#include <cfloat>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#  define FORMULA_HAVE_X87_ORACLE 1

#  include "calc/extended.h"

#  include <array>
#  include <cmath>
#  include <cstring>
#  include <cstdint>
#  include <string>

namespace oracle {

// Loads the x87 control word with a 64-bit significand, rounding to nearest and every exception
// masked (0x037F), so that long double arithmetic is the extended format's.
// Written with fldcw itself, since not every C library has a header for it.
inline void SetExtendedPrecision()
{
    const unsigned short word = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(word));
}

// Returns the long double with the same value as e.
inline long double ToLongDouble(const calc::Extended &e)
{
    const long double magnitude =
            std::ldexp(static_cast<long double>(e.Significand()), e.Exponent() - 63);
    return e.IsNegative() ? -magnitude : magnitude;
}

// Returns sqrt(F * (F + 1)) as the hardware rounds it.
inline long double Value(std::int64_t f)
{
    return std::sqrt(static_cast<long double>(static_cast<std::uint64_t>(f * f + f)));
}

// Returns e with 2^e <= z < 2^(e + 1), read from the exponent field of the 80-bit format.
inline int BinaryExponent(long double z)
{
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &z, sizeof bytes);
    return ((bytes[9] & 0x7F) << 8 | bytes[8]) - 16383;
}

// Returns 10^k for 0 <= k <= 18, each exact in the 80-bit format.
inline long double PowerOfTen(int k)
{
    static const auto powers = [] {
        std::array<long double, 19> p{};
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i)
            p[i] = p[i - 1] * 10;
        return p;
    }();
    return powers[static_cast<std::size_t>(k)];
}

// Writes the result text of z, with "." as the separator, into out (room for 32 bytes) and
// returns its length. Every rounding is the hardware's; the digits are handled as characters.
inline std::size_t WriteText(long double z, char *out)
{
    if (z == 0) {
        out[0] = '0';
        return 1;
    }
    int before = ((BinaryExponent(z) * 19728) >> 16) + 1;
    long double d = std::rint(z * PowerOfTen(18 - before));
    if (d >= 1e18L) {
        d = std::rint(d / 10);
        ++before;
    }
    // The 18 digits of d, then the first 15 rounded by the 16th.
    // Two halves of nine digits each, in 32-bit arithmetic.
    char digits[18];
    const auto n = static_cast<std::uint64_t>(d);
    auto high = static_cast<std::uint32_t>(n / 1000000000);
    auto low = static_cast<std::uint32_t>(n % 1000000000);
    for (int i = 8; i >= 0; --i, high /= 10, low /= 10) {
        digits[i] = static_cast<char>('0' + high % 10);
        digits[9 + i] = static_cast<char>('0' + low % 10);
    }
    int length = 15;
    if (digits[15] >= '5') {
        int i = 14;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits[0] = '1';
            length = 1;
            ++before;
        } else {
            ++digits[i];
        }
    }
    while (length > 1 && digits[length - 1] == '0')
        --length;
    std::size_t size = 0;
    for (int i = 0; i < length || i < before; ++i) {
        if (i == before)
            out[size++] = '.';
        out[size++] = i < length ? digits[i] : '0';
    }
    return size;
}

inline std::string Text(long double z)
{
    char text[32];
    return std::string(text, WriteText(z, text));
}

} // namespace oracle

#endif
