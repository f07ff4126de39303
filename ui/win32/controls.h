#pragma once

// The keyboard and mouse rules of the main window's input boxes, button and output box, given to
// the standard controls by subclassing them.

#include <windows.h>

namespace win32 {

// The focus bookkeeping a window shares with the rules of its controls. It outlives the
// controls: the window destroys them before it goes.
struct ControlFocus
{
    // The control that had the focus last, to which the window gives it back on activation.
    HWND last = nullptr;
    // Set while the window gives the focus back: an input box keeps its selection then.
    bool restoring = false;
    // Set while a click gives an input box the focus: nothing is selected then.
    bool byMouse = false;
};

// Gives an input box its rules: a click of any mouse button into it places the caret where it
// falls and selects nothing; entering it in any other way selects its whole text, except when
// the window gives the focus back. Throws EOSError when the box cannot be subclassed.
void SubclassInputBox(HWND box, ControlFocus &focus);

// Gives the push button its rules: the arrow keys move the focus to the next or previous
// control, and the button is drawn as the default one only while it has the focus. Throws
// EOSError when the button cannot be subclassed.
void SubclassButton(HWND button, ControlFocus &focus);

// Gives the multi-line output box its rules: tabbing into it keeps its selection, Tab moves the
// focus on, Escape does nothing and Ctrl+Enter breaks the line as Enter does. Throws EOSError
// when the box cannot be subclassed.
void SubclassOutputBox(HWND box, ControlFocus &focus);

} // namespace win32
