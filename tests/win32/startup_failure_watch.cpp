// Linked only into formula_startup_failure.exe. A hook on the main thread's window procedures,
// installed before the main routine runs, notes the first dialog box that the thread shows once
// the box has been set up, writes what it shows to standard output and presses its OK button:
//   caption=...        the box's caption
//   owner=0|1          whether the box has an owner window
//   flags=0x....       the flags the box was made with, as the message box hands them to its
//                      dialog (or "unknown" when it hands something else)
//   ok=0|1 cancel=0|1  whether the box has the buttons IDOK and IDCANCEL
//   text=...           the text of its static 0xFFFF, with \r and \n written as such
//   address_in_image=0|1  whether the address after " at " lies in this program's image

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>

namespace {

HHOOK hook = nullptr;
bool reported = false;

std::wstring Text(HWND window)
{
    wchar_t text[1024]{};
    if (window)
        GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring Escaped(const std::wstring &text)
{
    std::wstring escaped;
    for (const wchar_t c : text) {
        if (c == L'\r')
            escaped += L"\\r";
        else if (c == L'\n')
            escaped += L"\\n";
        else
            escaped += c;
    }
    return escaped;
}

void Write(const std::wstring &line)
{
    const std::wstring text = line + L"\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(std::size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), bytes, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), DWORD(utf8.size()), &written, nullptr);
}

bool AddressInImage(const std::wstring &text)
{
    const std::size_t at = text.find(L" at ");
    if (at == std::wstring::npos)
        return false;
    const auto address = std::uintptr_t(std::wcstoull(text.c_str() + at + 4, nullptr, 16));
    const auto *base = reinterpret_cast<const unsigned char *>(GetModuleHandleW(nullptr));
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    return address >= start && address < start + nt->OptionalHeader.SizeOfImage;
}

void Report(HWND box, LPARAM initParameter)
{
    Write(L"caption=" + Text(box));
    Write(std::wstring(L"owner=") + (GetWindow(box, GW_OWNER) ? L"1" : L"0"));
    const auto *parameters = reinterpret_cast<const MSGBOXPARAMSW *>(initParameter);
    if (parameters && parameters->cbSize == sizeof(MSGBOXPARAMSW)) {
        wchar_t flags[16];
        std::swprintf(flags, 16, L"0x%04lX", static_cast<unsigned long>(parameters->dwStyle));
        Write(std::wstring(L"flags=") + flags);
    } else {
        Write(L"flags=unknown");
    }
    Write(std::wstring(L"ok=") + (GetDlgItem(box, IDOK) ? L"1" : L"0") + L" cancel="
          + (GetDlgItem(box, IDCANCEL) ? L"1" : L"0"));
    const std::wstring text = Text(GetDlgItem(box, 0xFFFF));
    Write(L"text=" + Escaped(text));
    Write(std::wstring(L"address_in_image=") + (AddressInImage(text) ? L"1" : L"0"));
}

LRESULT CALLBACK AfterWindowProcedure(int code, WPARAM wParam, LPARAM lParam)
{
    const auto *message = reinterpret_cast<const CWPRETSTRUCT *>(lParam);
    if (code == HC_ACTION && !reported && message->message == WM_INITDIALOG) {
        wchar_t className[16]{};
        GetClassNameW(message->hwnd, className, 16);
        if (std::wcscmp(className, L"#32770") == 0) {
            reported = true;
            Report(message->hwnd, message->lParam);
            PostMessageW(message->hwnd, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

struct InstallHook
{
    InstallHook()
    {
        hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterWindowProcedure, nullptr,
                                 GetCurrentThreadId());
    }
} installHook;

} // namespace
