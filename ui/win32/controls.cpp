#include "ui/win32/controls.h"

#include "ui/win32/os_error.h"
#include "ui/win32/startup_guard.h"

#include <commctrl.h>

namespace win32 {

namespace {

using Rules = LRESULT (*)(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                          ControlFocus &focus);

LRESULT InputBoxMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                        ControlFocus &focus)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A click places the caret where it falls and selects nothing.
        focus.byMouse = true;
        const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
        focus.byMouse = false;
        return result;
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // The box itself takes the focus with these only later (the right button's on
        // WM_CONTEXTMENU) or not at all: a click of any button into a box that has not the focus
        // gives it the focus as a left click would, the caret where it falls and nothing
        // selected. In a box that has the focus, the selection stays for the menu's commands.
        if (GetFocus() != control) {
            focus.byMouse = true;
            DefSubclassProc(control, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
            DefSubclassProc(control, WM_LBUTTONUP, 0, lParam);
            focus.byMouse = false;
        }
        return DefSubclassProc(control, message, wParam, lParam);
    case WM_CONTEXTMENU:
        if (lParam != -1) {
            // Opened with the mouse: should the box take the focus for its menu, that is a
            // focus by a click, which selects nothing.
            focus.byMouse = true;
            const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            focus.byMouse = false;
            return result;
        }
        break;
    case WM_SETFOCUS: {
        const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
        // Entering a box other than by a click into it selects its whole text; getting the focus
        // back with the window's activation keeps the selection as it was.
        if (!focus.byMouse && !focus.restoring)
            SendMessageW(control, EM_SETSEL, 0, -1);
        return result;
    }
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

LRESULT ButtonMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, ControlFocus &)
{
    switch (message) {
    case WM_GETDLGCODE:
        return DefSubclassProc(control, message, wParam, lParam) | DLGC_WANTARROWS;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP:
            if (const HWND next = GetNextDlgTabItem(GetParent(control), control,
                                                    wParam == VK_LEFT || wParam == VK_UP))
                SetFocus(next);
            return 0;
        }
        break;
    case WM_SETFOCUS: {
        // Drawn as the default button only while it has the focus.
        const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
        SendMessageW(control, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
        SendMessageW(control, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        return result;
    }
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

LRESULT OutputBoxMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, ControlFocus &)
{
    switch (message) {
    case WM_GETDLGCODE: {
        LRESULT code = DefSubclassProc(control, message, wParam, lParam);
        // Tabbing into the output box keeps its selection; Tab and Escape are left to the window,
        // so Tab moves the focus on and Escape does nothing.
        code &= ~LRESULT(DLGC_HASSETSEL);
        if (const auto *key = reinterpret_cast<const MSG *>(lParam); key
            && key->message == WM_KEYDOWN && (key->wParam == VK_TAB || key->wParam == VK_ESCAPE))
            code &= ~LRESULT(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
        return code;
    }
    case WM_CHAR:
        // Ctrl+Enter arrives as a line feed: it inserts the same line break as Enter.
        if (wParam == L'\n')
            return DefSubclassProc(control, message, L'\r', lParam);
        if (wParam == VK_ESCAPE)
            return 0;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            return 0;
        break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

// The subclass procedure of one kind of control: it keeps the control that has the focus and
// hands every message to the kind's rules, guarded.
template <Rules rules>
LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR focus)
{
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(control, &ControlProc<rules>, 0);
        return DefSubclassProc(control, message, wParam, lParam);
    }
    return Guarded([&] {
        ControlFocus &shared = *reinterpret_cast<ControlFocus *>(focus);
        if (message == WM_SETFOCUS)
            shared.last = control;
        return rules(control, message, wParam, lParam, shared);
    });
}

template <Rules rules>
void Subclass(HWND control, ControlFocus &focus)
{
    CheckWin32(
            SetWindowSubclass(control, &ControlProc<rules>, 0, reinterpret_cast<DWORD_PTR>(&focus)),
            "SetWindowSubclass");
}

} // namespace

void SubclassInputBox(HWND box, ControlFocus &focus)
{
    Subclass<&InputBoxMessage>(box, focus);
}

void SubclassButton(HWND button, ControlFocus &focus)
{
    Subclass<&ButtonMessage>(button, focus);
}

void SubclassOutputBox(HWND box, ControlFocus &focus)
{
    Subclass<&OutputBoxMessage>(box, focus);
}

} // namespace win32
