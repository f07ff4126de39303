/*
 * Tests the application object from its pure text helpers up to the whole program. Titles, full
 * stops and the icon are checked directly, and the application window and its error boxes inside
 * this process. An open box blocks the test that opened it, so a timer started beforehand runs in
 * the box's own message loop, reads the box into globals and presses OK; the test compares them
 * after the call returns. The session end test instead starts the real program as a second process
 * and steers it by window messages.
 */
#include "ui/win32/application.h"

#include "calc/errors.h"
#include "calc/formula.h"
#include "tests/frame/frame_cases.h"
#include "tests/win32/application_fixture.h"
#include "ui/win32/text.h"
#include "ui/win32/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Copies code unit by code unit. Both types hold UTF-16 on Windows, so surrogate pairs come
// through unchanged.
std::wstring Wide(const std::u16string &text)
{
    return std::wstring(text.begin(), text.end());
}

TEST(ApplicationTitle, FromTheExecutablePath)
{
    for (const frame_cases::TitleCase &c : frame_cases::TitleCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win32::ApplicationTitle(L"C:\\Tools\\" + Wide(c.file)), Wide(c.title));
    }
    // The paths as the system gives them: a drive, folders with full stops and in Cyrillic, or
    // none.
    struct Case
    {
        std::wstring path;
        std::wstring title;
    };
    const Case cases[] = {
        { L"D:\\My.Apps\\Calc.Exe", L"Calc" },
        { L"C:\\formula.exe", L"formula" },
        { L"FORMULA.EXE", L"Formula" },
        // Cyrillic, lower-cased by the system's rules: КАЛЬКУЛЯТОР -> Калькулятор.
        { L"C:\\\x041F\x0420\x041E\x0413\\\x041A\x0410\x041B\x042C\x041A\x0423\x041B\x042F\x0422"
          L"\x041E\x0420.EXE",
          L"\x041A\x0430\x043B\x044C\x043A\x0443\x043B\x044F\x0442\x043E\x0440" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "path length " << c.path.size());
        EXPECT_EQ(win32::ApplicationTitle(c.path), c.title);
    }
}

TEST(ApplicationTitle, AVeryLongNameIsCutTo255Characters)
{
    // 300 characters in all: the title keeps the capital and 254 of the 299 others, and loses the
    // extension.
    const std::wstring name = L"A" + std::wstring(299, L'B');
    const std::wstring title = win32::ApplicationTitle(L"C:\\" + name + L".EXE");
    EXPECT_EQ(title, L"A" + std::wstring(254, L'b'));
    // A path as GetModuleFileNameW fills the 256-character buffer: no extension left.
    const std::wstring cut = (L"C:\\Dir\\" + name).substr(0, 255);
    // The folder part takes 7 of the 255 characters, leaving 248 for the name: the capital and 255
    // - 8 = 247 small letters.
    EXPECT_EQ(win32::ApplicationTitle(cut), L"A" + std::wstring(cut.size() - 8, L'b'));
}

TEST(WithFullStop, AppendedAfterCodesAbove46Only)
{
    for (const frame_cases::FullStopCase &c : frame_cases::FullStopCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win32::WithFullStop(Wide(c.message)), Wide(c.shown));
    }
}

// The images of the application icon as its resource directory lists them.
struct IconImage
{
    int size;
    int bits;
    int colours;
};

