/*
 * Checks display and memory limits before any application object exists, then creates the form and
 * runs the loop, whose result is the exit code.
 */
#include "calc/formula.h"
#include "ui/qt/Unit1.h"
#include "ui/qt/application.h"

#include <exception>
#include <memory>
#include <new>

int main(int argc, char *argv[])
{
    SetFloatingPointControl();
    calc::ReadDecimalSeparator();
    if (!DisplayNamed() || !AddressSpaceSuffices() || !StackSuffices())
        return 1;
    EndFailuresWithOneLine();
    // The program takes no command-line arguments: Qt sees none either.
    int argumentCount = argc > 0 ? 1 : 0;
    // Declared outside the try block, so that an application already built still exists while a
    // handler shows its report.
    std::unique_ptr<TApplication> application;
    try {
        application = std::make_unique<TApplication>(argumentCount, argv);
        Application->Initialize();
        Application->CreateForm(Form1);
        return Application->Run();
    } catch (const std::bad_alloc &) {
        EndOutOfMemory();
    } catch (...) {
        ShowLastResortReport(std::current_exception());
        return 1;
    }
}
