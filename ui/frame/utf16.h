#pragma once

// Classes of UTF-16 code units that the front ends' text handling tells apart: the halves of a
// surrogate pair and the explicit bidirectional controls. Each takes any code unit type of 16 bits
// or more.

#include <cstdint>

namespace frame {

// Returns whether a code unit is the first half of a surrogate pair (U+D800 to U+DBFF).
constexpr bool IsHighSurrogate(std::uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
// Returns whether a code unit is the second half of a surrogate pair (U+DC00 to U+DFFF).
constexpr bool IsLowSurrogate(std::uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Returns whether a code unit is an explicit bidirectional control: the Arabic letter mark, the
// left-to-right and right-to-left marks, the embeddings and overrides with their pop (U+202A to
// U+202E), and the isolates with theirs (U+2066 to U+2069). Inside a quoted text they would
// reorder the left-to-right message around the quote.
constexpr bool IsBidiControl(std::uint32_t unit)
{
    return unit == 0x061C || unit == 0x200E || unit == 0x200F || (unit >= 0x202A && unit <= 0x202E)
            || (unit >= 0x2066 && unit <= 0x2069);
}

} // namespace frame
