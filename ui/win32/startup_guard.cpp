#include "ui/win32/startup_guard.h"

#include "ui/win32/last_resort.h"

#include <utility>

namespace win32 {
namespace {

// The program has one user-interface thread.
bool g_startingUp = true;
std::exception_ptr g_keptError;
ErrorDisplay g_errorDisplay = nullptr;

} // namespace

void SetFloatingPointControl()
{
#if defined(__i386__) || defined(__x86_64__)
    // $1332: bits 8-9 = 11 (64-bit significand), bits 10-11 = 00 (round to nearest), masks set
    // for denormal (bit 1), underflow (bit 4) and precision (bit 5) only.
    const unsigned short word = 0x1332;
    asm volatile("fclex\n\tfldcw %0" : : "m"(word));
#endif
}

int StartupShowCommand()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
}

ErrorDisplay SetErrorDisplay(ErrorDisplay display) noexcept
{
    return std::exchange(g_errorDisplay, display);
}

void GuardError(std::exception_ptr error) noexcept
{
    if (!g_startingUp) {
        if (g_errorDisplay)
            g_errorDisplay(std::move(error));
        else
            ShowLastResortReport(std::move(error));
        return;
    }
    if (!g_keptError)
        g_keptError = std::move(error);
}

void RethrowKeptError()
{
    if (std::exception_ptr error = std::exchange(g_keptError, nullptr))
        std::rethrow_exception(error);
}

void EndStartUp()
{
    g_startingUp = false;
    RethrowKeptError();
}

} // namespace win32
