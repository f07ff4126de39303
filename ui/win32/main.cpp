/*
 * Runs the program from start-up to its exit code, with every step inside one try block.
 */
#include "calc/formula.h"
#include "ui/win32/Unit1.h"
#include "ui/win32/application.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    try {
        win32::SetFloatingPointControl();
        const int showCommand = win32::StartupShowCommand();
        calc::ReadDecimalSeparator();
        // If a later step throws, this object is destroyed before the catch block runs, so the
        // report cannot use it.
        TApplication application(instance, showCommand);
        Application->Initialize();
        Application->CreateForm(Form1);
        const int exitCode = Application->Run();
        Application->EndSequence();
        return exitCode;
    } catch (...) {
        // Before the loop nothing catches: the last-resort report, then exit code 1.
        win32::ShowLastResortReport(std::current_exception());
        return 1;
    }
}
