#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// Returns whether the system message box shows text whole: short enough to stay on one line,
// without control characters or bidirectional controls.
bool FitsSystemMessageBox(const std::wstring& text);

// Shows an error box owned by `owner` with text, caption and flags (one OK button and the stop
// icon are the only forms used) and returns the button that closed it. A text that fits goes to
// the system message box; a longer one to a box of the same parts and behaviour whose text is
// in a read-only box that scrolls and can be selected (control identifier 0xFFFF, as the system
// box's text). The text is plain text, left to right. The text is taken over and moved on into
// the box, so a long one is not copied.
int ShowErrorBox(HWND owner, std::wstring text, const std::wstring& caption, UINT flags);

} // namespace win32
