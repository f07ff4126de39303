#pragma once

#include "resources/win32/resource.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The class name of a read-only text view for long texts: it wraps at its width (at blanks where
// it can, else anywhere), scrolls vertically, lets the user select with the mouse or Ctrl+A and
// copy with Ctrl+C, and answers WM_GETTEXT with the whole text. Its layout is linear in the text's
// length, so a text of ten million characters is shown in well under a second.
inline constexpr wchar_t kTextViewClass[] = L"" TEXTVIEW_CLASS;

// Registers the text view's class for the module. Throws EOSError on failure.
void RegisterTextView(HINSTANCE instance);

// Gives a text view its text, taking the string over instead of copying it as WM_SETTEXT must.
// Does nothing for a window of another class.
void SetTextViewText(HWND view, std::wstring &&text);

// Returns, for each displayed line of a text view, the characters drawn for it: the line's text
// without the explicit bidirectional controls, which are drawn as nothing so that the view's
// left-to-right text cannot be reordered by them. Empty for a window of another class.
std::vector<std::wstring> TextViewDrawnLines(HWND view);

// Puts text on the clipboard as Unicode text, the clipboard opened for `owner`; leaves the
// clipboard as it was when it cannot be opened or there is no memory for the text.
void PutOnClipboard(HWND owner, std::wstring_view text);

} // namespace win32
