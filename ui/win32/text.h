#pragma once

// The window system's UTF-16 texts as the shared rules take them: views of one 16-bit string
// type as the other, and the shared conversion to and from the calculation's UTF-8 texts on
// this front end's strings.

#include "ui/frame/text_bridge.h"
#include "ui/frame/utf16.h"

#include <string>
#include <string_view>

namespace win32 {

// The surrogate halves and the bidirectional controls, as the shared rules tell them, for the
// text code of this front end.
using frame::IsBidiControl;
using frame::IsHighSurrogate;
using frame::IsLowSurrogate;

// Views a UTF-16 text of one string type as the other; both are 16-bit on Windows.
std::u16string_view AsU16(std::wstring_view text);
std::wstring_view AsWide(std::u16string_view text);

// frame::Utf8FromUtf16 on a wide text: a lone surrogate is kept as the three-byte form of its
// code, so that a message naming the text shows it as typed.
inline std::string Utf8FromUtf16(std::wstring_view text)
{
    return frame::Utf8FromUtf16(AsU16(text));
}

// frame::Utf16FromUtf8 as a wide text: a byte that starts no sequence becomes U+FFFD.
inline std::wstring Utf16FromUtf8(std::string_view text)
{
    return std::wstring(AsWide(frame::Utf16FromUtf8(text)));
}

} // namespace win32
