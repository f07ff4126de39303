#include "calc/formula.h"
#include "ui/qt/Unit1.h"
#include "ui/qt/application.h"

#include <exception>
#include <memory>

int main(int argc, char* argv[])
{
    SetFloatingPointControl();
    calc::ReadDecimalSeparator();
    if (!DisplayNamed())
        return 1;
    // The program takes no command-line arguments: Qt sees none either.
    int argumentCount = argc > 0 ? 1 : 0;
    std::unique_ptr<TApplication> application;
    try {
        application = std::make_unique<TApplication>(argumentCount, argv);
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (...) {
        ShowLastResortReport(std::current_exception());
        return 1;
    }
    return 0;
}
