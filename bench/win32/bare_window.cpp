// The baseline of the Windows start-up benchmark: a plain Win32 window with the formula window's
// controls at the same places, of the same classes and with the same IDs, its two pictures as
// bitmaps, its aqua background and its font, under a hidden owner window as the program has, and
// nothing else: no calculation, no error display, no scaling, no keyboard rules of its own.

#ifndef NOMINMAX
#  define NOMINMAX
#endif
#include <windows.h>

#include "bare_window.h"

namespace {

// Creates an owner window, the main window and eight child controls, then runs one message loop
// until closing the main window posts WM_QUIT. MainProcedure paints the background and the labels
// with the one brush held here, so wWinMain makes the brush before any window can ask for it. The
// main window starts hidden and is shown only once its controls have their font and pictures.
HBRUSH aqua = nullptr;

LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The window class has no background brush, so this fill is what colours the client area;
    // returning 1 reports the erasing as done. WS_CLIPCHILDREN keeps the fill off the controls.
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, aqua);
        return 1;
    }
    // SetBkColor colours the cells behind the letters and the returned brush fills the rest of the
    // label, so both need the same aqua.
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(0, 255, 255));
        return reinterpret_cast<LRESULT>(aqua);
    // Ends the loop without destroying the window; the system removes it when the process exits.
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// For a child window the menu parameter carries the control ID, hence the cast of id.
HWND Child(HWND parent, const wchar_t *className, const wchar_t *text, DWORD style, int id,
           int left, int top, int width, int height, DWORD exStyle = 0)
{
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, left, top,
                           width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // Has to come before any window or the DPI query: an unaware process is told 96 on a scaled
    // display.
    SetProcessDPIAware();
    aqua = CreateSolidBrush(RGB(0, 255, 255));

    WNDCLASSW applicationClass{};
    applicationClass.lpfnWndProc = DefWindowProcW;
    applicationClass.hInstance = instance;
    applicationClass.lpszClassName = L"TApplication";
    RegisterClassW(&applicationClass);
    HWND application =
            CreateWindowExW(0, L"TApplication", L"Bare_window", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                            0, 0, 0, 0, nullptr, nullptr, instance, nullptr);

    WNDCLASSW mainClass{};
    mainClass.lpfnWndProc = MainProcedure;
    mainClass.hInstance = instance;
    mainClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    mainClass.lpszClassName = L"BareWindow";
    RegisterClassW(&mainClass);
    HWND main = CreateWindowExW(0, L"BareWindow", L"Функция", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                228, 198, 356, 327, application, nullptr, instance, nullptr);
    if (!main)
        return 1;

    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A negative height asks for character height in pixels: 11 at 96 DPI, 14 at 120.
    HFONT font = CreateFontW(-MulDiv(11, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif");

    // The order matters: later code picks the pictures as 2 and 3 and the first edit as 4, and Tab
    // follows creation order.
    HWND controls[] = {
        Child(main, L"Static", L"X =", 0, 105, 48, 104, 16, 13),
        Child(main, L"Static", L"Y =", 0, 106, 152, 104, 16, 13),
        Child(main, L"Static", nullptr, SS_BITMAP, 107, 104, 24, 81, 49),
        Child(main, L"Static", nullptr, SS_BITMAP, 108, 200, 40, 65, 25),
        Child(main, L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL, 101, 72, 96, 73, 21,
              WS_EX_CLIENTEDGE),
        Child(main, L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL, 102, 176, 96, 73, 21,
              WS_EX_CLIENTEDGE),
        Child(main, L"Button", L"Вычислить", WS_TABSTOP | BS_PUSHBUTTON, 103, 88, 152, 145, 25),
        Child(main, L"Edit", L"", WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL, 104, 80, 200, 161, 25,
              WS_EX_CLIENTEDGE),
    };
    for (HWND control : controls)
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(controls[2], STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(kImage1Bitmap),
                                                     IMAGE_BITMAP, 0, 0, 0)));
    SendMessageW(controls[3], STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(kImage2Bitmap),
                                                     IMAGE_BITMAP, 0, 0, 0)));

    ShowWindow(application, SW_SHOWNOACTIVATE);
    ShowWindow(main, SW_SHOWNORMAL);
    SetFocus(controls[4]);

    MSG message;
    BOOL got;
    // GetMessageW returns -1 on failure, which a plain truth test would take for a message.
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got == -1)
            return 1;
        // Handles Tab and similar keys; it dispatches what it accepts, so such a message must not
        // be dispatched again.
        if (IsDialogMessageW(main, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
