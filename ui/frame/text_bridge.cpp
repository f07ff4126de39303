#include "ui/frame/text_bridge.h"

#include "calc/utf8.h"
#include "ui/frame/utf16.h"

#include <cstdint>

namespace frame {

std::string Utf8FromUtf16(std::u16string_view text)
{
    // At most three bytes a code unit: a pair of two units takes four.
    std::string out(text.size() * 3, '\0');
    char *at = out.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if (code < 0x80) {
            *at++ = char(code);
            continue;
        }
        if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00u);
        const int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        // The lead byte carries the length in its high bits, then 6 bits a byte follow.
        constexpr std::uint8_t kLeads[] = { 0, 0, 0xC0, 0xE0, 0xF0 };
        *at++ = char(kLeads[length] | (code >> (6 * (length - 1))));
        for (int k = length - 2; k >= 0; --k)
            *at++ = char(0x80 | ((code >> (6 * k)) & 0x3F));
    }
    out.resize(std::size_t(at - out.data()));
    return out;
}

std::u16string Utf16FromUtf8(std::string_view text)
{
    // Never more code units than bytes.
    std::u16string out(text.size(), u'\0');
    char16_t *at = out.data();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = std::uint8_t(text[i]);
        if (lead < 0x80) {
            *at++ = lead;
            ++i;
            continue;
        }
        const calc::Utf8Sequence sequence = calc::DecodeUtf8(text.substr(i));
        if (sequence.length == 0) {
            *at++ = 0xFFFD;
            ++i;
            continue;
        }
        if (sequence.code >= 0x10000) {
            *at++ = char16_t(0xD800 + ((sequence.code - 0x10000) >> 10));
            *at++ = char16_t(0xDC00 + ((sequence.code - 0x10000) & 0x3FF));
        } else {
            *at++ = char16_t(sequence.code);
        }
        i += sequence.length;
    }
    out.resize(std::size_t(at - out.data()));
    return out;
}

} // namespace frame
