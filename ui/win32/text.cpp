/*
 * Converts between UTF-16 and UTF-8 one code point at a time, and reinterprets wide views as
 * char16_t views without copying. Both converters handle lone surrogates leniently so that such
 * text survives a round trip. Neither fails on malformed input: the decoder substitutes a
 * character and goes on.
 */
#include "ui/win32/text.h"

#include <cstdint>

namespace win32 {
namespace {

// The pointer casts in AsU16 and AsWide and the surrogate arithmetic all depend on this.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");

void Append(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string Utf8FromUtf16(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = std::uint16_t(text[i]);
        if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(std::uint16_t(text[i + 1]))) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (std::uint16_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        Append(out, code);
    }
    return out;
}

std::wstring Utf16FromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = std::uint8_t(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        // The smallest code that needs this length; a smaller result is an overlong form, such as
        // E0 80 80, and is refused below.
        std::uint32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        }
        // The length is checked before the loop reads any continuation byte, so a sequence cut off
        // by the end of the text is never read past it.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = std::uint8_t(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && code >= least && code <= 0x10FFFF;
        if (!valid) {
            out += wchar_t(0xFFFD);
            // Only one byte is skipped, so decoding resumes at the next possible lead byte. A text
            // ending in the cut-off pair E2 82 gives two U+FFFD.
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += wchar_t(0xD800 + ((code - 0x10000) >> 10));
            out += wchar_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += wchar_t(code);
        }
        i += length;
    }
    return out;
}

// The result shares the caller's memory and is valid only as long as that text is.
std::u16string_view AsU16(std::wstring_view text)
{
    return { reinterpret_cast<const char16_t*>(text.data()), text.size() };
}

std::wstring_view AsWide(std::u16string_view text)
{
    return { reinterpret_cast<const wchar_t*>(text.data()), text.size() };
}

} // namespace win32
