/*
 * Tests the main form through its live window handles: captions, control IDs, sibling order,
 * accessible names, the Tab ring and the visibility it shares with the application window. The
 * fixture keeps one application object for the suite, and each test creates Form1 if it is not
 * there yet, so a test can run alone or after others. The form outlives the test, so those that
 * show it hide it again, and the one that fills the boxes empties them.
 */
#include "ui/win32/Unit1.h"

#include "tests/win32/application_fixture.h"
#include "tests/win32/read_accessible.h"
#include "ui/win32/application.h"
#include "ui/win32/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

TEST_F(Frame, TheMainWindowFromItsDefinition)
{
    if (!Form1)
        Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Application->MainWindow(), Form1->Handle());
    EXPECT_EQ(GetWindow(Form1->Handle(), GW_OWNER), Application->Handle());
    EXPECT_EQ(win32::WindowText(Form1->Handle()), L"\x0424\x0443\x043d\x043a\x0446\x0438\x044f");
    EXPECT_EQ(win32::WindowText(Form1->Memo1), L"");
    EXPECT_EQ(win32::WindowText(Form1->Button1),
        L"\x0412\x044b\x0447\x0438\x0441\x043b\x0438\x0442\x044c");
    // Each label stands just before the box it names.
    EXPECT_EQ(GetWindow(Form1->Label1, GW_HWNDNEXT), Form1->Edit1);
    EXPECT_EQ(GetWindow(Form1->Label2, GW_HWNDNEXT), Form1->Edit2);
    struct Id {
        HWND control;
        int id;
    };
    // These numbers are how other processes reach the controls: the session end test asks
    // GetDlgItem for 101 and 103.
    for (const Id& c : { Id { Form1->Edit1, 101 }, Id { Form1->Edit2, 102 }, Id { Form1->Button1, 103 },
             Id { Form1->Memo1, 104 }, Id { Form1->Label1, 105 }, Id { Form1->Label2, 106 },
             Id { Form1->Image1, 107 }, Id { Form1->Image2, 108 } })
        EXPECT_EQ(GetDlgCtrlID(c.control), c.id);
}

TEST_F(Frame, AScreenReaderNamesTheBoxesByTheirLabelsAndTheButtonByItsCaption)
{
    if (!Form1)
        Application->CreateForm(Form1);
    // COM must be initialised on this thread before an accessible object is read. S_FALSE, for a
    // thread already initialised, passes as well and needs the closing CoUninitialize just the
    // same.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // (Wine's accessibility library gives the button the role of a plain client area, where
    // Windows' gives a push button's, so only the names are compared.)
    struct Case {
        HWND control;
        std::wstring name;
    };
    // An edit control has no caption to offer; the system names it after the label just before it
    // in sibling order, so reordering the controls breaks these names.
    const Case cases[] = {
        { Form1->Edit1, L"X =" },
        { Form1->Edit2, L"Y =" },
        { Form1->Button1, L"\x0412\x044b\x0447\x0438\x0441\x043b\x0438\x0442\x044c" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << GetDlgCtrlID(c.control));
        const test::Accessible seen = test::ReadAccessible(c.control);
        ASSERT_TRUE(SUCCEEDED(seen.result)) << std::hex << seen.result;
        EXPECT_EQ(seen.name, c.name);
    }
    CoUninitialize();
}

