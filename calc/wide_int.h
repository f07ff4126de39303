#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace calc {

__extension__ typedef unsigned __int128 uint128;

// Returns the number of significant bits of v: 0 for 0, else floor(log2 v) + 1.
constexpr int BitLength(uint128 v)
{
    const auto high = static_cast<std::uint64_t>(v >> 64);
    if (high != 0)
        return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

// Returns v as a double, rounded (only ever used as an estimate).
inline double ApproximateDouble(uint128 v)
{
    return static_cast<double>(static_cast<std::uint64_t>(v >> 64)) * 0x1p64
        + static_cast<double>(static_cast<std::uint64_t>(v));
}

// Returns floor(sqrt(v)) for every 128-bit v. A double root refined by one Newton step on the
// exact residual gives a starting point within a unit or two; the exact comparisons with the
// square that follow make the result exact whatever that starting point is, so the floating-point
// environment (rounding mode, precision) can only change how many steps run, never the result.
inline std::uint64_t IntegerSqrt(uint128 v)
{
    constexpr std::uint64_t kMax = ~std::uint64_t { 0 };
    // 0x1p64 - 2048 is the largest double below 2^64; the estimate is kept inside 64 bits.
    const auto toUnsigned = [](double d) {
        return d <= 0 ? std::uint64_t { 0 } : d >= 0x1p64 - 2048 ? kMax : static_cast<std::uint64_t>(d);
    };
    std::uint64_t r = toUnsigned(std::sqrt(ApproximateDouble(v)));
    if (r != 0) {
        // sqrt(v) ~ r + (v - r^2) / 2r. The step is small (a few thousand units); it is applied in
        // integers, since near 2^64 a double has no room for it.
        const uint128 square = uint128 { r } * r;
        if (square <= v) {
            const std::uint64_t step = toUnsigned(ApproximateDouble(v - square) / (2.0 * static_cast<double>(r)));
            r = step <= kMax - r ? r + step : kMax;
        } else {
            const std::uint64_t step = toUnsigned(ApproximateDouble(square - v) / (2.0 * static_cast<double>(r)));
            r = step <= r ? r - step : 0;
        }
    }
    while (r != 0 && uint128 { r } * r > v)
        --r;
    while (r != kMax && uint128 { r + 1 } * (r + 1) <= v)
        ++r;
    return r;
}

} // namespace calc
