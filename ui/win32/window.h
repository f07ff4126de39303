#pragma once

// The base of every window of ours: one C++ object per window, reached from the window procedure
// through a static thunk that keeps the object's address in GWLP_USERDATA.

#include <windows.h>

#include <exception>
#include <string>

namespace win32 {

// Hands an error caught in a callback to the error display (or, before the application object
// exists, to the last-resort report). Never throws.
void HandleCallbackError(std::exception_ptr error) noexcept;

// An error caught by the guard while the program starts up, before its message loop runs, is
// kept rather than shown, and raised again by the code of ours that called into the system
// (Window::Create, after CreateWindowExW has returned), so that it ends the start-up as an
// error there would: with the last-resort report and exit code 1. Once the loop runs, every
// error caught by the guard goes to HandleCallbackError. Only the first kept error counts.
void GuardError(std::exception_ptr error) noexcept;
// Raises the kept error, if any, and forgets it.
void RethrowKeptError();
// Ends the start-up: from now on the guard shows errors. Raises an error kept and not yet raised.
void EndStartUp();

// Calls f() and returns its result; an error is handed to GuardError and `onError` is returned
// instead, so that no error unwinds through the system's code that called us.
template <typename F> LRESULT Guarded(F&& f, LRESULT onError = 0) noexcept
{
    try {
        return f();
    } catch (...) {
        GuardError(std::current_exception());
        return onError;
    }
}

class Window {
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Destroys the window if it still exists.
    virtual ~Window();

    HWND Handle() const { return m_handle; }

protected:
    Window() = default;

    // Registers a window class whose procedure is the thunk. Throws EOSError on failure.
    static void RegisterClass(HINSTANCE instance, const wchar_t* className, HICON icon,
        HICON smallIcon);

    // Creates the window with this object as its owner object. Throws EOSError on failure, or
    // during start-up the error one of our window procedures raised while it was being created.
    void Create(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style,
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
