/*
 * Turns a caught exception into a message box that needs nothing from the rest of the user
 * interface. The error is described, its UTF-8 texts are converted to UTF-16 and joined with the
 * catching code's address and module name.
 */
#include "ui/win32/last_resort.h"

#include "ui/frame/caught_error.h"
#include "ui/frame/frame_rules.h"
#include "ui/win32/text.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace win32 {
namespace {

std::wstring ModuleName(const void *address)
{
    // Stays null when no module contains the address; GetModuleFileNameW then names the running
    // executable.
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                               | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<const wchar_t *>(address), &module);
    wchar_t path[MAX_PATH]{};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring name(path, length);
    // Keeps what follows the last backslash: C:\tools\a.exe gives a.exe.
    if (const std::size_t slash = name.rfind(L'\\'); slash != std::wstring::npos)
        name.erase(0, slash + 1);
    return name;
}

} // namespace

void ShowLastResortReport(std::exception_ptr error) noexcept
{
    // Read in this function's own frame, which must not be inlined, or the address would belong to
    // a caller further out.
    const void *caughtAt = __builtin_return_address(0);
    try {
        // The program's narrow texts are UTF-8, what() included.
        const frame::CaughtError caught = frame::DescribeCaughtError(error);
        // AsU16 only views the temporary module name, which lives until this statement ends.
        const std::u16string text = frame::LastResortText(
                frame::Utf16FromUtf8(caught.className), AsU16(ModuleName(caughtAt)),
                reinterpret_cast<std::uintptr_t>(caughtAt), frame::Utf16FromUtf8(caught.message),
                u"\r\n");
        MessageBoxW(nullptr, std::wstring(AsWide(text)).c_str(), L"Application Error",
                    MB_OK | MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
        // Literals only, so this needs no string allocation that could fail again.
        MessageBoxW(nullptr, L"Exception in the last-resort report.", L"Application Error",
                    MB_OK | MB_ICONERROR | MB_TASKMODAL);
    }
}

} // namespace win32
