#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// Replaces the first displayed line of an edit control (up to its first line break or first
// wrap) with text in one edit that the control's undo cannot take back. The line break and all
// later lines stay; the caret ends directly behind the text with nothing selected; the focus
// does not move.
void ReplaceFirstLine(HWND edit, const std::wstring &text);

} // namespace win32
