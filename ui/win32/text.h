#pragma once

// Conversions between the window system's UTF-16 texts and the calculation's UTF-8 texts.

#include "ui/frame/utf16.h"

#include <string>
#include <string_view>

namespace win32 {

// The surrogate halves and the bidirectional controls, as the shared rules tell them, for the
// text code of this front end.
using frame::IsBidiControl;
using frame::IsHighSurrogate;
using frame::IsLowSurrogate;

// Returns text as UTF-8. A lone surrogate, which no UTF-8 text can hold, is written as the
// three-byte form of its code (as if it were a character), so Utf16FromUtf8 gives it back and a
// message naming the text shows it exactly as typed. The calculation rejects every byte of 128
// or above, so such a text is refused like any other non-ASCII text.
std::string Utf8FromUtf16(std::wstring_view text);

// Returns text as UTF-16, the inverse of Utf8FromUtf16. A byte that starts no valid sequence
// becomes U+FFFD.
std::wstring Utf16FromUtf8(std::string_view text);

// Views a UTF-16 text of one string type as the other; both are 16-bit on Windows.
std::u16string_view AsU16(std::wstring_view text);
std::wstring_view AsWide(std::u16string_view text);

} // namespace win32
