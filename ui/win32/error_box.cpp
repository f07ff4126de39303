#include "ui/win32/error_box.h"

#include "resources/win32/resource.h"
#include "ui/win32/handles.h"
#include "ui/win32/startup_guard.h"
#include "ui/win32/text.h"
#include "ui/win32/text_view.h"
#include "ui/win32/window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace win32 {
namespace {

// Returns whether a character sends the message to the box of our own: control characters and the
// explicit bidirectional controls, whose effect on the line is left to that box. Its view draws
// them as the font does, and draws the message left to right whatever controls its quote holds.
bool NeedsOwnBox(wchar_t c) { return c < L' ' || c == 0x7F || IsBidiControl(c); }

// The flags with which the box lays out its text.
constexpr UINT kMessageLayout = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

// What the box is opened with, handed to its WM_INITDIALOG.
struct ErrorBoxArguments {
    std::wstring* text;
    const std::wstring* caption;
    UINT flags;
};

// The box as the system's message box puts it on the clipboard on Ctrl+C: the caption, the text
// and the button, each after a rule of dashes, and a last rule.
std::wstring BoxAsText(HWND box)
{
    const std::wstring rule = L"---------------------------\r\n";
    return rule + WindowText(box) + L"\r\n" + rule + WindowText(GetDlgItem(box, IDC_ERRORBOX_TEXT))
        + L"\r\n" + rule + WindowText(GetDlgItem(box, IDOK)) + L"   \r\n" + rule;
}

// The OK button's rule: Ctrl+C (or Ctrl+Insert) copies the whole box, as in the system's box.
LRESULT CALLBACK OkButtonProc(
    HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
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

INT_PTR OnInitDialog(HWND box, const ErrorBoxArguments& arguments)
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
                return OnInitDialog(box, *reinterpret_cast<const ErrorBoxArguments*>(lParam));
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

SIZE LargestMessageBoxText(HWND owner)
{
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const int line = std::max(1, std::abs(int(metrics.lfMessageFont.lfHeight)));
    const int padding = GetSystemMetrics(SM_CXPADDEDBORDER);
    const int frameX = 2 * (GetSystemMetrics(SM_CXFIXEDFRAME) + padding);
    const int frameY = 2 * (GetSystemMetrics(SM_CYFIXEDFRAME) + padding);
    const int icon = GetSystemMetrics(SM_CXICON);
    // Beside the text: the frame, the icon, and a margin of half an icon before the icon, between
    // it and the text, and after the text. Above and below it: the caption, the frame, a margin of
    // two lines above and below, and the button row of two lines with its margin of one.
    const int width = (work.right - work.left) * 7 / 8 - frameX - icon - 3 * (icon / 2);
    const int height = (work.bottom - work.top) - GetSystemMetrics(SM_CYCAPTION) - frameY - 7 * line;
    return SIZE { std::max(1, width), std::max(1, height) };
}

bool FitsSystemMessageBox(const std::wstring& text, HWND owner)
{
    if (std::any_of(text.begin(), text.end(), NeedsOwnBox))
        return false;
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    const Font font(CreateFontIndirectW(&metrics.lfMessageFont));
    if (!font)
        return false;
    const SIZE room = LargestMessageBoxText(owner);
    const WindowDC dc(nullptr);
    const Selection selected(dc.Get(), font.Get());
    TEXTMETRICW fontMetrics {};
    GetTextMetricsW(dc.Get(), &fontMetrics);
    // A text with more characters than the room has pixels across, times its lines, fits only if
    // most of its characters have no width: it is not laid out at all.
    const long long lines = room.cy / std::max<LONG>(1, fontMetrics.tmHeight);
    if (static_cast<long long>(text.size()) > lines * room.cx)
        return false;
    RECT bounds { 0, 0, room.cx, 0 };
    if (!DrawTextW(dc.Get(), text.c_str(), int(text.size()), &bounds, DT_CALCRECT | kMessageLayout))
        return false;
    return bounds.right - bounds.left <= room.cx && bounds.bottom - bounds.top <= room.cy;
}

int ShowErrorBox(HWND owner, std::wstring text, const std::wstring& caption, UINT flags)
{
    if (FitsSystemMessageBox(text, owner))
        return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
    RegisterTextView(GetModuleHandleW(nullptr));
    ErrorBoxArguments arguments { &text, &caption, flags };
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr),
        MAKEINTRESOURCEW(IDD_ERRORBOX), owner, &ErrorBoxProc, reinterpret_cast<LPARAM>(&arguments));
    if (result <= 0)
        // The box of our own could not be made (before its text moved into it): the system box
        // shows what it can.
        return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
    return static_cast<int>(result);
}

} // namespace win32
