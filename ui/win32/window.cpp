#include "ui/win32/window.h"

#include "ui/win32/os_error.h"

#include <utility>

namespace win32 {

Window::~Window()
{
    Destroy();
}

void Window::Destroy() noexcept
{
    // Both links are cut before DestroyWindow, whose messages Thunk then passes to DefWindowProcW.
    if (const HWND handle = std::exchange(m_handle, nullptr)) {
        SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
        DestroyWindow(handle);
    }
}

void Window::RegisterClass(HINSTANCE instance, const wchar_t *className, HICON icon,
                           HICON smallIcon)
{
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(instance, className, &windowClass))
        return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Window::Thunk;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    CheckWin32(RegisterClassExW(&windowClass) != 0, "RegisterClassExW");
}

void Window::Create(DWORD exStyle, const wchar_t *className, const std::wstring &text, DWORD style,
                    int x, int y, int width, int height, HWND owner, HINSTANCE instance)
{
    const HWND handle = CreateWindowExW(exStyle, className, text.c_str(), style, x, y, width,
                                        height, owner, nullptr, instance, this);
    const DWORD code = GetLastError();
    RethrowKeptError();
    SetLastError(code);
    CheckWin32(handle != nullptr, "CreateWindowExW");
}

LRESULT CALLBACK Window::Thunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *self =
                static_cast<Window *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        self->m_handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto *self = reinterpret_cast<Window *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = Guarded([&] { return self->HandleMessage(message, wParam, lParam); });
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_handle = nullptr;
    }
    return result;
}

std::wstring WindowText(HWND window)
{
    const auto length = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    const auto copied = static_cast<std::size_t>(
            SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                         reinterpret_cast<LPARAM>(text.data())));
    text.resize(copied < length ? copied : length);
    return text;
}

} // namespace win32
