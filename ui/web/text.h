#pragma once

// Conversions between the page's texts (JavaScript strings: UTF-16 code units, which may hold
// lone surrogates) and the calculation's UTF-8 texts.

#include <string>
#include <string_view>

namespace web {

// Returns text as UTF-8. A lone surrogate is written as the three-byte form of its code, as if it
// were a character, so that Utf16FromUtf8 gives it back and a message that names the text shows
// it as typed; the calculation refuses it like every other byte of 128 or above.
std::string Utf8FromUtf16(std::u16string_view text);

// Returns text as UTF-16, the inverse of Utf8FromUtf16; a byte that starts no sequence of that
// form becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

} // namespace web
