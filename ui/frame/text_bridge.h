#pragma once

// The one conversion between the front ends' texts (UTF-16 code units, as window systems and
// JavaScript hold them, which may carry lone surrogate halves) and the calculation's UTF-8 texts.

#include <string>
#include <string_view>

namespace frame {

// Returns text as UTF-8. A lone surrogate half, which no UTF-8 text can hold, is written as the
// three-byte form of its code (as if it were a character), so that Utf16FromUtf8 gives it back
// and a message naming the text shows it exactly as typed; the calculation refuses it like every
// other byte of 128 or above.
std::string Utf8FromUtf16(std::u16string_view text);

// Returns text as UTF-16, the inverse of Utf8FromUtf16: each sequence calc::DecodeUtf8 reads
// becomes its code, a surrogate half's form that half; a byte that starts no sequence becomes
// U+FFFD, and the next byte is read afresh.
std::u16string Utf16FromUtf8(std::string_view text);

} // namespace frame
