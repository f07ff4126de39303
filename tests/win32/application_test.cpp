#include "ui/win32/application.h"

#include "ui/win32/Unit1.h"

#include "calc/errors.h"
#include "calc/formula.h"
#include "ui/win32/text.h"
#include "ui/win32/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(ApplicationTitle, FromTheExecutablePath)
{
    struct Case {
        std::wstring path;
        std::wstring title;
    };
    const Case cases[] = {
        { L"C:\\Tools\\CALC.EXE", L"Calc" },
        { L"C:\\Tools\\calc.exe", L"calc" },
        { L"D:\\My.Apps\\Calc.Exe", L"Calc" },
        { L"D:\\Apps\\MY.CALC.EXE", L"My" },
        { L"D:\\Apps\\CALC", L"Calc" },
        { L"C:\\formula.exe", L"formula" },
        { L"FORMULA.EXE", L"Formula" },
        // Cyrillic, lower-cased by the system's rules: КАЛЬКУЛЯТОР -> Калькулятор.
        { L"C:\\\x041F\x0420\x041E\x0413\\\x041A\x0410\x041B\x042C\x041A\x0423\x041B\x042F\x0422"
          L"\x041E\x0420.EXE",
            L"\x041A\x0430\x043B\x044C\x043A\x0443\x043B\x044F\x0442\x043E\x0440" },
        // The first character keeps its case, lower or upper.
        { L"C:\\\x00C9TUDE.EXE", L"\x00C9tude" },
        { L"C:\\aBC.EXE", L"abc" },
        { L"C:\\Tools\\.hidden", L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "path length " << c.path.size());
        EXPECT_EQ(ApplicationTitle(c.path), c.title);
    }
}

TEST(ApplicationTitle, AVeryLongNameIsCutTo255Characters)
{
    const std::wstring name = L"A" + std::wstring(299, L'B');
    const std::wstring title = ApplicationTitle(L"C:\\" + name + L".EXE");
    EXPECT_EQ(title, L"A" + std::wstring(254, L'b'));
    // A path as GetModuleFileNameW fills the 256-character buffer: no extension left.
    const std::wstring cut = (L"C:\\Dir\\" + name).substr(0, 255);
    EXPECT_EQ(ApplicationTitle(cut), L"A" + std::wstring(cut.size() - 8, L'b'));
}

TEST(WithFullStop, AppendedAfterCodesAbove46Only)
{
    struct Case {
        std::wstring message;
        std::wstring shown;
    };
    const Case cases[] = {
        { L"'abc' is not a valid integer value", L"'abc' is not a valid integer value." },
        { L"Done.", L"Done." },
        { L"Stop!", L"Stop!" },
        { L"Value (x)", L"Value (x)" },
        { L"50%", L"50%" },
        { L"Value 7", L"Value 7." },
        { L"Ready?", L"Ready?." },
        { L"", L"" },
        { L"a/", L"a/." },
        { L"a-", L"a-" },
        { L"'\x05E9'", L"'\x05E9'" },
        { L"\x05E9", L"\x05E9." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.message.size());
        EXPECT_EQ(WithFullStop(c.message), c.shown);
    }
}

// The application object with its window, as the program creates it.
class Frame : public testing::Test {
protected:
    static void SetUpTestSuite() { s_application = new TApplication(GetModuleHandleW(nullptr), SW_SHOWNORMAL); }
    static void TearDownTestSuite()
    {
        delete s_application;
        s_application = nullptr;
    }
    static TApplication* s_application;
};
TApplication* Frame::s_application = nullptr;

TEST_F(Frame, TheApplicationWindowIsOfOurClassWithTheTitleAsItsText)
{
    wchar_t className[32] {};
    GetClassNameW(Application->Handle(), className, 32);
    EXPECT_STREQ(className, L"TApplication");
    EXPECT_EQ(Application->Title(), L"win32_tests");
    RECT bounds {};
    GetWindowRect(Application->Handle(), &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 0);
    EXPECT_EQ(bounds.bottom - bounds.top, 0);
    HMENU menu = GetSystemMenu(Application->Handle(), FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND), UINT(-1));
    EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), UINT(-1));
}

