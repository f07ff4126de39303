#include "ui/win32/application.h"

#include "calc/formula.h"
#include "ui/frame/abort.h"
#include "ui/win32/error_box.h"
#include "ui/win32/text.h"

#include <utility>

TApplication *Application = nullptr;

namespace {

constexpr wchar_t kApplicationClass[] = L"TApplication";

struct DisabledWindows
{
    std::vector<HWND> windows;
    // An error in the callback, which must not unwind through the system's enumeration: it
    // stops the enumeration and is raised again once EnumThreadWindows has returned.
    std::exception_ptr error;
};

BOOL CALLBACK DisableWindow(HWND window, LPARAM list) noexcept
{
    auto &disabled = *reinterpret_cast<DisabledWindows *>(list);
    try {
        if (IsWindowVisible(window) && IsWindowEnabled(window)) {
            disabled.windows.push_back(window);
            EnableWindow(window, FALSE);
        }
        return TRUE;
    } catch (...) {
        disabled.error = std::current_exception();
        return FALSE;
    }
}

// Disables the thread's visible, enabled top-level windows, and enables exactly those again and
// activates the window that was active when it ends, whatever way the box closed.
class ProgramModal
{
public:
    ProgramModal() : m_active(GetActiveWindow())
    {
        EnumThreadWindows(GetCurrentThreadId(), &DisableWindow,
                          reinterpret_cast<LPARAM>(&m_disabled));
        if (m_disabled.error) {
            Restore();
            std::rethrow_exception(m_disabled.error);
        }
    }
    ProgramModal(const ProgramModal &) = delete;
    ProgramModal &operator=(const ProgramModal &) = delete;
    ~ProgramModal() { Restore(); }

private:
    void Restore() noexcept
    {
        for (HWND window : m_disabled.windows) {
            if (IsWindow(window))
                EnableWindow(window, TRUE);
        }
        if (m_active && IsWindow(m_active))
            SetActiveWindow(m_active);
    }

    HWND m_active;
    DisabledWindows m_disabled;
};

} // namespace