#pragma pack(push, 2)
// The fields add up to 14 bytes, which is how far apart the entries lie in the resource. Without
// the packing to 2 the structure would be padded to 16, and every entry after the first would be
// read from the wrong place.
struct GroupIconEntry
{
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(ApplicationIcon, The16ColourImageAndSharpImagesForTheOtherSizes)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(module, L"MAINICON", RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    // The memory belongs to the loaded module, so nothing is freed here.
    const auto *directory = static_cast<const WORD *>(LockResource(LoadResource(module, found)));
    ASSERT_NE(directory, nullptr);
    // The directory starts with three words, the last of which is the number of images; the
    // entries follow directly.
    const WORD count = directory[2];
    const auto *entries = reinterpret_cast<const GroupIconEntry *>(directory + 3);
    std::vector<std::tuple<int, int, int>> seen;
    // Width is a single byte, so the format stores 256 as 0.
    for (WORD i = 0; i < count; ++i)
        seen.emplace_back(entries[i].width ? entries[i].width : 256, entries[i].bits,
                          entries[i].colours);
    // The order is compared as well as the contents, so adding or moving an image in the icon
    // needs a change here. Images of 32 bits store 0 as their number of colours.
    const std::vector<std::tuple<int, int, int>> expected{
        { 32, 4, 16 }, { 16, 32, 0 }, { 24, 32, 0 }, { 48, 32, 0 }, { 256, 32, 0 },
    };
    EXPECT_EQ(seen, expected);
    // Each size loads as an icon of that size.
    for (const int size : { 16, 24, 32, 48, 256 }) {
        SCOPED_TRACE(size);
        // LoadImageW can stretch a neighbouring image to the size asked for, so this shows that
        // the size loads; that the image exists is shown by the list above. The icon is not shared
        // and has to be destroyed.
        const HICON icon =
                static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        // The mask is measured because every icon has one, while the colour bitmap can be null.
        // GetIconInfo makes copies of both, which the caller must delete.
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, size);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST_F(Frame, TheApplicationWindowIsOfOurClassWithTheTitleAsItsText)
{
    wchar_t className[32]{};
    GetClassNameW(Application->Handle(), className, 32);
    EXPECT_STREQ(className, L"TApplication");
    EXPECT_EQ(Application->Title(), L"win32_tests");
    RECT bounds{};
    // The window has no area, so it can count as visible without covering anything on the screen.
    GetWindowRect(Application->Handle(), &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 0);
    EXPECT_EQ(bounds.bottom - bounds.top, 0);
    HMENU menu = GetSystemMenu(Application->Handle(), FALSE);
    ASSERT_NE(menu, nullptr);
    // GetMenuState gives -1 for an item that is not in the menu. Close has to remain.
    EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(GetMenuState(menu, SC_MOVE, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND), UINT(-1));
    EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), UINT(-1));
}

// Returns a locale whose decimal symbol differs from the user default's.
LCID OtherLocale()
{
    wchar_t symbol[8]{};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 8);
    // A user default with a comma gives US English, with its full stop; any other symbol gives
    // German, with its comma. The two therefore differ whatever the user has set.
    return std::wstring(symbol) == L","
            ? MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT)
            : MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
}

TEST_F(Frame, ASettingsNoticeMakesTheUserDefaultTheThreadLocaleAndReadsTheSeparatorAgain)
{
    // The second message has no fixed number: the system assigns it at run time from its name, so
    // it must be registered to be known.
    for (const UINT notice :
         { UINT(WM_SETTINGCHANGE), RegisterWindowMessageW(L"TaskbarCreated") }) {
        SCOPED_TRACE(notice);
        // The thread first gets the wrong locale and the separator is read under it. Without this,
        // a notice that did nothing would pass too.
        ASSERT_TRUE(SetThreadLocale(OtherLocale()));
        calc::ReadDecimalSeparator();
        const std::string other = calc::DecimalSeparator();
        // The window belongs to this thread, so the notice has been handled completely when the
        // call returns.
        SendMessageW(Application->Handle(), notice, 0, reinterpret_cast<LPARAM>(L"intl"));
        EXPECT_EQ(GetThreadLocale(), GetUserDefaultLCID());
        EXPECT_NE(calc::DecimalSeparator(), other);
    }
}

// Reads the open error box from inside its own modal loop, then presses OK.
struct SeenBox
{
    std::wstring caption;
    std::wstring text;
    HWND owner = nullptr;
    bool hasOk = false;
    bool ownerDisabled = false;
};
// The timer callbacks have no parameter for the test's own data, so the result is left here. Each
// run clears it first, so that an earlier box cannot pass for the present one.
SeenBox g_seen;

BOOL CALLBACK FindErrorBox(HWND window, LPARAM found)
{
    wchar_t name[16]{};
    GetClassNameW(window, name, 16);
    // #32770 is the system's class for dialogs. The program's own box for long texts must be of
    // this class too, or it would not be found.
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND *>(found) = window;
        // FALSE ends the enumeration with the first match.
        return FALSE;
    }
    return TRUE;
}

