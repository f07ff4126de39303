#pragma once

// What keeps the program from unwinding through the system or ending silently at start-up: the
// floating-point control, the show command it was started with, and the guard over every
// callback, which keeps an error of the start-up for our own code to raise and hands any later
// one to the error display.

#include <windows.h>

#include <exception>

namespace win32 {

// Loads the floating-point unit's control word with $1332: 64-bit significand, rounding to
// nearest, the invalid-operation, zero-divide and overflow exceptions unmasked. The calculation
// uses integer arithmetic only, so no floating exception can arise from it.
void SetFloatingPointControl();

// Returns the show command Windows started the program with: the start-up information's
// show-window value when it holds one, else SW_SHOWDEFAULT.
int StartupShowCommand();

// Shows an error caught by the guard once the program runs. Never throws.
using ErrorDisplay = void (*)(std::exception_ptr error) noexcept;

// Makes `display` the one the guard hands errors to once the start-up has ended, and returns
// the one it replaces. With none (nullptr, as before the application object installs its own),
// errors go to the last-resort report.
ErrorDisplay SetErrorDisplay(ErrorDisplay display) noexcept;

// An error caught by the guard while the program starts up, before its message loop runs, is
// kept rather than shown, and raised again by the code of ours that called into the system
// (Window::Create, after CreateWindowExW has returned), so that it ends the start-up as an
// error there would: with the last-resort report and exit code 1. Once the loop runs, every
// error caught by the guard goes to the error display. Only the first kept error counts.
void GuardError(std::exception_ptr error) noexcept;
// Raises the kept error, if any, and forgets it.
void RethrowKeptError();
// Ends the start-up: from now on the guard shows errors. Raises an error kept and not yet raised.
void EndStartUp();

// Calls f() and returns its result; an error is handed to GuardError and `onError` is returned
// instead, so that no error unwinds through the system's code that called us.
template <typename F>
LRESULT Guarded(F &&f, LRESULT onError = 0) noexcept
{
    try {
        return f();
    } catch (...) {
        GuardError(std::current_exception());
        return onError;
    }
}

} // namespace win32
