/*
 * Checks, on a live form, how focus changes the edit box's selection and the button's style. Both
 * tests share Form1: whichever runs first creates it, and each shows it before moving the focus
 * and hides it at the end. Messages are sent, not posted, so results can be read straight away.
 */
#include "ui/win32/controls.h"

#include "tests/win32/application_fixture.h"
#include "ui/win32/Unit1.h"
#include "ui/win32/application.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

bool DrawnAsDefault(HWND button)
{
    // The button type is a number in the low style bits, not a flag: BS_AUTOCHECKBOX (3) also
    // contains bit 1, so the whole masked value is compared.
    return (GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

TEST_F(Frame, AClickOfAnyButtonIntoABoxGivesItTheFocusWithNothingSelected)
{
    if (!Form1)
        Application->CreateForm(Form1);
    ShowWindow(Form1->Handle(), SW_SHOWNORMAL);
    SetForegroundWindow(Form1->Handle());
    for (const UINT press : { UINT(WM_LBUTTONDOWN), UINT(WM_RBUTTONDOWN) }) {
        SCOPED_TRACE(press);
        SetWindowTextW(Form1->Edit1, L"1234567890");
        SetFocus(Form1->Button1);
        // Without this start, the focus check after the press could pass with no change of focus.
        ASSERT_EQ(GetFocus(), Form1->Button1);
        // A point in the middle of the text, as the box reports it.
        const LRESULT at = SendMessageW(Form1->Edit1, EM_POSFROMCHAR, 5, 0);
        // The small offset lands inside character 5, near its left edge, so the caret goes before
        // it, at 5.
        const LPARAM point = MAKELPARAM(LOWORD(at) + 1, HIWORD(at) + 2);
        SendMessageW(Form1->Edit1, press, press == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, point);
        // The right button's release would open the menu, modally: it is left out.
        if (press == WM_LBUTTONDOWN)
            SendMessageW(Form1->Edit1, WM_LBUTTONUP, 0, point);
        EXPECT_EQ(GetFocus(), Form1->Edit1);
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(Form1->Edit1, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, end);
        EXPECT_EQ(start, 5u);
        // Entered by the keyboard, the box selects its whole text.
        SetFocus(Form1->Button1);
        // The click left the focus in the box, so only the detour through the button makes this a
        // fresh entry.
        SetFocus(Form1->Edit1);
        SendMessageW(Form1->Edit1, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(GetFocus(), Form1->Edit1);
        EXPECT_EQ(end - start, 10u);
    }
    SetWindowTextW(Form1->Edit1, L"");
    ShowWindow(Form1->Handle(), SW_HIDE);
}

TEST_F(Frame, TheButtonLooksLikeTheDefaultOnlyWhileItHasTheFocus)
{
    if (!Form1)
        Application->CreateForm(Form1);
    ShowWindow(Form1->Handle(), SW_SHOWNORMAL);
    SetForegroundWindow(Form1->Handle());
    SetFocus(Form1->Button1);
    EXPECT_EQ(GetFocus(), Form1->Button1);
    EXPECT_TRUE(DrawnAsDefault(Form1->Button1));
    SetFocus(Form1->Memo1);
    EXPECT_FALSE(DrawnAsDefault(Form1->Button1));
    ShowWindow(Form1->Handle(), SW_HIDE);
}

} // namespace
