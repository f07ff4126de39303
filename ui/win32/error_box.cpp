#include "ui/win32/error_box.h"

#include "resources/win32/resource.h"
#include "ui/frame/frame_rules.h"
#include "ui/win32/handles.h"
#include "ui/win32/startup_guard.h"
#include "ui/win32/text.h"
#include "ui/win32/text_view.h"
#include "ui/win32/window.h"
#include "ui/win32/window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace win32 {
namespace {

// Returns whether a character sends the message to the box of our own: control characters and the
// explicit bidirectional controls, whose effect on the line is left to that box. Its view draws
// them as the font does, and draws the message left to right whatever controls its quote holds.
bool NeedsOwnBox(wchar_t c)
{
    return c < L' ' || c == 0x7F || IsBidiControl(c);
}

// The flags with which the box lays out its text.
constexpr UINT kMessageLayout = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

// What the box is opened with, handed to its WM_INITDIALOG.
struct ErrorBoxArguments
{
    std::wstring *text;
    const std::wstring *caption;
    UINT flags;
};

// The box as the system's message box puts it on the clipboard on Ctrl+C: the caption, the text
// and the button, each after a rule of dashes, and a last rule.
std::wstring BoxAsText(HWND box)
{
    const std::u16string copied = frame::CopiedBoxText(
            AsU16(WindowText(box)), AsU16(WindowText(GetDlgItem(box, IDC_ERRORBOX_TEXT))),
            { std::u16string(AsU16(WindowText(GetDlgItem(box, IDOK)))) }, u"\r\n");
    return std::wstring(AsWide(copied));
}

// The OK button's rule: Ctrl+C (or Ctrl+Insert) copies the whole box, as in the system's box.
LRESULT CALLBACK OkButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR)
{
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(button, &OkButtonProc, 0);
    } else if (message == WM_KEYDOWN && (wParam == 'C' || wParam == VK_INSERT)
               && GetKeyState(VK_CONTROL) < 0) {
        return Guarded([&] {
            const HWND box = GetParent(button);
            PutOnClipboard(box, BoxAsText(box));
            return LRESULT(0);
        });
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

INT_PTR OnInitDialog(HWND box, const ErrorBoxArguments &arguments)
{
    SetWindowTextW(box, arguments.caption->c_str());
    // The text moves into the view, which keeps it.
    SetTextViewText(GetDlgItem(box, IDC_ERRORBOX_TEXT), std::move(*arguments.text));
    SendDlgItemMessageW(box, IDC_ERRORBOX_ICON, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_HAND)), 0);
    MessageBeep(arguments.flags & MB_ICONMASK);
    SetWindowSubclass(GetDlgItem(box, IDOK), &OkButtonProc, 0, 0);
    SetFocus(GetDlgItem(box, IDOK));
    return FALSE;
}

INT_PTR CALLBACK ErrorBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Guarded(
            [&]() -> LRESULT {
                switch (message) {
                case WM_INITDIALOG:
                    return OnInitDialog(box, *reinterpret_cast<const ErrorBoxArguments *>(lParam));
                case WM_COMMAND:
                    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                        EndDialog(box, IDOK);
                        return TRUE;
                    }
                    break;
                }
                return FALSE;
            },
            FALSE);
}

} // namespace

bool NeedsOwnErrorBox(const std::wstring &text, HWND owner)
{
    if (std::any_of(text.begin(), text.end(), NeedsOwnBox))
        return true;
    // The lines of the message font that the work area holds, times its columns: a character
    // of a visible glyph takes a column at least. Laying out a text longer than that would only
    // keep the program from answering meanwhile.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    int lineHeight = 1;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        if (const Font font{ CreateFontIndirectW(&metrics.lfMessageFont) }) {
            const WindowDC dc(nullptr);
            const Selection selected(dc.Get(), font.Get());
            TEXTMETRICW fontMetrics{};
            if (GetTextMetricsW(dc.Get(), &fontMetrics))
                lineHeight = std::max<int>(1, fontMetrics.tmHeight);
        }
    }
    const long long lines = (monitor.rcWork.bottom - monitor.rcWork.top) / lineHeight;
    return static_cast<long long>(text.size())
            > lines * (monitor.rcWork.right - monitor.rcWork.left);
}

