#pragma once

// What a screen reader gets for a window of ours or a control in it: the system's standard
// accessible object for the window or its client area, with the name and role that the program
// gives it.

#include <windows.h>

#include <string_view>

namespace win32 {

// The interface id of IAccessible. The symbol of mingw-w64's static import library does not hold
// it, so it is written out here for every use in the program and its tests.
inline constexpr GUID kIidAccessible = {
    0x618736E0, 0x3C3D, 0x11CF, { 0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 }
};

// Answers WM_GETOBJECT for `window`: for `object` (the client area unless told, or OBJID_WINDOW),
// the standard accessible object with `name` as its name and `role` (a ROLE_SYSTEM_ value) as its
// role, everything else as the system gives it; for any other object, what DefWindowProc
// answers. The name is copied.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, std::wstring_view name,
                        long role, LONG object = OBJID_CLIENT);

// Gives a standard control of the system's (an edit box, a button, a static control) `name` and
// `role` for screen readers, in place of the name the system would guess for it (an edit box's is
// the text of the label before it) and of the role its class has. Returns false when the control
// cannot be subclassed.
bool NameForScreenReaders(HWND control, std::wstring_view name, long role);

} // namespace win32
