// A window captioned "Функция" that does nothing else, for testing the Windows packages.
#include <windows.h>

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Closing the window destroys it by way of DefWindowProcW; without this quit message the loop
    // in wWinMain would go on waiting after the window is gone.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    // A class brush may be given as a system colour number plus one, which keeps colour 0 apart
    // from a null brush.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = L"FormulaPlaceholder";
    RegisterClassW(&window_class);
    HWND window = CreateWindowW(L"FormulaPlaceholder", L"\u0424\u0443\u043d\u043a\u0446\u0438\u044f",
                                WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 340, 300,
                                nullptr, nullptr, instance, nullptr);
    ShowWindow(window, show);
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so the loop ends on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
