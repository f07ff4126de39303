#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// The room, in pixels, that the system message box gives its text at its largest on the monitor
// of `owner`: the box grows to at most 7/8 of the work area's width, less its frame, the icon and
// the margins beside the text, and to the work area's height, less its caption, frame, button row
// and margins.
SIZE LargestMessageBoxText(HWND owner);

// Returns whether the system message box shows the whole text on the monitor of `owner`: laid out
// as the box lays out its text (DrawTextW breaking lines between words, in the message font of
// the non-client metrics), it is no wider and no higher than LargestMessageBoxText. A word wider
// than a line, where the layout does not break it, or a text higher than the screen does not fit;
// nor does a text with a control character or an explicit bidirectional control, which the box
// would draw or apply as the text's own layout.
bool FitsSystemMessageBox(const std::wstring& text, HWND owner);

// Shows an error box owned by `owner` with text, caption and flags (one OK button and the stop
// icon are the only forms used) and returns the button that closed it. A text that fits goes to
// the system message box; any other to a box of the same parts and behaviour whose text is in a
// read-only view that wraps, scrolls and can be selected (control identifier 0xFFFF, as the system
// box's text). The text is plain text, left to right, also under a right-to-left layout. The text
// is taken over and moved on into the box, so a long one is not copied.
int ShowErrorBox(HWND owner, std::wstring text, const std::wstring& caption, UINT flags);

} // namespace win32