namespace {

// How far the glyph of the character before `end` reaches past its advance on the right, in
// the font selected into `dc`: the negative C width of its ABC widths; for a surrogate pair, as
// far as the font's widest glyph is wider than the pair's advance.
int Overhang(HDC dc, const std::wstring &text, std::size_t end)
{
    if (end == 0)
        return 0;
    if (end >= 2 && IsLowSurrogate(text[end - 1]) && IsHighSurrogate(text[end - 2])) {
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SIZE pair{};
        GetTextExtentPoint32W(dc, text.data() + end - 2, 2, &pair);
        return std::max(0, int(metrics.tmMaxCharWidth) - int(pair.cx));
    }
    ABC abc{};
    return GetCharABCWidthsW(dc, text[end - 1], text[end - 1], &abc) ? std::max(0, -abc.abcC) : 0;
}

// The text height of a text laid out as the box lays it out, at `width`, or -1 where it is
// wider than that (a word longer than a line, which the layout does not break).
int LaidOutHeight(HDC dc, const std::wstring &text, int width)
{
    RECT bounds{ 0, 0, width, 0 };
    if (!DrawTextW(dc, text.c_str(), int(text.size()), &bounds, DT_CALCRECT | kMessageLayout))
        return -1;
    return bounds.right - bounds.left <= width ? int(bounds.bottom - bounds.top) : -1;
}

int Extent(HDC dc, const std::wstring &text, std::size_t start, std::size_t end)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data() + start, int(end - start), &size);
    return size.cx;
}

// The lines of a text without control characters as the box breaks it at `width` (its layout
// of words, DrawTextW's, is the judge): each as many whole words (runs without a blank) as that
// layout puts on one line, the blanks after its last word belonging to no line; a word wider than
// the line stands alone on it. Each line is its start and end.
std::vector<std::pair<std::size_t, std::size_t>> Lines(HDC dc, const std::wstring &text, int width)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const auto oneLine = [&](std::size_t start, std::size_t end) {
        RECT bounds{ 0, 0, width, 0 };
        DrawTextW(dc, text.data() + start, int(end - start), &bounds, DT_CALCRECT | kMessageLayout);
        return bounds.bottom - bounds.top <= metrics.tmHeight;
    };
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    const std::size_t size = text.size();
    std::size_t start = 0;
    while (start < size) {
        // The word ends after `start` up to the first one that takes the line past its width.
        std::vector<std::size_t> ends;
        std::size_t end = text.find(L' ', start);
        ends.push_back(end == std::wstring::npos ? size : end);
        while (ends.back() < size && Extent(dc, text, start, ends.back()) <= width) {
            const std::size_t next = text.find_first_not_of(L' ', ends.back());
            if (next == std::wstring::npos)
                break;
            end = text.find(L' ', next);
            ends.push_back(end == std::wstring::npos ? size : end);
        }
        // The last of them that the layout keeps on one line, with the blank after it, which the
        // layout counts in the line's width.
        while (ends.size() > 1 && !oneLine(start, std::min(size, ends.back() + 1)))
            ends.pop_back();
        lines.emplace_back(start, ends.back());
        const std::size_t next = text.find_first_not_of(L' ', ends.back());
        if (next == std::wstring::npos)
            break;
        start = next;
    }
    return lines;
}

// The first and last columns with ink in a picture of `width` x `height` pixels, drawn on white
// by `draw` into a memory DC; {-1, -1} where nothing is drawn.
template <typename Draw>
std::pair<int, int> InkColumns(HDC reference, int width, int height, Draw draw)
{
    std::pair<int, int> ink{ -1, -1 };
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    const Bitmap picture(CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const HDC dc = CreateCompatibleDC(reference);
    if (!picture || !bits || !dc) {
        if (dc)
            DeleteDC(dc);
        return ink;
    }
    const HGDIOBJ old = SelectObject(dc, picture.Get());
    RECT all{ 0, 0, width, height };
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(dc);
    GdiFlush();
    const auto *pixels = static_cast<const DWORD *>(bits);
    const DWORD background = pixels[0] & 0xFFFFFFu;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if ((pixels[y * width + x] & 0xFFFFFFu) != background) {
                if (ink.first < 0)
                    ink.first = x;
                ink.second = x;
                break;
            }
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return ink;
}

// Whether the text control draws its text uncut on the right: it paints itself into a picture
// of its size, and the text drawn unclipped in its font at its width, placed where the control
// places it, must end inside the control. This is what the control does, not what its layout
// says: a control may place or draw its text a pixel further than the layout's width.
bool DrawsTextUncut(HWND control, const std::wstring &text, HFONT font, const RECT &client)
{
    const WindowDC screen(control);
    const auto drawn = InkColumns(screen.Get(), client.right, client.bottom, [&](HDC dc) {
        SendMessageW(control, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT | PRF_ERASEBKGND);
    });
    const int margin = std::max<int>(16, client.right / 4);
    const auto whole = InkColumns(screen.Get(), client.right + margin, client.bottom, [&](HDC dc) {
        const HGDIOBJ old =
                SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        RECT layout{ 0, 0, LONG(client.right), client.bottom };
        DrawTextW(dc, text.c_str(), int(text.size()), &layout, kMessageLayout | DT_NOCLIP);
        SelectObject(dc, old);
    });
    if (whole.first < 0)
        return true;
    if (drawn.first < 0)
        return false;
    return whole.second + (drawn.first - whole.first) < client.right;
}

} // namespace

