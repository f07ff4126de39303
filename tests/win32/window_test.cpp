#include "ui/win32/window.h"

#include "calc/errors.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// A window whose procedure fails on one message, as a start-up failure inside the system's
// call would.
class FailingWindow : public win32::Window
{
public:
    explicit FailingWindow(UINT failOn) : m_failOn(failOn)
    {
        RegisterClass(GetModuleHandleW(nullptr), L"FormulaFailingWindow", nullptr, nullptr);
        Create(0, L"FormulaFailingWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
               GetModuleHandleW(nullptr));
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == m_failOn)
            throw calc::EConvertError("failed on " + std::to_string(message));
        return Default(message, wParam, lParam);
    }

private:
    UINT m_failOn;
};

TEST(StartUp, AnErrorInAWindowProcedureDuringCreationIsRaisedByCreate)
{
    // Before the message loop runs, the guard keeps the error and the creation raises it, so
    // that the start-up's own handling (last-resort report, exit code 1) applies.
    for (const UINT message : { UINT(WM_NCCREATE), UINT(WM_CREATE), UINT(WM_SIZE) }) {
        SCOPED_TRACE(message);
        try {
            FailingWindow window(message);
            ADD_FAILURE() << "the creation did not fail";
        } catch (const calc::EConvertError &e) {
            EXPECT_EQ(e.Message(), "failed on " + std::to_string(message));
        }
        // The error was raised once and is forgotten.
        EXPECT_NO_THROW(win32::RethrowKeptError());
    }
    // Only the first error counts.
    win32::GuardError(std::make_exception_ptr(calc::EConvertError("first")));
    win32::GuardError(std::make_exception_ptr(calc::EConvertError("second")));
    try {
        win32::RethrowKeptError();
        ADD_FAILURE() << "nothing was kept";
    } catch (const calc::EConvertError &e) {
        EXPECT_EQ(e.Message(), "first");
    }
    EXPECT_NO_THROW(win32::RethrowKeptError());
    // A window whose procedure does not fail is made.
    EXPECT_NO_THROW(FailingWindow(WM_APP));
}

} // namespace
