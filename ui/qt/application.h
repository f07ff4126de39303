#pragma once

#include "calc/errors.h"
#include "ui/frame/abort.h"
#include "ui/qt/error_box.h"
#include "ui/qt/frame_text.h"
#include "ui/qt/last_resort.h"
#include "ui/qt/startup_guard.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <memory>
#include <string>
#include <vector>

class QTranslator;

// The application object: the title, the one error display, the settings notice, the forms it
// owns, and the event loop. Exactly one exists, reachable as Application.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    // Creates the application object. A display that cannot be opened ends the process with one
    // line on standard error and exit code 1, never with an abort.
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    // The application title, derived from the executable's path; it may be empty.
    QString Title() const;

    // No start-up hook is registered, so this changes nothing.
    void Initialize();

    // Creates a form owned by the application object and stores it in reference; the first one
    // becomes the main window. When its creation fails, reference stays empty and the error
    // passes on.
    template <typename Form>
    void CreateForm(Form *&reference)
    {
        reference = nullptr;
        auto form = std::make_unique<Form>();
        reference = form.get();
        m_forms.push_back(std::move(form));
    }

    // Shows the main window and runs the event loop until the window is closed or the session
    // ends; returns the loop's exit code, the program's.
    int Run();

    // The one entry of the error display, for the error being handled: EAbort is ignored, the
    // Exception family is shown in the error message box, anything else in the last-resort
    // report.
    void HandleException(std::exception_ptr error);

    // Shows an error's message in the error message box.
    void ShowException(const calc::Exception &error);

protected:
    bool notify(QObject *receiver, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void LoadQtTranslation();

    QString m_title;
    std::vector<std::unique_ptr<QWidget>> m_forms;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

extern TApplication *Application;

// Returns a handler for a signal connection that calls (object->*handler)() and hands any error
// to the error display before it could reach Qt's own code.
template <typename Object>
auto Guarded(Object *object, void (Object::*handler)())
{
    return [object, handler] {
        try {
            (object->*handler)();
        } catch (...) {
            Application->HandleException(std::current_exception());
        }
    };
}
