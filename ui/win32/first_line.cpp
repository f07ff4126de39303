#include "ui/win32/first_line.h"

namespace win32 {

void ReplaceFirstLine(HWND edit, const std::wstring &text)
{
    // A wrapping control counts displayed lines: line 0 ends at the first break or wrap.
    const LRESULT start = SendMessageW(edit, EM_LINEINDEX, 0, 0);
    const LRESULT length = SendMessageW(edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(start), start + length);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
}

} // namespace win32
