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

// Returns the result text of z, formed with the hardware's arithmetic for every rounding and
// with plain text operations for the digits.
inline std::string Text(long double z, const std::string& separator = ".")
{
    if (z == 0)
        return "0";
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
    std::string digits = std::to_string(static_cast<std::uint64_t>(d));
    const bool up = digits[15] >= '5';
    digits.resize(15);
    if (up) {
        int i = 14;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
            digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++before;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (digits.size() <= static_cast<std::size_t>(before))
        return digits + std::string(static_cast<std::size_t>(before) - digits.size(), '0');
    return digits.substr(0, static_cast<std::size_t>(before)) + separator
        + digits.substr(static_cast<std::size_t>(before));
}

} // namespace oracle

#endif
