/*
 * Turns a failed system call into an exception. CheckWin32 reads the thread's last error, and the
 * EOSError constructor builds the message from the call's name, the code and the system's
 * description.
 */
#include "ui/win32/os_error.h"

#include "ui/win32/text.h"

#include <string>

namespace win32 {
namespace {

std::string SystemText(DWORD code)
{
    // FormatMessageW allocates this buffer, and LocalFree must release it; on failure it stays
    // null and the length is 0.
    wchar_t *buffer = nullptr;
    const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                   | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    if (buffer)
        LocalFree(buffer);
    // System messages end in a line break, which would leave a blank line in the box.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return Utf8FromUtf16(text);
}

std::string OSErrorMessage(std::string_view call, DWORD code)
{
    std::string message(call);
    message += " failed. System Error. Code: ";
    message += std::to_string(code);
    message += '.';
    if (const std::string text = SystemText(code); !text.empty()) {
        message += "\r\n";
        message += text;
    }
    return message;
}

} // namespace

EOSError::EOSError(std::string_view call, DWORD code) : calc::Exception(OSErrorMessage(call, code))
{
}

void CheckWin32(bool ok, std::string_view call)
{
    // Call this directly after the system call, since another call in between may replace the last
    // error.
    if (!ok)
        throw EOSError(call, GetLastError());
}

} // namespace win32