TApplication::TApplication(HINSTANCE instance, int showCommand)
    : m_instance(instance), m_showCommand(showCommand)
{
    Application = this;
    // From now on an error caught in a callback goes to this object's error display.
    m_previousErrorDisplay = win32::SetErrorDisplay([](std::exception_ptr error) noexcept {
        Application->HandleException(std::move(error));
    });
    // Shared icons belong to the module and are never destroyed.
    m_icon = static_cast<HICON>(
            LoadImageW(instance, L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    if (!m_icon)
        m_icon = LoadIconW(nullptr, IDI_APPLICATION);
    m_smallIcon = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON),
                                                GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (!m_smallIcon)
        m_smallIcon = m_icon;

    RegisterClass(instance, kApplicationClass, m_icon, m_smallIcon);
    // A window of zero size that the user never sees: its text and icon make the taskbar button.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
    Create(0, kApplicationClass, win32::ApplicationTitle(win32::ExecutablePath()),
           WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
           nullptr, instance);
    RemoveSystemMenuCommands();
    m_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
}

TApplication::~TApplication()
{
    EndSequence();
    if (Application == this) {
        win32::SetErrorDisplay(m_previousErrorDisplay);
        Application = nullptr;
    }
}

std::wstring TApplication::Title() const
{
    return win32::WindowText(Handle());
}

void TApplication::RemoveSystemMenuCommands()
{
    if (HMENU menu = GetSystemMenu(Handle(), FALSE)) {
        DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
        DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
        DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
    }
}

void TApplication::ShowMainWindow()
{
    if (!m_mainWindow)
        return;
    if (m_showCommand == SW_SHOWMINNOACTIVE) {
        Minimize();
        return;
    }
    // The taskbar button first, so that it stands for the program whatever state the main
    // window takes.
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    ShowWindow(m_mainWindow, m_showCommand == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

int TApplication::Run()
{
    win32::EndStartUp();
    ShowMainWindow();
    for (;;) {
        MSG message{};
        // PeekMessageW and WaitMessage rather than GetMessageW, which blocks the same way: a
        // peek only says whether a message was there and has no failure result, where
        // GetMessageW's -1 would leave a loop that must not end nothing to do but spin.
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Nothing is queued (this peek took every message there was, so WaitMessage has no
            // message already seen to sleep through): sleep until a message arrives.
            WaitMessage();
            continue;
        }
        if (message.message == WM_QUIT)
            return static_cast<int>(message.wParam);
        try {
            if (m_mainWindow && IsDialogMessageW(m_mainWindow, &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } catch (...) {
            HandleException(std::current_exception());
        }
    }
}

void TApplication::Terminate()
{
    PostQuitMessage(0);
}

void TApplication::EndSequence()
{
    for (auto &form : m_forms) {
        if (form->Handle())
            ShowWindow(form->Handle(), SW_HIDE);
    }
    while (!m_forms.empty())
        m_forms.pop_back();
    m_mainWindow = nullptr;
}

void TApplication::EndSession()
{
    for (auto &form : m_forms) {
        if (form->Handle())
            DestroyWindow(form->Handle());
    }
    if (Handle())
        DestroyWindow(Handle());
    ExitProcess(0);
}

void TApplication::Minimize()
{
    // The main window is hidden with the program and comes back with it; the application window
    // stays shown, minimized, as the taskbar button.
    m_minimizing = true;
    if (m_mainWindow)
        ShowWindow(m_mainWindow, SW_HIDE);
    m_minimizing = false;
    ShowWindow(Handle(), SW_SHOWMINNOACTIVE);
}

void TApplication::Restore()
{
    if (IsIconic(Handle()))
        ShowWindow(Handle(), SW_RESTORE);
    if (m_mainWindow) {
        ShowWindow(m_mainWindow, IsZoomed(m_mainWindow) ? SW_SHOWMAXIMIZED : SW_SHOW);
        SetForegroundWindow(m_mainWindow);
    }
}

void TApplication::MainWindowShown(bool shown)
{
    if (m_minimizing)
        return;
    ShowWindow(Handle(), shown ? SW_SHOWNOACTIVATE : SW_HIDE);
}

bool TApplication::IsSettingsNotice(UINT message) const
{
    return message == WM_WININICHANGE || (m_taskbarCreated != 0 && message == m_taskbarCreated);
}

void TApplication::SettingsChanged()
{
    SetThreadLocale(LOCALE_USER_DEFAULT);
    calc::ReadDecimalSeparator();
}

void TApplication::HandleException(std::exception_ptr error) noexcept
{
    try {
        if (HWND capture = GetCapture())
            SendMessageW(capture, WM_CANCELMODE, 0, 0);
        try {
            std::rethrow_exception(error);
        } catch (const EAbort &) {
        } catch (const calc::Exception &e) {
            ShowException(e);
        }
    } catch (...) {
        win32::ShowLastResortReport(std::current_exception());
    }
}

void TApplication::ShowException(const calc::Exception &error)
{
    MessageBox(win32::WithFullStop(win32::Utf16FromUtf8(error.Message())), Title(),
               MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(std::wstring text, const std::wstring &caption, UINT flags)
{
    const ProgramModal modal;
    return win32::ShowErrorBox(Handle(), std::move(text), caption, flags);
}

LRESULT TApplication::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsSettingsNotice(message)) {
        SettingsChanged();
        return Default(message, wParam, lParam);
    }
    switch (message) {
    case WM_CLOSE:
        if (m_mainWindow)
            SendMessageW(m_mainWindow, WM_CLOSE, 0, 0);
        else
            Terminate();
        return 0;
    case WM_ENDSESSION:
        if (wParam)
            EndSession();
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            Minimize();
            return 0;
        case SC_RESTORE:
            Restore();
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (m_mainWindow && IsWindowVisible(m_mainWindow) && IsWindowEnabled(m_mainWindow))
            SetFocus(m_mainWindow);
        return 0;
    }
    return Default(message, wParam, lParam);
}