// Runs from the message loop of the open box, since a timer without a window is dispatched by
// whatever loop this thread is in.
void CALLBACK ReadAndClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindErrorBox, reinterpret_cast<LPARAM>(&box));
    // The box is not open yet: the timer stays alive and the next tick tries again.
    if (!box)
        return;
    // Stopped before the box is read, so that a further tick cannot read or close it a second
    // time.
    KillTimer(nullptr, timer);
    g_seen.caption = win32::WindowText(box);
    // The text is looked up by the id 0xFFFF in the system's box and in the program's own, so both
    // must use it.
    g_seen.text = win32::WindowText(GetDlgItem(box, 0xFFFF));
    g_seen.owner = GetWindow(box, GW_OWNER);
    g_seen.hasOk = GetDlgItem(box, IDOK) != nullptr;
    g_seen.ownerDisabled = !IsWindowEnabled(Application->Handle());
    // Posted, so that the box closes only after this callback has returned to its loop.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(Frame, TheErrorBoxIsOwnedByTheApplicationWindowAndShowsTheWholeText)
{
    std::wstring words;
    while (words.size() < 3000)
        words += L"long words ";
    // A short text, a run without a place to break, more than 3000 characters of separate words,
    // right-to-left scripts and a million characters.
    const std::wstring texts[] = {
        L"'abc' is not a valid integer value.",
        L"'" + std::wstring(200, L'1') + L"' is not a valid integer value.",
        L"'" + words + L"' is not a valid integer value.",
        L"'\x05E9\x05DC\x05D5\x05DD \x0645\x0631\x062D\x0628\x0627' is not a valid integer value.",
        L"'" + std::wstring(1000000, L'x') + L"' is not a valid integer value.",
    };
    for (const std::wstring &text : texts) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        g_seen = {};
        // Without a window the system ignores the id 0 and returns one of its own, which is needed
        // to stop the timer. It must be started first, because the next call does not return until
        // the box is closed.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, &ReadAndClose);
        ASSERT_NE(timer, 0u);
        const int button =
                Application->MessageBox(text, Application->Title(), MB_OK | MB_ICONERROR);
        // Matters when the call came back without the callback having found a box; the timer would
        // otherwise go on into the next run.
        KillTimer(nullptr, timer);
        EXPECT_EQ(button, IDOK);
        EXPECT_EQ(g_seen.caption, Application->Title());
        // The lengths are compared as numbers and the texts only as true or false, so a failure
        // does not print a million characters.
        EXPECT_EQ(g_seen.text.size(), text.size());
        EXPECT_TRUE(g_seen.text == text);
        EXPECT_EQ(g_seen.owner, Application->Handle());
        EXPECT_TRUE(g_seen.hasOk);
        EXPECT_TRUE(IsWindowEnabled(Application->Handle()));
    }
}

TEST_F(Frame, TheErrorDisplayCaptionsItsBoxWithTheApplicationTitle)
{
    // A short message goes to the system's box, a long one to the program's own.
    const std::string messages[] = {
        "'abc' is not a valid integer value",
        "'" + std::string(300, '9') + "' is not a valid integer value",
    };
    for (const std::string &message : messages) {
        SCOPED_TRACE(testing::Message() << "length " << message.size());
        g_seen = {};
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, &ReadAndClose);
        ASSERT_NE(timer, 0u);
        Application->HandleException(std::make_exception_ptr(calc::EConvertError(message)));
        KillTimer(nullptr, timer);
        EXPECT_EQ(g_seen.caption, L"win32_tests");
        // The message ends in a letter, so the display adds a full stop.
        EXPECT_EQ(g_seen.text, win32::Utf16FromUtf8(message) + L".");
        EXPECT_EQ(g_seen.owner, Application->Handle());
    }
}

// The time from the error display's entry to the open box, and the box's text, for a message of
// ten million characters; the time is printed, not judged.
LARGE_INTEGER g_boxSeenAt{};

void CALLBACK NoteAndClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindErrorBox, reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    // The time is taken before the text is read, so copying ten million characters out of the box
    // does not count.
    QueryPerformanceCounter(&g_boxSeenAt);
    KillTimer(nullptr, timer);
    g_seen.text = win32::WindowText(GetDlgItem(box, 0xFFFF));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(Frame, ATenMillionCharacterMessageReachesTheBoxWhole)
{
    const std::string quoted(10'000'000, '7');
    const std::string message = "'" + quoted + "x' is not a valid integer value";
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    for (int run = 0; run < 3; ++run) {
        g_seen = {};
        g_boxSeenAt = {};
        // The system raises 1 ms to its own minimum of 10 ms, so the printed time can include the
        // wait for a tick.
        const UINT_PTR timer = SetTimer(nullptr, 0, 1, &NoteAndClose);
        ASSERT_NE(timer, 0u);
        LARGE_INTEGER start{};
        QueryPerformanceCounter(&start);
        Application->HandleException(std::make_exception_ptr(calc::EConvertError(message)));
        KillTimer(nullptr, timer);
        // Still zero if the callback never saw a box, in which case there is no time to print.
        ASSERT_NE(g_boxSeenAt.QuadPart, 0);
        std::printf("10 M characters: the box was open after %.0f ms\n",
                    double(g_boxSeenAt.QuadPart - start.QuadPart) * 1000.0
                            / double(frequency.QuadPart));
        // One more than the message, for the full stop. The message is plain ASCII, so its bytes
        // and the UTF-16 units are equal in number. This also ensures that the text is not empty
        // before its last character is read.
        ASSERT_EQ(g_seen.text.size(), message.size() + 1);
        EXPECT_EQ(g_seen.text.back(), L'.');
        EXPECT_TRUE(g_seen.text.compare(0, message.size(), win32::Utf16FromUtf8(message)) == 0);
    }
}