bool SystemBoxShowsWholeText(HWND box)
{
    RECT outer{};
    if (!GetWindowRect(box, &outer))
        return false;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    const RECT &work = monitor.rcWork;
    if (outer.left < work.left || outer.top < work.top || outer.right > work.right
        || outer.bottom > work.bottom)
        return false;
    const HWND control = GetDlgItem(box, IDC_ERRORBOX_TEXT);
    RECT client{};
    if (!control || !GetClientRect(control, &client))
        return false;
    const std::wstring text = WindowText(control);
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    const WindowDC dc(control);
    const Selection selected(dc.Get(),
                             font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    // The text as the system lays it out at the control's width, no wider and no higher than it;
    // and each of its lines, broken where that layout breaks them (the same number of lines),
    // with room for its last glyph's reach past its advance.
    const int height = LaidOutHeight(dc.Get(), text, client.right);
    if (height < 0 || height > client.bottom)
        return false;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    const auto lines = Lines(dc.Get(), text, client.right);
    if (text.empty())
        return true;
    if (metrics.tmHeight <= 0 || (long long)lines.size() * metrics.tmHeight != height)
        return false;
    return std::all_of(lines.begin(), lines.end(),
                       [&](const auto &line) {
                           return Extent(dc.Get(), text, line.first, line.second)
                                   + Overhang(dc.Get(), text, line.second)
                                   <= client.right;
                       })
            && DrawsTextUncut(control, text, font, client);
}

namespace {

// What MessageBoxW returns when the hook below ended its box unseen: no button has this
// identifier (the largest, IDTIMEOUT, is 32000).
constexpr int kSystemBoxRefused = 0x7FFF;

// The hook that measures the system box on this thread once its dialog procedure has laid it out
// (the end of its WM_INITDIALOG) and ends it before it is shown where it would not show its whole
// text. Set only around the MessageBoxW call, which makes one dialog.
thread_local bool t_boxMeasured = false;

bool IsDialogBox(HWND window)
{
    wchar_t name[8]{};
    return GetClassNameW(window, name, 8) == 6 && std::wstring_view(name) == L"#32770";
}

// Keeps a box that ends unseen hidden: the dialog manager may still show it once its
// WM_INITDIALOG has returned, before its modal loop sees that it has ended.
LRESULT CALLBACK StayHidden(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR)
{
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(box, &StayHidden, 0);
    else if (message == WM_WINDOWPOSCHANGING)
        reinterpret_cast<WINDOWPOS *>(lParam)->flags &= ~UINT(SWP_SHOWWINDOW);
    else if (message == WM_SHOWWINDOW && wParam)
        return 0;
    return DefSubclassProc(box, message, wParam, lParam);
}

LRESULT CALLBACK MeasureSystemBox(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && !t_boxMeasured) {
        const auto *returned = reinterpret_cast<const CWPRETSTRUCT *>(lParam);
        if (returned->message == WM_INITDIALOG && IsDialogBox(returned->hwnd)) {
            t_boxMeasured = true;
            if (!SystemBoxShowsWholeText(returned->hwnd)) {
                SetWindowSubclass(returned->hwnd, &StayHidden, 0, 0);
                EndDialog(returned->hwnd, kSystemBoxRefused);
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Shows the system message box where it shows the whole text; returns its button, or
// kSystemBoxRefused when it ended unseen.
int SystemBoxIfWhole(HWND owner, const std::wstring &text, const std::wstring &caption, UINT flags)
{
    const HHOOK hook =
            SetWindowsHookExW(WH_CALLWNDPROCRET, &MeasureSystemBox, nullptr, GetCurrentThreadId());
    if (!hook)
        return kSystemBoxRefused;
    t_boxMeasured = false;
    const int result = MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
    UnhookWindowsHookEx(hook);
    return result;
}

} // namespace

int ShowErrorBox(HWND owner, std::wstring text, const std::wstring &caption, UINT flags)
{
    if (!NeedsOwnErrorBox(text, owner)) {
        const int result = SystemBoxIfWhole(owner, text, caption, flags);
        if (result != kSystemBoxRefused)
            return result;
    }
    RegisterTextView(GetModuleHandleW(nullptr));
    ErrorBoxArguments arguments{ &text, &caption, flags };
    const INT_PTR result =
            DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ERRORBOX), owner,
                            &ErrorBoxProc, reinterpret_cast<LPARAM>(&arguments));
    if (result <= 0)
        // The box of our own could not be made (before its text moved into it): the system box
        // shows what it can.
        return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
    return static_cast<int>(result);
}

} // namespace win32
