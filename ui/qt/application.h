#pragma once

#include "calc/errors.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <memory>
#include <string>
#include <vector>

class QTranslator;

// The silent error: it ends the handling of the current event like any other error, but the
// error display never shows it.
class EAbort : public calc::Exception {
public:
    EAbort()
        : calc::Exception("Operation aborted")
    {
    }
};

// Returns the application title for an executable path: the file name after the last '/', cut
// at its first full stop, every character after the first lower-cased by the user's locale, at
// most 255 characters.
QString ApplicationTitle(const QString& executablePath);

// Returns the text the error display shows for an error message: the message with a full stop
// appended when it is not empty and its last character's code is above 46 (the full stop's).
QString WithFullStop(const QString& message);

// Returns the last-resort report: "Exception <class> in module <module> at <address>.",
// a line break, the message, a full stop unless the message is empty or already ends in one,
// and a final line break.
QString LastResortText(const QString& className, const QString& moduleName, const void* address,
    const QString& message);

// Sets the x87 control word to a 64-bit significand and rounding to nearest, leaving the
// exception masks as they are (an unmasked floating exception would be a fatal signal here).
// Does nothing on processors without an x87 unit.
void SetFloatingPointControl();

// Returns whether the environment names a display to open. When it names none, prints one line
// saying so on standard error and returns false.
bool DisplayNamed();

// The application object: the title, the one error display, the last-resort report, the settings
// notice, the forms it owns, and the event loop. Exactly one exists, reachable as Application.
class TApplication : public QApplication {
    Q_OBJECT

public:
    // Creates the application object. A display that cannot be opened ends the process with one
    // line on standard error and exit code 1, never with an abort.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    QString Title() const;

    // No start-up hook is registered, so this changes nothing.
    void Initialize();

    // Creates a form owned by the application object and stores it in reference; the first one
    // becomes the main window. When its creation fails, reference stays empty and the error
    // passes on.
    template <typename Form> void CreateForm(Form*& reference)
    {
        reference = nullptr;
        auto form = std::make_unique<Form>();
        reference = form.get();
        m_forms.push_back(std::move(form));
    }

    // Shows the main window and runs the event loop until the window is closed or the session
    // ends.
    void Run();

    // The one entry of the error display, for the error being handled: EAbort is ignored, the
    // Exception family is shown in the error message box, anything else in the last-resort
    // report.
    void HandleException(std::exception_ptr error);

    // Shows an error's message in the error message box.
    void ShowException(const calc::Exception& error);

protected:
    bool notify(QObject* receiver, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void LoadQtTranslation();
    void WatchSessionEnd();

    std::vector<std::unique_ptr<QWidget>> m_forms;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

extern TApplication* Application;

// Shows the last-resort report for an error object, as a message box when a display is open, and
// always on standard error. The address and module it names are those of the code that caught
// the error and called this function.
[[gnu::noinline]] void ShowLastResortReport(std::exception_ptr error);

// Shows text in a message box: application-modal, no owner, plain text, the stop icon and one
// OK button. A text too long to lay out promptly is shown shortened, with the whole text in the
// box's details. The window that was active, and its focus, are active again afterwards.
void ShowErrorBox(const QString& text, const QString& caption);

// Returns a handler for a signal connection that calls (object->*handler)() and hands any error
// to the error display before it could reach Qt's own code.
template <typename Object> auto Guarded(Object* object, void (Object::*handler)())
{
    return [object, handler] {
        try {
            (object->*handler)();
        } catch (...) {
            Application->HandleException(std::current_exception());
        }
    };
}