// The real program, started beside this one; its windows are found by its process.
class Program
{
public:
    Program()
    {
        wchar_t self[MAX_PATH]{};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring path(self);
        // Keeps the folder of this executable with its backslash and appends the program's path
        // relative to it. With no backslash, npos + 1 is 0 and the folder part is empty.
        path = path.substr(0, path.find_last_of(L'\\') + 1) + FORMULA_EXE_FROM_TESTS;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        m_started = CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &m_process);
        // Only the process handle is used later, so the thread's is closed at once.
        if (m_started)
            CloseHandle(m_process.hThread);
    }
    ~Program()
    {
        if (!m_started)
            return;
        // A wait of 0 only asks whether the process is still running. If a test stopped early, the
        // program is ended here so that it does not outlive the test.
        if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_process.hProcess, 99);
        CloseHandle(m_process.hProcess);
    }
    bool Started() const { return m_started; }

    // The visible main window, once it is there (up to 20 s).
    HWND MainWindow()
    {
        // 400 tries of 50 ms make up the 20 s. The window is remembered, so later calls return at
        // once; null means that it never appeared.
        for (int tries = 0; tries < 400 && !m_main; ++tries) {
            EnumWindows(&Program::Find, reinterpret_cast<LPARAM>(this));
            if (!m_main)
                Sleep(50);
        }
        return m_main;
    }
    // The exit code once the program has ended within 10 s, or -1.
    int ExitCode()
    {
        if (WaitForSingleObject(m_process.hProcess, 10000) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return int(code);
    }

private:
    // Static because EnumWindows takes a plain function; the object travels in the parameter.
    static BOOL CALLBACK Find(HWND window, LPARAM self)
    {
        auto *program = reinterpret_cast<Program *>(self);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        // The process also has the application window that owns the form, so visibility and
        // process are not enough and the caption decides.
        if (process == program->m_process.dwProcessId && IsWindowVisible(window)
            && win32::WindowText(window) == L"\x0424\x0443\x043d\x043a\x0446\x0438\x044f") {
            program->m_main = window;
            return FALSE;
        }
        return TRUE;
    }

    PROCESS_INFORMATION m_process{};
    bool m_started = false;
    HWND m_main = nullptr;
};

TEST(SessionEnd, TheProgramEndsWithExitCodeZero)
{
    for (const bool boxOpen : { false, true }) {
        SCOPED_TRACE(boxOpen ? "with the error box open" : "with no box open");
        Program program;
        ASSERT_TRUE(program.Started());
        const HWND main = program.MainWindow();
        ASSERT_NE(main, nullptr);
        // The session messages go to the owner, the application window, and not to the form.
        const HWND application = GetWindow(main, GW_OWNER);
        ASSERT_NE(application, nullptr);
        if (boxOpen) {
            // The system carries the text of WM_SETTEXT over to the other process, so a pointer
            // from this one can be given.
            SendMessageW(GetDlgItem(main, 101), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc"));
            // Posted because the click opens a modal box: a sent message would not return until
            // someone closed it.
            PostMessageW(GetDlgItem(main, 103), BM_CLICK, 0, 0);
            // The box is modal: it disables the main window while it is open.
            for (int tries = 0; tries < 200 && IsWindowEnabled(main); ++tries)
                Sleep(50);
            ASSERT_FALSE(IsWindowEnabled(main));
        }
        DWORD_PTR answer = 0;
        // The question comes before the end notice, the order in which Windows sends them. Each
        // send waits 5 s at most, so a program that does not respond cannot hold up the test.
        SendMessageTimeoutW(application, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                            5000, &answer);
        SendMessageTimeoutW(application, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                            5000, &answer);
        // A program that is still running after 10 s gives -1 and fails here as well.
        EXPECT_EQ(program.ExitCode(), 0);
    }
}

} // namespace
