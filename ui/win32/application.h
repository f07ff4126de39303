#pragma once

#include "calc/errors.h"
#include "ui/win32/frame_text.h"
#include "ui/win32/last_resort.h"
#include "ui/win32/startup_guard.h"
#include "ui/win32/window.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

// The application object: the title, the application window that owns every window of ours and
// gives the program its one taskbar button, the message loop, the one error display, the
// settings notice and the end sequence. Exactly one exists, reachable as Application.
class TApplication : public win32::Window
{
public:
    // Loads the icon, derives the title and creates the application window. Throws EOSError when
    // the window cannot be created.
    TApplication(HINSTANCE instance, int showCommand);
    ~TApplication() override;

    HINSTANCE Instance() const { return m_instance; }
    HICON Icon() const { return m_icon; }
    HICON SmallIcon() const { return m_smallIcon; }
    // The title, read back from the application window's text.
    std::wstring Title() const;

    // No start-up hook is registered, so this changes nothing.
    void Initialize() { }

    // Creates a form owned by the application object and stores it in reference; the first one
    // becomes the main window. When its creation fails, reference stays empty and the error
    // passes on.
    template <typename Form>
    void CreateForm(Form *&reference)
    {
        reference = nullptr;
        auto form = std::make_unique<Form>();
        if (!m_mainWindow)
            m_mainWindow = form->Handle();
        reference = form.get();
        m_forms.push_back(std::move(form));
    }

    HWND MainWindow() const { return m_mainWindow; }

    // Shows the main window and runs the message loop until the program is terminated; returns
    // the quit message's exit code.
    int Run();
    // Posts the quit message with the value 0.
    void Terminate();
    // Hides and destroys the windows the application object owns.
    void EndSequence();
    // Ends the process at once, with exit code 0, as when Windows shuts down.
    [[noreturn]] void EndSession();

    // Minimizes the program to its taskbar button, and brings the main window back.
    void Minimize();
    void Restore();
    // Keeps the application window (and so the taskbar button) shown while the main window is.
    void MainWindowShown(bool shown);

    // Makes the user's default locale the thread's and reads the regional settings again (the
    // decimal separator among them). Runs on every settings notice.
    void SettingsChanged();
    // Returns whether a message the application window receives is a settings notice: a change
    // of system settings, or the taskbar having been created again.
    bool IsSettingsNotice(UINT message) const;

    // The one entry of the error display, for the error being handled: EAbort is ignored, the
    // Exception family is shown in the error message box, anything else in the last-resort
    // report. Never throws.
    void HandleException(std::exception_ptr error) noexcept;
    // Shows an error's message, with the full stop rule, in the error message box.
    void ShowException(const calc::Exception &error);
    // Shows a message box owned by the application window, modal to the whole program: every
    // visible, enabled top-level window of ours is disabled while it is open, exactly those are
    // enabled again afterwards, and the window that was active is activated again.
    // The text is taken over (moved in by the error display), so a long one is not copied.
    int MessageBox(std::wstring text, const std::wstring &caption, UINT flags);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowMainWindow();
    void RemoveSystemMenuCommands();

    HINSTANCE m_instance;
    int m_showCommand;
    HICON m_icon = nullptr;
    HICON m_smallIcon = nullptr;
    UINT m_taskbarCreated = 0;
    HWND m_mainWindow = nullptr;
    bool m_minimizing = false;
    win32::ErrorDisplay m_previousErrorDisplay = nullptr;
    std::vector<std::unique_ptr<win32::Window>> m_forms;
};

extern TApplication *Application;