// Tab or Shift+Tab as the message loop hands it to the dialog manager, with the Shift key's state
// set in this thread's keyboard state for the manager to read.
void PressTab(HWND window, bool shift)
{
    BYTE keys[256] {};
    GetKeyboardState(keys);
    // The high bit, 0x80, marks a key as down. The other keys keep the state just read.
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    // Addressed to the focused control, as a real key press would be; it goes straight to the
    // dialog manager and is never queued.
    MSG message { GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {} };
    IsDialogMessageW(window, &message);
    // Shift is let go again, or the next plain Tab would count as Shift+Tab.
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

TEST_F(Frame, TabAndShiftTabGoRoundTheBoxesAndTheButtonInTheirOrder)
{
    if (!Form1)
        Application->CreateForm(Form1);
    ShowWindow(Form1->Handle(), SW_SHOWNORMAL);
    SetForegroundWindow(Form1->Handle());
    SetWindowTextW(Form1->Edit1, L"12");
    SetWindowTextW(Form1->Edit2, L"34");
    SetWindowTextW(Form1->Memo1, L"old");
    struct Step {
        const char* what;
        HWND from;
        bool shift;
        HWND to;
    };
    const Step steps[] = {
        { "Tab from Edit1", Form1->Edit1, false, Form1->Edit2 },
        { "Tab from Edit2", Form1->Edit2, false, Form1->Button1 },
        { "Tab from Button1", Form1->Button1, false, Form1->Memo1 },
        { "Tab from Memo1 wraps", Form1->Memo1, false, Form1->Edit1 },
        { "Shift+Tab from Edit1 wraps", Form1->Edit1, true, Form1->Memo1 },
        { "Shift+Tab from Memo1", Form1->Memo1, true, Form1->Button1 },
        { "Shift+Tab from Button1", Form1->Button1, true, Form1->Edit2 },
        { "Shift+Tab from Edit2", Form1->Edit2, true, Form1->Edit1 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Every row sets its own start, so one wrong step does not spoil the rows after it.
        SetFocus(step.from);
        ASSERT_EQ(GetFocus(), step.from);
        PressTab(Form1->Handle(), step.shift);
        EXPECT_EQ(GetFocus(), step.to);
    }
    // Tabbing into an input box selects its text; nothing was typed into the output box.
    SetFocus(Form1->Memo1);
    PressTab(Form1->Handle(), false);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(Form1->Edit1, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    // The text is "12", so a selection from 0 to 2 covers all of it.
    EXPECT_EQ(end, 2u);
    EXPECT_EQ(win32::WindowText(Form1->Memo1), L"old");
    SetWindowTextW(Form1->Edit1, L"");
    SetWindowTextW(Form1->Edit2, L"");
    SetWindowTextW(Form1->Memo1, L"");
    ShowWindow(Form1->Handle(), SW_HIDE);
}

TEST_F(Frame, TheApplicationWindowIsShownExactlyWhileTheMainWindowIs)
{
    if (!Form1)
        Application->CreateForm(Form1);
    const HWND form = Form1->Handle();
    struct Step {
        const char* what;
        int command;
        UINT positionFlags;
    };
    const Step steps[] = {
        { "shown maximized", SW_SHOWMAXIMIZED, 0 },
        { "hidden", SW_HIDE, 0 },
        { "shown normal", SW_SHOWNORMAL, 0 },
        { "hidden by SetWindowPos", -1, SWP_HIDEWINDOW },
        { "shown by SetWindowPos", -1, SWP_SHOWWINDOW },
        { "maximized while shown", SW_MAXIMIZE, 0 },
        { "hidden while maximized", SW_HIDE, 0 },
        { "restored from hidden", SW_RESTORE, 0 },
        { "hidden again", SW_HIDE, 0 },
    };
    // The rows build on each other: "hidden while maximized" needs the maximized window of the row
    // before it.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // SW_HIDE is 0, so only the negative -1 can mark the rows that go through SetWindowPos.
        if (step.command >= 0)
            ShowWindow(form, step.command);
        else
            SetWindowPos(form, nullptr, 0, 0, 0, 0,
                step.positionFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(IsWindowVisible(Application->Handle()) != FALSE, IsWindowVisible(form) != FALSE);
    }
    // Leaves the shared form hidden and in its normal state, not maximized, for whichever test
    // comes next.
    ShowWindow(form, SW_RESTORE);
    ShowWindow(form, SW_HIDE);
}

} // namespace
