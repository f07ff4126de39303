#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace calc {

__extension__ typedef unsigned __int128 uint128;
__extension__ typedef __int128 int128;

// Returns the number of significant bits of v: 0 for 0, else floor(log2 v) + 1.
constexpr int BitLength(uint128 v)
{
    const auto high = static_cast<std::uint64_t>(v >> 64);
    if (high != 0)
        return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(v));
}

// Returns the whole number nearest to sqrt(v), given a k with |k - sqrt(v)| < 3/2 whose
// neighbours k - 1 and k + 1 lie in 0 .. 2^64 - 1, and sqrt(v) not a whole number plus 1/2 (never
// the case: the root of a whole number is whole or irrational). k is nearest exactly when
// (k - 1/2)^2 < v < (k + 1/2)^2, that is when k^2 - k < v <= k^2 + k in integers; else the
// neighbour on the side of sqrt(v) is. No branch.
inline std::uint64_t NearestRootNear(uint128 v, std::uint64_t k)
{
    const auto d = static_cast<int128>(v - uint128{ k } * k);
    const auto signedK = static_cast<int128>(k);
    return k + static_cast<std::uint64_t>(d > signedK) - static_cast<std::uint64_t>(d <= -signedK);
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
    constexpr std::uint64_t kMax = ~std::uint64_t{ 0 };
    // 0x1p64 - 2048 is the largest double below 2^64; the estimate is kept inside 64 bits.
    const auto toUnsigned = [](double d) {
        return d <= 0                ? std::uint64_t{ 0 }
                : d >= 0x1p64 - 2048 ? kMax
                                     : static_cast<std::uint64_t>(d);
    };
    std::uint64_t r = toUnsigned(std::sqrt(ApproximateDouble(v)));
    if (r != 0) {
        // sqrt(v) ~ r + (v - r^2) / 2r. The step is small (a few thousand units); it is applied in
        // integers, since near 2^64 a double has no room for it.
        const uint128 square = uint128{ r } * r;
        if (square <= v) {
            const std::uint64_t step =
                    toUnsigned(ApproximateDouble(v - square) / (2.0 * static_cast<double>(r)));
            r = step <= kMax - r ? r + step : kMax;
        } else {
            const std::uint64_t step =
                    toUnsigned(ApproximateDouble(square - v) / (2.0 * static_cast<double>(r)));
            r = step <= r ? r - step : 0;
        }
    }
    while (r != 0 && uint128{ r } * r > v)
        --r;
    while (r != kMax && uint128{ r + 1 } * (r + 1) <= v)
        ++r;
    return r;
}

} // namespace calc
