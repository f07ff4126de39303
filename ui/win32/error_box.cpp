#include "ui/win32/error_box.h"

#include "resources/win32/resource.h"
#include "ui/win32/text_view.h"
#include "ui/win32/window.h"

namespace win32 {
namespace {

// Measured under wine 8 with the default dialog font: beyond these the system box cuts the text.
constexpr std::size_t kSystemBoxMaxLength = 1024;
constexpr std::size_t kSystemBoxMaxRun = 48;

struct BoxText {
    const std::wstring* text;
    const std::wstring* caption;
    UINT flags;
};

INT_PTR OnInitDialog(HWND box, const BoxText& box_text)
{
    SetWindowTextW(box, box_text.caption->c_str());
    const HWND text = GetDlgItem(box, IDC_ERRORBOX_TEXT);
    SetWindowTextW(text, box_text.text->c_str());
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
    std::size_t run = 0;
    for (const wchar_t c : text) {
        run = (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') ? 0 : run + 1;
        if (run > kSystemBoxMaxRun)
            return false;
    }
    return true;
}

int ShowErrorBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)
{
    if (FitsSystemMessageBox(text))
        return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
    RegisterTextView(GetModuleHandleW(nullptr));
    BoxText boxText { &text, &caption, flags };
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr),
        MAKEINTRESOURCEW(IDD_ERRORBOX), owner, &ErrorBoxProc, reinterpret_cast<LPARAM>(&boxText));
    return result > 0 ? static_cast<int>(result) : IDOK;
}

} // namespace win32
