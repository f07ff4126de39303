/*
 * Tests the error box that either hands a text to the system message box or shows it in a box of
 * its own with a text view. The first test asks the decision function directly; the others open a
 * real box. For those, `ShowAndLook` stores a callback in `g_look` and starts a thread timer,
 * whose ticks arrive inside the box's modal loop, find the box, run the callback on it and post
 * OK. The callback shares the thread with the box, so it reads its windows, pixels, focus and
 * clipboard output while `ShowErrorBox` is still waiting to return.
 */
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

// Appends whole units until the length is reached, so the result may overshoot: a 15-character
// unit and 2500 give 167 units, 2505 characters. Surrogate pairs in a unit are therefore never
// split. The unit must not be empty, or a nonzero length is never reached.
std::wstring Repeated(const std::wstring &unit, std::size_t length)
{
    std::wstring text;
    while (text.size() < length)
        text += unit;
    return text;
}

// Pins the decision at its exact borders: the length limit is computed from this machine's screen
// and message font, so the test holds at any resolution.
TEST(NeedsOwnErrorBox, ControlCharactersBidirectionalControlsAndTextsLargerThanTheScreen)
{
    MONITORINFO monitor{};
    // The size has to be set before the call, which uses it to tell which structure it was given
    // and fails without it.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    const win32::Font font(CreateFontIndirectW(&metrics.lfMessageFont));
    TEXTMETRICW fontMetrics{};
    {
        // Declared after the DC, the selection is destroyed first, so the DC is still there when
        // it ends.
        const win32::WindowDC dc(nullptr);
        const win32::Selection selected(dc.Get(), font.Get());
        ASSERT_TRUE(GetTextMetricsW(dc.Get(), &fontMetrics));
    }
    // Columns of the work area times its lines of the message font.
    const std::size_t room = std::size_t(monitor.rcWork.right - monitor.rcWork.left)
            * std::size_t((monitor.rcWork.bottom - monitor.rcWork.top) / fontMetrics.tmHeight);
    const std::wstring rest = L"' is not a valid integer value.";
    struct Case
    {
        const char *what;
        std::wstring text;
        bool ours;
    };
    // Some literals are split because a \x escape takes every hex digit after it, so an "ab"
    // following directly would become part of the number. The last case holds neighbours just
    // outside the refused ranges, such as 200D and 2010 around 200E to 200F, and so catches a
    // range that is one too wide.
    const Case cases[] = {
        { "a short message", L"'abc" + rest, false },
        { "right-to-left letters", L"'\x05E9\x05DC\x05D5\x05DD" + rest, false },
        { "an empty text", L"", false },
        { "an ampersand, shown as itself", L"'a&b" + rest, false },
        { "as many characters as the work area has room for", std::wstring(room, L'7'), false },
        { "one more", std::wstring(room + 1, L'7'), true },
        { "a megabyte", std::wstring(1 << 20, L'7'), true },
        { "a tab", L"'a\tb'" + rest, true },
        { "a line break", L"'a\r\nb'" + rest, true },
        { "a right-to-left override",
          L"'\x202E"
          L"ab'" + rest,
          true },
        { "an isolate",
          L"'\x2067"
          L"ab'" + rest,
          true },
        { "a left-to-right mark",
          L"'\x200E"
          L"ab'" + rest,
          true },
        { "a right-to-left mark",
          L"'\x200F"
          L"ab'" + rest,
          true },
        { "an Arabic letter mark",
          L"'\x061C"
          L"ab'" + rest,
          true },
        { "a pop of an isolate", L"'ab\x2069'" + rest, true },
        { "DEL",
          L"'a\x7F"
          L"b'" + rest,
          true },
        { "the characters beside DEL and the marks",
          L"'~\x061B\x061D\x200D\x2010\x202F\x2065'" + rest, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(win32::NeedsOwnErrorBox(c.text, nullptr), c.ours);
    }
}

// Runs `look` on the open error box from inside its modal loop, then presses OK.
std::function<void(HWND)> g_look;

// Expects a pointer to an HWND in `found` and leaves it untouched when nothing matches, so the
// caller must start it at null. #32770 is the class of system dialogs; the box of our own has to
// use it too to be found here. A box that is created but not yet visible is passed over.
BOOL CALLBACK FindBox(HWND window, LPARAM found)
{
    wchar_t name[16]{};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND *>(found) = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

// A tick may come before the box is visible; it then returns with the timer still running, and the
// next tick tries again.
void CALLBACK LookAndClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    // Stopped before looking, so that a further tick cannot run the callback a second time on the
    // same box.
    KillTimer(nullptr, timer);
    // Paints what is pending now, so the callback finds the box drawn.
    UpdateWindow(box);
    g_look(box);
    // Posted, not sent: the box closes once this callback has returned to the modal loop. A failed
    // ASSERT in the callback leaves only the callback, so the box is still closed.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// Returns after the box has closed, so the callback may capture the caller's locals by reference.
void ShowAndLook(const std::wstring &text, std::function<void(HWND)> look)
{
    g_look = std::move(look);
    // Without a window the id passed in is ignored and a new one is returned, which is the one to
    // kill. The ticks are dispatched by whatever message loop runs on this thread, here the box's
    // own.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &LookAndClose);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(win32::ShowErrorBox(nullptr, text, L"formula", MB_OK | MB_ICONERROR), IDOK);
    // Covers a box that ended without being found, when the timer would otherwise run on into the
    // next test.
    KillTimer(nullptr, timer);
}

// Tells the two boxes apart by the class of their text control.
bool IsTextView(HWND window)
{
    wchar_t name[32]{};
    GetClassNameW(window, name, 32);
    return std::wstring(name) == win32::kTextViewClass;
}

using test::Ink;
using test::InkOf;

// The lowest row and the rightmost column with ink of a text drawn as a static control of the
// given client width draws it, in its font, but on a canvas large enough that nothing is cut.
POINT UnclippedInk(HFONT font, const std::wstring &text, int width, int height)
{
    // The extra height lets lines below the control's bottom edge still be drawn, and so be
    // noticed.
    const int canvasWidth = width + 64;
    const int canvasHeight = height + 256;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = canvasWidth;
    // A negative height puts row 0 at the top, so a pixel is found at y * canvasWidth + x; rows of
    // 32-bit pixels have no padding.
    info.bmiHeader.biHeight = -canvasHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    const win32::WindowDC screen(nullptr);
    const win32::Bitmap canvas(
            CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Stays at -1, -1 when the bitmap cannot be made or nothing is drawn, which callers must check
    // for, since -1 would pass as inside the control.
    POINT ink{ -1, -1 };
    if (!canvas || !bits)
        return ink;
    const HDC dc = CreateCompatibleDC(screen.Get());
    const HGDIOBJ oldBitmap = SelectObject(dc, canvas.Get());
    const HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{ 0, 0, canvasWidth, canvasHeight };
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    // Wraps at the control's own width, so the lines break where they do in the control, but has
    // the whole canvas to run down.
    RECT layout{ 0, 0, width, canvasHeight };
    DrawTextW(dc, text.c_str(), int(text.size()), &layout,
              DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    // GDI may still hold the drawing in its batch; it must be finished before the pixels are read
    // directly from memory.
    GdiFlush();
    const auto *pixels = static_cast<const DWORD *>(bits);
    for (int y = 0; y < canvasHeight; ++y) {
        for (int x = 0; x < canvasWidth; ++x) {
            // The top byte of a pixel carries no colour and is masked off. Anything not pure white
            // counts, including the pale edges of smoothed letters.
            if ((pixels[y * canvasWidth + x] & 0xFFFFFFu) != 0xFFFFFFu) {
                ink.x = std::max<LONG>(ink.x, x);
                // Rows are visited from the top down, so the last one written is the lowest;
                // columns start over in each row and need the maximum.
                ink.y = y;
            }
        }
    }
    // The old objects go back first, because a bitmap cannot be deleted while selected into a DC,
    // and `canvas` is destroyed on return.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return ink;
}

// The texts of a person's tries, on whatever screen the test runs: a short message and short
// Cyrillic ones keep the system box where it shows them whole; a message of short words grows
// the box until it would leave the screen. Whichever box shows a text, it lies on the screen
// with its caption, and the system box only where its text control shows the whole text as it
// draws it (its ink, not its layout's advances).
TEST(ErrorBox, TheSystemBoxOnlyWhereItShowsTheWholeTextOnTheScreen)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    std::printf("work area %ld x %ld at %u dpi\n", long(work.right - work.left),
                long(work.bottom - work.top), GetDpiForSystem());
    const std::wstring rest = L"' is not a valid integer value.";
    // `Either` marks texts whose box depends on the screen, the DPI and the fonts; for them only
    // the checks on the box that did appear apply.
    enum class Box { System, Ours, Either };
    struct Case
    {
        const char *what;
        std::wstring text;
        Box box;
    };
    const Case cases[] = {
        { "a short message", L"'abc" + rest, Box::System },
        { "an ampersand", L"'a&b" + rest, Box::System },
        { "one Cyrillic letter", L"'\x0416" + rest, Box::Either },
        { "Cyrillic words",
          L"'\x041A\x0438\x0440\x0438\x043B\x043B\x0438\x0446\x0430 \x0416\x0436\x0429\x0449"
                  + rest,
          Box::Either },
        { "a Cyrillic greeting", L"'\x041F\x0440\x0438\x0432\x0435\x0442" + rest, Box::Either },
        { "300 letters in one word", L"'" + std::wstring(300, L'A') + rest, Box::Either },
        { "short words, 2,500 characters", L"'" + Repeated(L"ab cd ef gh W, ", 2500) + rest,
          Box::Either },
        { "short words, 3,000 characters", L"'" + Repeated(L"ab cd ef gh W, ", 3000) + rest,
          Box::Either },
        { "short words, 4,000 characters", L"'" + Repeated(L"ab cd ef gh W, ", 4000) + rest,
          Box::Either },
        { "short words, 4,400 characters", L"'" + Repeated(L"ab cd ef gh W, ", 4400) + rest,
          Box::Either },
        { "short words, 11,000 characters", L"'" + Repeated(L"ab cd ef gh W, ", 11000) + rest,
          Box::Ours },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set by the callback, so a box that never opened or was never found fails the case
        // instead of passing with no checks run.
        bool looked = false;
        ShowAndLook(c.text, [&](HWND box) {
            looked = true;
            // Both boxes are expected to give their text control the id 0xFFFF.
            const HWND text = GetDlgItem(box, 0xFFFF);
            ASSERT_NE(text, nullptr);
            const bool ours = IsTextView(text);
            RECT outer{};
            GetWindowRect(box, &outer);
            RECT client{};
            GetClientRect(text, &client);
            std::printf("%s: %s box %ld x %ld at %ld, %ld; text %ld x %ld\n", c.what,
                        ours ? "our" : "system", long(outer.right - outer.left),
                        long(outer.bottom - outer.top), long(outer.left), long(outer.top),
                        long(client.right), long(client.bottom));
            if (c.box != Box::Either) {
                EXPECT_EQ(ours, c.box == Box::Ours);
            }
            // The whole box, its caption with it, on the screen.
            EXPECT_GE(outer.left, work.left);
            EXPECT_GE(outer.top, work.top);
            EXPECT_LE(outer.right, work.right);
            EXPECT_LE(outer.bottom, work.bottom);
            if (ours) {
                // Compared inside EXPECT_TRUE, so a failure does not print two texts of thousands
                // of characters.
                EXPECT_TRUE(win32::WindowText(text) == c.text);
            } else {
                const HFONT font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
                const POINT ink = UnclippedInk(font, c.text, client.right, client.bottom);
                // Catches the -1 of a drawing that failed or came out blank, which the two checks
                // below would accept.
                EXPECT_GE(ink.x, 0);
                EXPECT_LT(ink.x, client.right) << "the text's ink is cut on the right";
                // Rows count from 0: in a control 100 pixels high the lowest ink may be in row 99.
                EXPECT_LT(ink.y, client.bottom) << "the text's lowest lines are cut";
            }
        });
        EXPECT_TRUE(looked);
    }
}

TEST(ErrorBox, EveryWrappedLineIsDrawnInsideTheView)
{
    const std::wstring rest = L"' is not a valid integer value.";
    // Covers a single word too long for a line, tabs among words, scripts that may come from
    // different fonts, and surrogate pairs. Each text must go to the box of our own, or the check
    // for a text view ends its look.
    const std::wstring texts[] = {
        L"'" + std::wstring(300, L'A') + rest,
        L"'" + std::wstring(300, L'W') + L"\t" + rest,
        L"'" + Repeated(L"long words\t", 3000) + rest,
        L"'\t" + Repeated(L"\x0416\x0436\x4E2D", 900) + rest,
        L"'\t" + Repeated(L"f\xD83D\xDE00", 300) + rest,
    };
    for (const std::wstring &text : texts) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        ShowAndLook(text, [&](HWND box) {
            const HWND view = GetDlgItem(box, 0xFFFF);
            ASSERT_TRUE(IsTextView(view));
            RECT client{};
            GetClientRect(view, &client);
            const HFONT font = reinterpret_cast<HFONT>(SendMessageW(view, WM_GETFONT, 0, 0));
            ASSERT_NE(font, nullptr);
            const std::vector<std::wstring> lines = win32::TextViewDrawnLines(view);
            ASSERT_GT(lines.size(), 1u);
            std::wstring joined;
            for (const std::wstring &line : lines)
                joined += line;
            // Joined without separators, the lines must give back the text exactly: wrapping may
            // not drop, repeat or add a character, not even a space or tab at a break.
            EXPECT_TRUE(joined == text);
            // What is drawn, from 2 pixels in, ends at least 2 pixels before the right edge, and
            // the wrapped lines fill most of the width.
            UpdateWindow(view);
            const Ink ink = InkOf(view);
            // In a view 400 pixels wide the last ink has to lie in columns 301 to 397.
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
        // Applies to the whole process and to windows created from then on, so it has to come
        // before the box is opened.
        ASSERT_TRUE(SetProcessDefaultLayout(layout));
        ShowAndLook(text, [&](HWND box) {
            EXPECT_EQ((GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0,
                      layout == LAYOUT_RTL);
            const HWND view = GetDlgItem(box, 0xFFFF);
            ASSERT_TRUE(IsTextView(view));
            // Children of a mirrored window inherit its mirroring unless that is prevented, so
            // this does not follow by itself under the right-to-left layout.
            EXPECT_EQ(GetWindowLongPtrW(view, GWL_EXSTYLE) & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING),
                      0);
            UpdateWindow(view);
            RECT client{};
            GetClientRect(view, &client);
            const Ink ink = InkOf(view);
            // The text begins at the view's left edge and ends well before its right one.
            EXPECT_GE(ink.first, 0);
            EXPECT_LE(ink.first, 6);
            EXPECT_LT(ink.last, client.right * 3 / 4);
        });
        // Put back so that the next tests do not open mirrored boxes.
        SetProcessDefaultLayout(0);
    }
}

TEST(ErrorBox, AScreenReaderGetsTheWholeMessageInEitherBox)
{
    // Succeeds also when COM was already initialized on this thread; each success needs its own
    // CoUninitialize, done at the end.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const std::wstring rest = L"' is not a valid integer value.";
    enum class Box { System, Ours, Either };
    struct Case
    {
        std::wstring text;
        Box box;
    };
    // The wrapped text is 82 units of 11 characters, 902, plus the opening quote and the 31
    // characters of `rest`: 934, below the 1023 limit.
    const Case cases[] = {
        { L"'abc" + rest, Box::System },
        // Wine's accessibility library names a static control by at most 1023 characters of its
        // text, so the text stays below that here; wrapped over lines, it takes the system box
        // only where that box draws every line uncut.
        { L"'" + Repeated(L"long words ", 900) + rest, Box::Either },
        { L"'" + std::wstring(300, L'A') + rest, Box::Ours },
        { L"'a\tb" + rest, Box::Ours },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.text.size());
        ShowAndLook(c.text, [&](HWND box) {
            const HWND text = GetDlgItem(box, 0xFFFF);
            ASSERT_NE(text, nullptr);
            if (c.box != Box::Either) {
                EXPECT_EQ(IsTextView(text), c.box == Box::Ours);
            }
            const test::Accessible seen = test::ReadAccessible(text);
            ASSERT_TRUE(SUCCEEDED(seen.result)) << std::hex << seen.result;
            // Prints the length of the name received, which shows whether it was cut short.
            EXPECT_TRUE(seen.name == c.text) << seen.name.size();
        });
    }
    CoUninitialize();
}

// Returns an explanatory text when the clipboard cannot be opened, so a comparison fails with the
// reason in its output, and an empty string when it holds no Unicode text.
std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return L"(cannot open the clipboard)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *units = static_cast<const wchar_t *>(GlobalLock(data))) {
            // Copies up to the terminating null while the memory is locked. The handle belongs to
            // the clipboard, so it is unlocked but not freed.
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
    // Reads the whole table first, so that only the modifier's entry changes. The high bit, 0x80,
    // means the key is down.
    BYTE keys[256]{};
    GetKeyboardState(keys);
    if (modifier)
        keys[modifier] = 0x80;
    SetKeyboardState(keys);
    MSG message{ GetFocus(), WM_KEYDOWN, key, 0, 0, {} };
    // When this returns true the key has been dealt with, and dispatching it again would press it
    // twice.
    if (!IsDialogMessageW(box, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (modifier)
        keys[modifier] = 0;
    // Releases the modifier, so the next press does not inherit a held Ctrl or Shift.
    SetKeyboardState(keys);
}

// The three texts reach the box of our own for different reasons: a long word, a tab, and sheer
// length, 20009 characters of repeated words.
TEST(ErrorBox, OursKeepsTabOnOkAndCopiesItselfAsTheSystemBoxDoes)
{
    const std::wstring rest = L"' is not a valid integer value.";
    const std::wstring rule = L"---------------------------\r\n";
    for (const std::wstring &text : { L"'" + std::wstring(300, L'A') + rest, L"'a\tb" + rest,
                                      L"'" + Repeated(L"long words ", 20000) + rest }) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        ShowAndLook(text, [&](HWND box) {
            ASSERT_TRUE(IsTextView(GetDlgItem(box, 0xFFFF)));
            const HWND ok = GetDlgItem(box, IDOK);
            ASSERT_EQ(GetFocus(), ok);
            for (const BYTE modifier : { BYTE(0), BYTE(VK_SHIFT) }) {
                // The focus has to come back to OK in both directions, so the text view must not
                // take a turn in the tab order.
                PressInBox(box, VK_TAB, modifier);
                EXPECT_EQ(GetFocus(), ok) << (modifier ? "Shift+Tab" : "Tab");
            }
            for (const WPARAM key : { WPARAM('C'), WPARAM(VK_INSERT) }) {
                // Overwritten before each key, so Ctrl+Insert cannot pass on what Ctrl+C left
                // behind.
                win32::PutOnClipboard(nullptr, L"held by another program");
                PressInBox(box, key, VK_CONTROL);
                // The expected layout is caption, text and button label between dashed rules, with
                // the full text however much of it the view shows at once.
                EXPECT_TRUE(ClipboardText()
                            == rule + L"formula\r\n" + rule + text + L"\r\n" + rule + L"OK   \r\n"
                                    + rule)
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
