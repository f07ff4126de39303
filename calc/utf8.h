#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calc {

// One sequence of UTF-8: the code it encodes and its length in bytes; a length of 0 means that
// no sequence starts there.
struct Utf8Sequence
{
    std::uint32_t code = 0;
    std::size_t length = 0;
};

// Returns the sequence of UTF-8 at the start of `text`. A lead byte gives the length (one byte
// below 0x80; C2..DF two, E0..EF three, F0..F4 four), each further byte must be a continuation
// byte (80..BF), and the code must need that length (no overlong form) and lie at most at
// U+10FFFF. The three-byte form of a surrogate half (U+D800 to U+DFFF) is taken as it stands:
// the front ends keep a lone half in that form, and whoever wants only characters rejects it.
// A continuation byte, C0, C1 or F5..FF as the first byte, a sequence cut short by the end or by
// another byte, an overlong form and a code past U+10FFFF give length 0. Requires a non-empty text.
constexpr Utf8Sequence DecodeUtf8(std::string_view text)
{
    const auto lead = static_cast<std::uint8_t>(text[0]);
    if (lead < 0x80)
        return { lead, 1 };
    const std::size_t length = lead < 0xC2 ? 0
            : lead < 0xE0                  ? 2
            : lead < 0xF0                  ? 3
            : lead < 0xF5                  ? 4
                                           : 0;
    if (length == 0 || length > text.size())
        return {};
    // The lead byte keeps 7 - length bits of the code, each continuation byte 6.
    std::uint32_t code = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[k]);
        if ((next & 0xC0) != 0x80)
            return {};
        code = (code << 6) | (next & 0x3Fu);
    }
    // The smallest code of each length: below it the form is overlong.
    constexpr std::uint32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (code < kSmallest[length] || code > 0x10FFFF)
        return {};
    return { code, length };
}

} // namespace calc
