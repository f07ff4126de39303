#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// Returns whether a text goes to the box of our own whatever the system box would do: a text
// with a control character or an explicit bidirectional control, which the system box would
// draw or apply as the text's own layout, or one with more characters than the work area of the
// monitor of `owner` has columns of pixels times lines of the message font, which no layout
// could show whole.
bool NeedsOwnErrorBox(const std::wstring &text, HWND owner);

// Returns whether a system message box, laid out but not yet shown, shows its whole text: the
// whole box, its caption with it, lies inside the work area of its monitor, and its text control
// (identifier 0xFFFF) is large enough for its text laid out in the control's own font at the
// control's width as the box lays it out (DrawTextW breaking lines between words, expanding tabs,
// no prefix), each line with room on the right for how far its last glyph reaches past its
// advance (its ABC widths), which the layout's width leaves out and the control would cut.
bool SystemBoxShowsWholeText(HWND box);

// Shows an error box owned by `owner` with text, caption and flags (one OK button and the stop
// icon are the only forms used) and returns the button that closed it. The system message box is
// made first, and measured once it has laid itself out and before it is shown: where it shows the
// whole text (SystemBoxShowsWholeText) it is shown; otherwise it ends unseen, and the text goes,
// as every text NeedsOwnErrorBox names does, to a box of the same parts and behaviour whose text
// is in a read-only view that wraps, scrolls and can be selected (control identifier 0xFFFF, as
// the system box's text). The text is plain text, left to right, also under a right-to-left
// layout. The text is taken over and moved on into the box, so a long one is not copied.
int ShowErrorBox(HWND owner, std::wstring text, const std::wstring &caption, UINT flags);

} // namespace win32
