#pragma once

// The halves of a UTF-16 surrogate pair, for any code unit type of 16 bits or more.

#include <cstdint>

namespace frame {

// Returns whether a code unit is the first half of a surrogate pair (U+D800 to U+DBFF).
constexpr bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
// Returns whether a code unit is the second half of a surrogate pair (U+DC00 to U+DFFF).
constexpr bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace frame
