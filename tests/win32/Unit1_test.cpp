/*
 * Drives the real main form inside the test process and compares its windows, accessible names,
 * keyboard order and visibility with fixed tables. Each test creates the form only if it is not
 * there yet, so a test can run alone or after the others on the same form. Because the form is
 * shared, tests that change texts or show the window empty the texts and hide the window again at
 * their end. Key presses go straight to the dialog manager on this thread, so their effect can be
 * checked at once.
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
    // The form is owned by the application window; the session end test relies on this to get from
    // one to the other.
    EXPECT_EQ(GetWindow(Form1->Handle(), GW_OWNER), Application->Handle());
    EXPECT_EQ(win32::WindowText(Form1->Handle()), L"\x0424\x0443\x043d\x043a\x0446\x0438\x044f");
    EXPECT_EQ(win32::WindowText(Form1->Memo1), L"");
    EXPECT_EQ(win32::WindowText(Form1->Button1),
              L"\x0412\x044b\x0447\x0438\x0441\x043b\x0438\x0442\x044c");
    // Each label stands just before the box it names.
    EXPECT_EQ(GetWindow(Form1->Label1, GW_HWNDNEXT), Form1->Edit1);
    EXPECT_EQ(GetWindow(Form1->Label2, GW_HWNDNEXT), Form1->Edit2);
    struct Id
    {
        HWND control;
        int id;
    };
    // The session end test finds the first input box and the button in another process by the ids
    // 101 and 103, so a change of numbering has to be made there too.
    for (const Id &c :
         { Id{ Form1->Edit1, 101 }, Id{ Form1->Edit2, 102 }, Id{ Form1->Button1, 103 },
           Id{ Form1->Memo1, 104 }, Id{ Form1->Label1, 105 }, Id{ Form1->Label2, 106 },
           Id{ Form1->Image1, 107 }, Id{ Form1->Image2, 108 } })
        EXPECT_EQ(GetDlgCtrlID(c.control), c.id);
}

TEST_F(Frame, AScreenReaderNamesTheBoxesByTheirLabelsAndTheButtonByItsCaption)
{
    if (!Form1)
        Application->CreateForm(Form1);
    // SUCCEEDED also accepts S_FALSE, which COM returns when this thread is already initialised in
    // the same mode. Either result has to be balanced by one CoUninitialize.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // (Only the names are compared here; every control's name and role are in the next test.)
    struct Case
    {
        HWND control;
        std::wstring name;
    };
    const Case cases[] = {
        { Form1->Edit1, L"X =" },
        { Form1->Edit2, L"Y =" },
        { Form1->Button1, L"\x0412\x044b\x0447\x0438\x0441\x043b\x0438\x0442\x044c" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << GetDlgCtrlID(c.control));
        const test::Accessible seen = test::ReadAccessible(c.control);
        ASSERT_TRUE(SUCCEEDED(seen.result)) << std::hex << seen.result;
        EXPECT_EQ(seen.name, c.name);
    }
    CoUninitialize();
}

TEST_F(Frame, EveryControlHasItsOwnAccessibleNameAndItsKindsRole)
{
    if (!Form1)
        Application->CreateForm(Form1);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    struct Case
    {
        const char *what;
        HWND window;
        // The form is asked for its window object, which has the window role; the controls are
        // asked for their client object, which has the role of their kind.
        LONG object;
        std::wstring name;
        long role;
    };
    // The output box follows the second label, after which the system would name it "Y =".
    const Case cases[] = {
        { "Form1", Form1->Handle(), OBJID_WINDOW, L"\x0424\x0443\x043d\x043a\x0446\x0438\x044f",
          ROLE_SYSTEM_WINDOW },
        { "Image1", Form1->Image1, OBJID_CLIENT, L"\x221a(F\x00b2 + F)", ROLE_SYSTEM_GRAPHIC },
        { "Image2", Form1->Image2, OBJID_CLIENT, L"F = x * y", ROLE_SYSTEM_GRAPHIC },
        { "Label1", Form1->Label1, OBJID_CLIENT, L"X =", ROLE_SYSTEM_STATICTEXT },
        { "Edit1", Form1->Edit1, OBJID_CLIENT, L"X =", ROLE_SYSTEM_TEXT },
        { "Edit2", Form1->Edit2, OBJID_CLIENT, L"Y =", ROLE_SYSTEM_TEXT },
        { "Button1", Form1->Button1, OBJID_CLIENT,
          L"\x0412\x044b\x0447\x0438\x0441\x043b\x0438\x0442\x044c", ROLE_SYSTEM_PUSHBUTTON },
        { "Memo1", Form1->Memo1, OBJID_CLIENT,
          L"\x0420\x0435\x0437\x0443\x043b\x044c\x0442\x0430\x0442", ROLE_SYSTEM_TEXT },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const test::Accessible seen = test::ReadAccessible(c.window, c.object);
        ASSERT_TRUE(SUCCEEDED(seen.result)) << std::hex << seen.result;
        // A failure prints the length of the name that was read, not its text.
        EXPECT_TRUE(seen.name == c.name) << seen.name.size();
        EXPECT_EQ(seen.role, c.role);
    }
    // The output box's value is still its text.
    SetWindowTextW(Form1->Memo1, L"6.48074069840786");
    // The call hands over a reference that this test owns and gives back with Release below.
    IAccessible *memo = nullptr;
    ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(
            Form1->Memo1, OBJID_CLIENT, win32::kIidAccessible, reinterpret_cast<void **>(&memo))));
    VARIANT self{};
    self.vt = VT_I4;
    // CHILDID_SELF asks for the value of the control itself, not of a child element.
    self.lVal = CHILDID_SELF;
    BSTR value = nullptr;
    EXPECT_TRUE(SUCCEEDED(memo->get_accValue(self, &value)));
    // The null check comes first because a call can succeed without giving a string. The string is
    // the caller's to free, and SysFreeString accepts null.
    EXPECT_TRUE(value && std::wstring(value, SysStringLen(value)) == L"6.48074069840786");
    SysFreeString(value);
    memo->Release();
    SetWindowTextW(Form1->Memo1, L"");
    CoUninitialize();
}

// Tab or Shift+Tab as the message loop hands it to the dialog manager, with the Shift key's state
// set in this thread's keyboard state for the manager to read.
void PressTab(HWND window, bool shift)
{
    // The other keys keep their present state; only Shift is replaced. The high bit, 0x80, marks a
    // key as down.
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    // The message is addressed to the control that has the focus, since the dialog manager looks
    // for the next stop from there. It is handled directly and not queued, so the focus has moved
    // when the call returns.
    MSG message{ GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {} };
    IsDialogMessageW(window, &message);
    // Shift is released again, otherwise it would still count as down for whatever reads the
    // keyboard state next.
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

TEST_F(Frame, TabAndShiftTabGoRoundTheBoxesAndTheButtonInTheirOrder)
{
    if (!Form1)
        Application->CreateForm(Form1);
    ShowWindow(Form1->Handle(), SW_SHOWNORMAL);
    SetForegroundWindow(Form1->Handle());
    // Two characters give the selection check at the end a known range, 0 to 2.
    SetWindowTextW(Form1->Edit1, L"12");
    SetWindowTextW(Form1->Edit2, L"34");
    SetWindowTextW(Form1->Memo1, L"old");
    struct Step
    {
        const char *what;
        HWND from;
        bool shift;
        HWND to;
    };
    // Four steps forward and four back each make a full round, including the wrap between the
    // output box and the first input box.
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
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        SetFocus(step.from);
        // PressTab starts from the focused control, so a refused focus would test a different step
        // from the one named.
        ASSERT_EQ(GetFocus(), step.from);
        PressTab(Form1->Handle(), step.shift);
        EXPECT_EQ(GetFocus(), step.to);
    }
    // Tabbing into an input box selects its text; nothing was typed into the output box.
    SetFocus(Form1->Memo1);
    PressTab(Form1->Handle(), false);
    DWORD start = 0;
    DWORD end = 0;
    // The end is the position after the last selected character, so all of "12" selected reads as
    // 0 and 2.
    SendMessageW(Form1->Edit1, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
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
    struct Step
    {
        const char *what;
        // -1 means that the step uses SetWindowPos with the flags instead. It cannot be mistaken
        // for a show command, as those start at 0 with SW_HIDE.
        int command;
        UINT positionFlags;
    };
    // The order matters: each step starts from the state the one before it left, so "restored from
    // hidden" acts on a form that was hidden while maximized.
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
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.command >= 0)
            ShowWindow(form, step.command);
        else
            SetWindowPos(form, nullptr, 0, 0, 0, 0,
                         step.positionFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER
                                 | SWP_NOACTIVATE);
        // The results are reduced to true or false before they are compared, since a visible
        // window is only promised to give a nonzero value.
        EXPECT_EQ(IsWindowVisible(Application->Handle()) != FALSE, IsWindowVisible(form) != FALSE);
    }
    // Restoring before hiding leaves the form at its normal size, not maximized, for the tests
    // that follow.
    ShowWindow(form, SW_RESTORE);
    ShowWindow(form, SW_HIDE);
}

} // namespace
