#include "ui/win32/error_box.h"

#include "tests/win32/ink.h"
#include "tests/win32/read_accessible.h"
#include "ui/win32/handles.h"
#include "ui/win32/text_view.h"
#include "ui/win32/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The message font of the non-client metrics, which the system box lays its text out in.
win32::Font MessageFont()
{
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return win32::Font(CreateFontIndirectW(&metrics.lfMessageFont));
}

SIZE Extent(HFONT font, const std::wstring& text)
{
    const win32::WindowDC dc(nullptr);
    const win32::Selection selected(dc.Get(), font);
    SIZE size {};
    GetTextExtentPoint32W(dc.Get(), text.data(), int(text.size()), &size);
    return size;
}

std::wstring Repeated(const std::wstring& unit, std::size_t length)
{
    std::wstring text;
    while (text.size() < length)
        text += unit;
    return text;
}

TEST(FitsSystemMessageBox, TheSystemLayoutDecides)
{
    const SIZE room = win32::LargestMessageBoxText(nullptr);
    // The room is most of the screen's width and height.
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
    EXPECT_GT(room.cx, (monitor.rcWork.right - monitor.rcWork.left) / 2);
    EXPECT_GT(room.cy, (monitor.rcWork.bottom - monitor.rcWork.top) / 2);

    const win32::Font font = MessageFont();
    ASSERT_TRUE(font);
    // A word of digits just narrower than the room, and one just wider.
    const int digit = Extent(font.Get(), L"0000000000").cx / 10;
    ASSERT_GT(digit, 0);
    std::wstring narrow(std::size_t(room.cx / digit), L'0');
    while (Extent(font.Get(), narrow).cx > room.cx)
        narrow.pop_back();
    std::printf("message box text room %ld x %ld pixels; the longest word of digits that fits: %zu\n",
        long(room.cx), long(room.cy), narrow.size());
    std::wstring wide = narrow;
    while (Extent(font.Get(), wide).cx <= room.cx)
        wide += L'0';
    // Words that take the room's height a tenth of a time and twice: the longer text is higher
    // than the screen, with fewer characters than the room has pixels across times its lines.
    const int lineHeight = Extent(font.Get(), L"0").cy;
    const std::size_t perLine = std::size_t(room.cx / Extent(font.Get(), L"long ").cx) * 5;
    const std::size_t lines = std::size_t(room.cy / lineHeight);
    const std::wstring rest = L"' is not a valid integer value.";
    struct Case {
        const char* what;
        std::wstring text;
        bool fits;
    };
    const Case cases[] = {
        { "a short message", L"'abc' is not a valid integer value.", true },
        { "right-to-left letters", L"'\x05E9\x05DC\x05D5\x05DD' is not a valid integer value.", true },
        { "an empty text", L"", true },
        { "an ampersand, shown as itself", L"'a&b' is not a valid integer value.", true },
        { "a word just narrower than the room", narrow, true },
        { "a word just wider than the room", wide, false },
        { "300 letters in one word", L"'" + std::wstring(300, L'A') + rest, room.cx > Extent(font.Get(), L"'" + std::wstring(300, L'A') + L"'").cx },
        { "words over a tenth of the room's height", L"'" + Repeated(L"long words ", perLine * lines / 10) + rest, true },
        { "words over twice the room's height", L"'" + Repeated(L"long words ", perLine * lines * 2) + rest, false },
        { "ten million digits", L"'" + std::wstring(10'000'000, L'7') + rest, false },
        { "a tab", L"'a\tb'" + rest, false },
        { "a line break", L"'a\r\nb'" + rest, false },
        { "a right-to-left override", L"'\x202E" L"ab'" + rest, false },
        { "an isolate", L"'\x2067" L"ab'" + rest, false },
        { "a left-to-right mark", L"'\x200E" L"ab'" + rest, false },
        { "a right-to-left mark", L"'\x200F" L"ab'" + rest, false },
        { "an Arabic letter mark", L"'\x061C" L"ab'" + rest, false },
        { "a pop of an isolate", L"'ab\x2069'" + rest, false },
        { "DEL", L"'a\x7F" L"b'" + rest, false },
        { "the characters beside DEL and the marks", L"'~\x061B\x061D\x200D\x2010\x202F\x2065'" + rest, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(win32::FitsSystemMessageBox(c.text, nullptr), c.fits);
    }
}

// Runs `look` on the open error box from inside its modal loop, then presses OK.
std::function<void(HWND)> g_look;

BOOL CALLBACK FindBox(HWND window, LPARAM found)
{
    wchar_t name[16] {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK LookAndClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    KillTimer(nullptr, timer);
    UpdateWindow(box);
    g_look(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

void ShowAndLook(const std::wstring& text, std::function<void(HWND)> look)
{
    g_look = std::move(look);
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &LookAndClose);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(win32::ShowErrorBox(nullptr, text, L"formula", MB_OK | MB_ICONERROR), IDOK);
    KillTimer(nullptr, timer);
}

bool IsTextView(HWND window)
{
    wchar_t name[32] {};
    GetClassNameW(window, name, 32);
    return std::wstring(name) == win32::kTextViewClass;
}

using test::InkOf;
using test::Ink;

TEST(ErrorBox, EveryWrappedLineIsDrawnInsideTheView)
{
    const std::wstring rest = L"' is not a valid integer value.";
    const std::wstring texts[] = {
        L"'" + std::wstring(300, L'A') + rest,
        L"'" + std::wstring(300, L'W') + L"\t" + rest,
        L"'" + Repeated(L"long words\t", 3000) + rest,
        L"'\t" + Repeated(L"\x0416\x0436\x4E2D", 900) + rest,
        L"'\t" + Repeated(L"f\xD83D\xDE00", 300) + rest,
    };
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        ShowAndLook(text, [&](HWND box) {
            const HWND view = GetDlgItem(box, 0xFFFF);
            ASSERT_TRUE(IsTextView(view));
            RECT client {};
            GetClientRect(view, &client);
            const HFONT font = reinterpret_cast<HFONT>(SendMessageW(view, WM_GETFONT, 0, 0));
            ASSERT_NE(font, nullptr);
            const std::vector<std::wstring> lines = win32::TextViewDrawnLines(view);
            ASSERT_GT(lines.size(), 1u);
            std::wstring joined;
            for (const std::wstring& line : lines)
                joined += line;
            EXPECT_TRUE(joined == text);
            // What is drawn, from 2 pixels in, ends at least 2 pixels before the right edge, and
            // the wrapped lines fill most of the width.
            UpdateWindow(view);
            const Ink ink = InkOf(view);
            EXPECT_LT(ink.last, client.right - 2) << "client width " << client.right;
            EXPECT_GT(ink.last, client.right * 3 / 4);
        });
    }
}

TEST(ErrorBox, TheTextReadsLeftToRightAlsoUnderARightToLeftLayout)
{
    // A short text with a tab, which goes to the box of our own; the box itself follows the
    // process's layout, mirrored, while its text stays left to right.
    const std::wstring text = L"'a\tb' is not a valid integer value.";
    for (const DWORD layout : { DWORD(0), DWORD(LAYOUT_RTL) }) {
        SCOPED_TRACE(layout);
        ASSERT_TRUE(SetProcessDefaultLayout(layout));
        ShowAndLook(text, [&](HWND box) {
            EXPECT_EQ((GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, layout == LAYOUT_RTL);
            const HWND view = GetDlgItem(box, 0xFFFF);
            ASSERT_TRUE(IsTextView(view));
            EXPECT_EQ(GetWindowLongPtrW(view, GWL_EXSTYLE) & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING), 0);
            UpdateWindow(view);
            RECT client {};
            GetClientRect(view, &client);
            const Ink ink = InkOf(view);
            // The text begins at the view's left edge and ends well before its right one.
            EXPECT_GE(ink.first, 0);
            EXPECT_LE(ink.first, 6);
            EXPECT_LT(ink.last, client.right * 3 / 4);
        });
        SetProcessDefaultLayout(0);
    }
}

TEST(ErrorBox, AScreenReaderGetsTheWholeMessageInEitherBox)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const std::wstring rest = L"' is not a valid integer value.";
    struct Case {
        std::wstring text;
        bool ours;
    };
    const Case cases[] = {
        { L"'abc" + rest, false },
        // Wine's accessibility library names a static control by at most 1023 characters of its
        // text, so the system box's text stays below that here.
        { L"'" + Repeated(L"long words ", 900) + rest, false },
        { L"'" + std::wstring(300, L'A') + rest, true },
        { L"'a\tb" + rest, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.text.size());
        ShowAndLook(c.text, [&](HWND box) {
            const HWND text = GetDlgItem(box, 0xFFFF);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(IsTextView(text), c.ours);
            const test::Accessible seen = test::ReadAccessible(text);
            ASSERT_TRUE(SUCCEEDED(seen.result)) << std::hex << seen.result;
            EXPECT_TRUE(seen.name == c.text) << seen.name.size();
        });
    }
    CoUninitialize();
}

std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return L"(cannot open the clipboard)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = units;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A key as the message loop hands it to the dialog manager, with Ctrl or Shift held in this
// thread's keyboard state.
void PressInBox(HWND box, WPARAM key, BYTE modifier)
{
    BYTE keys[256] {};
    GetKeyboardState(keys);
    if (modifier)
        keys[modifier] = 0x80;
    SetKeyboardState(keys);
    MSG message { GetFocus(), WM_KEYDOWN, key, 0, 0, {} };
    if (!IsDialogMessageW(box, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (modifier)
        keys[modifier] = 0;
    SetKeyboardState(keys);
}

TEST(ErrorBox, OursKeepsTabOnOkAndCopiesItselfAsTheSystemBoxDoes)
{
    const std::wstring rest = L"' is not a valid integer value.";
    const std::wstring rule = L"---------------------------\r\n";
    for (const std::wstring& text : { L"'" + std::wstring(300, L'A') + rest, L"'a\tb" + rest,
             L"'" + Repeated(L"long words ", 20000) + rest }) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        ShowAndLook(text, [&](HWND box) {
            ASSERT_TRUE(IsTextView(GetDlgItem(box, 0xFFFF)));
            const HWND ok = GetDlgItem(box, IDOK);
            ASSERT_EQ(GetFocus(), ok);
            for (const BYTE modifier : { BYTE(0), BYTE(VK_SHIFT) }) {
                PressInBox(box, VK_TAB, modifier);
                EXPECT_EQ(GetFocus(), ok) << (modifier ? "Shift+Tab" : "Tab");
            }
            for (const WPARAM key : { WPARAM('C'), WPARAM(VK_INSERT) }) {
                win32::PutOnClipboard(nullptr, L"held by another program");
                PressInBox(box, key, VK_CONTROL);
                EXPECT_TRUE(ClipboardText()
                    == rule + L"formula\r\n" + rule + text + L"\r\n" + rule + L"OK   \r\n" + rule)
                    << (key == 'C' ? "Ctrl+C" : "Ctrl+Insert");
            }
            // C alone copies nothing.
            win32::PutOnClipboard(nullptr, L"held by another program");
            PressInBox(box, 'C', 0);
            EXPECT_EQ(ClipboardText(), L"held by another program");
        });
    }
}

} // namespace
