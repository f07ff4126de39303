#pragma once

// The base of every window of ours: one C++ object per window, reached from the window procedure
// through a static thunk that keeps the object's address in GWLP_USERDATA.

#include "ui/win32/startup_guard.h"

#include <windows.h>

#include <string>

namespace win32 {

class Window
{
public:
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // Destroys the window if it still exists.
    virtual ~Window();

    HWND Handle() const { return m_handle; }

protected:
    Window() = default;

    // Registers a window class whose procedure is the thunk. Throws EOSError on failure.
    static void RegisterClass(HINSTANCE instance, const wchar_t *className, HICON icon,
                              HICON smallIcon);

    // Creates the window with this object as its owner object. Throws EOSError on failure, or
    // during start-up the error one of our window procedures raised while it was being created.
    void Create(DWORD exStyle, const wchar_t *className, const std::wstring &text, DWORD style,
                int x, int y, int width, int height, HWND owner, HINSTANCE instance);

    // Handles one message; the thunk guards it.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // Destroys the window now, detached from this object first, so that the messages of its
    // destruction (and its children's) do not reach an object partly destroyed. A derived
    // class whose members its messages use calls it first thing in its destructor.
    void Destroy() noexcept;

    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return DefWindowProcW(m_handle, message, wParam, lParam);
    }

private:
    static LRESULT CALLBACK Thunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_handle = nullptr;
};

// Returns the whole text of a window.
std::wstring WindowText(HWND window);

} // namespace win32
