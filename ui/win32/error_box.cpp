#include "ui/win32/error_box.h"

#include "resources/win32/resource.h"
#include "ui/win32/text_view.h"
#include "ui/win32/window.h"

#include <utility>

namespace win32 {
namespace {

// Under wine 8 the system box shows one line whole, but cuts every wrapped line at its right edge
// and runs a long word off the screen; a text of this length stays on one line.
constexpr std::size_t kSystemBoxMaxLength = 48;

bool IsLayoutControl(wchar_t c)
{
    // Control characters, and the bidirectional marks, embeddings, overrides and isolates, whose
    // effect on the line is left to the box of our own.
    return c < L' ' || c == 0x7F || c == 0x061C || c == 0x200E || c == 0x200F
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

struct BoxText {
    std::wstring* text;
    const std::wstring* caption;
    UINT flags;
};

INT_PTR OnInitDialog(HWND box, const BoxText& box_text)
{
    SetWindowTextW(box, box_text.caption->c_str());
    // The text moves into the view, which keeps it.
    SetTextViewText(GetDlgItem(box, IDC_ERRORBOX_TEXT), std::move(*box_text.text));
    SendDlgItemMessageW(box, IDC_ERRORBOX_ICON, STM_SETICON,
        reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_HAND)), 0);
    MessageBeep(box_text.flags & MB_ICONMASK);
    SetFocus(GetDlgItem(box, IDOK));
    return FALSE;
}

INT_PTR CALLBACK ErrorBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Guarded(
        [&]() -> LRESULT {
            switch (message) {
            case WM_INITDIALOG:
                return OnInitDialog(box, *reinterpret_cast<const BoxText*>(lParam));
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

bool FitsSystemMessageBox(const std::wstring& text)
{
    if (text.size() > kSystemBoxMaxLength)
        return false;
    for (const wchar_t c : text) {
        if (IsLayoutControl(c))
            return false;
    }
    return true;
}

int ShowErrorBox(HWND owner, std::wstring text, const std::wstring& caption, UINT flags)
{
    if (FitsSystemMessageBox(text))
        return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
    RegisterTextView(GetModuleHandleW(nullptr));
    BoxText boxText { &text, &caption, flags };
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr),
        MAKEINTRESOURCEW(IDD_ERRORBOX), owner, &ErrorBoxProc, reinterpret_cast<LPARAM>(&boxText));
    if (result <= 0)
        // The box of our own could not be made (before its text moved into it): the system box
        // shows what it can.
        return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
    return static_cast<int>(result);
}

} // namespace win32