// Returns a locale whose decimal symbol differs from the user default's.
LCID OtherLocale()
{
    wchar_t symbol[8] {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 8);
    return std::wstring(symbol) == L"," ? MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT)
                                        : MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
}

TEST_F(Frame, ASettingsNoticeMakesTheUserDefaultTheThreadLocaleAndReadsTheSeparatorAgain)
{
    for (const UINT notice : { UINT(WM_SETTINGCHANGE), RegisterWindowMessageW(L"TaskbarCreated") }) {
        SCOPED_TRACE(notice);
        ASSERT_TRUE(SetThreadLocale(OtherLocale()));
        calc::ReadDecimalSeparator();
        const std::string other = calc::DecimalSeparator();
        SendMessageW(Application->Handle(), notice, 0, reinterpret_cast<LPARAM>(L"intl"));
        EXPECT_EQ(GetThreadLocale(), GetUserDefaultLCID());
        EXPECT_NE(calc::DecimalSeparator(), other);
    }
}

// Reads the open error box from inside its own modal loop, then presses OK.
struct SeenBox {
    std::wstring caption;
    std::wstring text;
    HWND owner = nullptr;
    bool hasOk = false;
    bool ownerDisabled = false;
};
SeenBox g_seen;

BOOL CALLBACK FindErrorBox(HWND window, LPARAM found)
{
    wchar_t name[16] {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK ReadAndClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindErrorBox, reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    KillTimer(nullptr, timer);
    g_seen.caption = win32::WindowText(box);
    g_seen.text = win32::WindowText(GetDlgItem(box, 0xFFFF));
    g_seen.owner = GetWindow(box, GW_OWNER);
    g_seen.hasOk = GetDlgItem(box, IDOK) != nullptr;
    g_seen.ownerDisabled = !IsWindowEnabled(Application->Handle());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(Frame, TheErrorBoxIsOwnedByTheApplicationWindowAndShowsTheWholeText)
{
    std::wstring words;
    while (words.size() < 3000)
        words += L"long words ";
    const std::wstring texts[] = {
        L"'abc' is not a valid integer value.",
        L"'" + std::wstring(200, L'1') + L"' is not a valid integer value.",
        L"'" + words + L"' is not a valid integer value.",
        L"'\x05E9\x05DC\x05D5\x05DD \x0645\x0631\x062D\x0628\x0627' is not a valid integer value.",
        L"'" + std::wstring(1000000, L'x') + L"' is not a valid integer value.",
    };
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        g_seen = {};
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, &ReadAndClose);
        ASSERT_NE(timer, 0u);
        const int button = Application->MessageBox(text, Application->Title(), MB_OK | MB_ICONERROR);
        KillTimer(nullptr, timer);
        EXPECT_EQ(button, IDOK);
        EXPECT_EQ(g_seen.caption, Application->Title());
        EXPECT_EQ(g_seen.text.size(), text.size());
        EXPECT_TRUE(g_seen.text == text);
        EXPECT_EQ(g_seen.owner, Application->Handle());
        EXPECT_TRUE(g_seen.hasOk);
        EXPECT_TRUE(IsWindowEnabled(Application->Handle()));
    }
}

// The time from the error display's entry to the open box, and the box's text, for a message of
// ten million characters; the time is printed, not judged.
LARGE_INTEGER g_boxSeenAt {};

void CALLBACK NoteAndClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindErrorBox, reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    QueryPerformanceCounter(&g_boxSeenAt);
    KillTimer(nullptr, timer);
    g_seen.text = win32::WindowText(GetDlgItem(box, 0xFFFF));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(Frame, ATenMillionCharacterMessageReachesTheBoxWhole)
{
    const std::string quoted(10'000'000, '7');
    const std::string message = "'" + quoted + "x' is not a valid integer value";
    LARGE_INTEGER frequency {};
    QueryPerformanceFrequency(&frequency);
    for (int run = 0; run < 3; ++run) {
        g_seen = {};
        g_boxSeenAt = {};
        const UINT_PTR timer = SetTimer(nullptr, 0, 1, &NoteAndClose);
        ASSERT_NE(timer, 0u);
        LARGE_INTEGER start {};
        QueryPerformanceCounter(&start);
        Application->HandleException(std::make_exception_ptr(calc::EConvertError(message)));
        KillTimer(nullptr, timer);
        ASSERT_NE(g_boxSeenAt.QuadPart, 0);
        std::printf("10 M characters: the box was open after %.0f ms\n",
            double(g_boxSeenAt.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart));
        ASSERT_EQ(g_seen.text.size(), message.size() + 1);
        EXPECT_EQ(g_seen.text.back(), L'.');
        EXPECT_TRUE(g_seen.text.compare(0, message.size(), win32::Utf16FromUtf8(message)) == 0);
    }
}

