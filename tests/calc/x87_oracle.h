#pragma once

// The x86 hardware's 80-bit long double as an independent reference for the exact arithmetic of
// the calculation. Only where long double is that format; elsewhere the tests that need it are
// not compiled.

#include <cfloat>

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define FORMULA_HAVE_X87_ORACLE 1

#include "calc/extended.h"

#include <cmath>
#include <cstdint>
#include <fpu_control.h>
#include <string>

namespace oracle {

// Loads the x87 control word with a 64-bit significand, rounding to nearest and every exception
// masked (0x037F), so that long double arithmetic is the extended format's.
inline void SetExtendedPrecision()
{
    fpu_control_t word = _FPU_EXTENDED | _FPU_RC_NEAREST | _FPU_MASK_IM | _FPU_MASK_DM
        | _FPU_MASK_ZM | _FPU_MASK_OM | _FPU_MASK_UM | _FPU_MASK_PM | 0x40;
    _FPU_SETCW(word);
}

// Returns the long double with the same value as e.
inline long double ToLongDouble(const calc::Extended& e)
{
    const long double magnitude = std::ldexp(static_cast<long double>(e.Significand()), e.Exponent() - 63);
    return e.IsNegative() ? -magnitude : magnitude;
}

// Returns sqrt(F * (F + 1)) as the hardware rounds it.
inline long double Value(std::int64_t f)
{
    return std::sqrt(static_cast<long double>(static_cast<std::uint64_t>(f * f + f)));
}

// Writes the result text of z, with "." as the separator, into out (room for 32 bytes) and
// returns its length. Every rounding is the hardware's; the digits are handled as characters.
inline std::size_t WriteText(long double z, char* out)
{
    if (z == 0) {
        out[0] = '0';
        return 1;
    }
    int binary = 0;
    std::frexp(z, &binary); // z = m * 2^binary with m in [0.5, 1)
    int before = (((binary - 1) * 19728) >> 16) + 1;
    long double scale = 1;
    for (int i = 0; i < 18 - before; ++i)
        scale *= 10;
    long double d = std::rint(z * scale);
    if (d >= 1e18L) {
        d = std::rint(d / 10);
        ++before;
    }
    // The 18 digits of d, then the first 15 rounded by the 16th.
    char digits[18];
    auto n = static_cast<std::uint64_t>(d);
    for (int i = 17; i >= 0; --i, n /= 10)
        digits[i] = static_cast<char>('0' + n % 10);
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