// A window whose procedure fails on one message, as a start-up failure inside the system's
// call would.
class FailingWindow : public win32::Window {
public:
    explicit FailingWindow(UINT failOn)
        : m_failOn(failOn)
    {
        RegisterClass(GetModuleHandleW(nullptr), L"FormulaFailingWindow", nullptr, nullptr);
        Create(0, L"FormulaFailingWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
            GetModuleHandleW(nullptr));
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == m_failOn)
            throw calc::EConvertError("failed on " + std::to_string(message));
        return Default(message, wParam, lParam);
    }

private:
    UINT m_failOn;
};

TEST(StartUp, AnErrorInAWindowProcedureDuringCreationIsRaisedByCreate)
{
    // Before the message loop runs, the guard keeps the error and the creation raises it, so
    // that the start-up's own handling (last-resort report, exit code 1) applies.
    for (const UINT message : { UINT(WM_NCCREATE), UINT(WM_CREATE), UINT(WM_SIZE) }) {
        SCOPED_TRACE(message);
        try {
            FailingWindow window(message);
            ADD_FAILURE() << "the creation did not fail";
        } catch (const calc::EConvertError& e) {
            EXPECT_EQ(e.Message(), "failed on " + std::to_string(message));
        }
        // The error was raised once and is forgotten.
        EXPECT_NO_THROW(win32::RethrowKeptError());
    }
    // Only the first error counts.
    win32::GuardError(std::make_exception_ptr(calc::EConvertError("first")));
    win32::GuardError(std::make_exception_ptr(calc::EConvertError("second")));
    try {
        win32::RethrowKeptError();
        ADD_FAILURE() << "nothing was kept";
    } catch (const calc::EConvertError& e) {
        EXPECT_EQ(e.Message(), "first");
    }
    EXPECT_NO_THROW(win32::RethrowKeptError());
    // A window whose procedure does not fail is made.
    EXPECT_NO_THROW(FailingWindow(WM_APP));
}

} // namespace

namespace {

bool DrawnAsDefault(HWND button)
{
    return (GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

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
    for (const Id& c : { Id { Form1->Edit1, 101 }, Id { Form1->Edit2, 102 }, Id { Form1->Button1, 103 },
             Id { Form1->Memo1, 104 }, Id { Form1->Label1, 105 }, Id { Form1->Label2, 106 },
             Id { Form1->Image1, 107 }, Id { Form1->Image2, 108 } })
        EXPECT_EQ(GetDlgCtrlID(c.control), c.id);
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
        ASSERT_EQ(GetFocus(), Form1->Button1);
        // A point in the middle of the text, as the box reports it.
        const LRESULT at = SendMessageW(Form1->Edit1, EM_POSFROMCHAR, 5, 0);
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
        SetFocus(Form1->Edit1);
        SendMessageW(Form1->Edit1, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
            reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(GetFocus(), Form1->Edit1);
        EXPECT_EQ(end - start, 10u);
    }
    SetWindowTextW(Form1->Edit1, L"");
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
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.command >= 0)
            ShowWindow(form, step.command);
        else
            SetWindowPos(form, nullptr, 0, 0, 0, 0,
                step.positionFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(IsWindowVisible(Application->Handle()) != FALSE, IsWindowVisible(form) != FALSE);
    }
    ShowWindow(form, SW_RESTORE);
    ShowWindow(form, SW_HIDE);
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
