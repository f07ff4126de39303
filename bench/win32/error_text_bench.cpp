// Times the error box's text control with a long message: the read-only Rich Edit control
// against the program's own text view. A benchmark that prints figures, not a test; the
// windows preset builds it. Run it under wine:
//   tools/wine-run.sh PREFIX build/windows/bench/win32/error_text_bench.exe richedit|view N [RUNS
//   [words]]
// N is the number of digits in the quoted text; the message is "'" N digits "x' is not a valid
// integer value." (one unbroken word; with "words", a blank after every ninth digit), or with
// N = 300 three hundred letters as a person types them. Printed per run, in milliseconds: open
// (window made, text set, first paint done), scroll (to the end and painted, then back to the top
// and painted), copy (select all and copy to the clipboard), and the length read back from the
// clipboard.
#include "ui/win32/text_view.h"

#include <windows.h>
#include <richedit.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::size_t ClipboardLength(HWND window)
{
    std::size_t length = 0;
    if (!OpenClipboard(window))
        return 0;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *text = static_cast<const wchar_t *>(GlobalLock(data))) {
            length = std::wcslen(text);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return length;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: error_text_bench richedit|view N [RUNS]\n");
        return 2;
    }
    const std::wstring kind = argv[1];
    const long n = std::wcstol(argv[2], nullptr, 10);
    const int runs = argc > 3 ? int(std::wcstol(argv[3], nullptr, 10)) : 5;
    const bool rich = kind == L"richedit";
    std::wstring quoted(std::size_t(n), n == 300 ? L'A' : L'7');
    if (argc > 4 && std::wstring(argv[4]) == L"words") {
        for (std::size_t i = 9; i < quoted.size(); i += 10)
            quoted[i] = L' ';
    }
    const std::wstring text =
            L"'" + quoted + (n == 300 ? L"" : L"x") + L"' is not a valid integer value.";
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (rich && !LoadLibraryW(L"msftedit.dll")) {
        std::fprintf(stderr, "msftedit.dll not loaded\n");
        return 1;
    }
    win32::RegisterTextView(instance);
    const HWND frame = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 50, 50, 420, 200,
                                       nullptr, nullptr, instance, nullptr);
    const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    std::vector<double> open, scroll, copy;
    for (int run = 0; run < runs; ++run) {
        Pump();
        const auto start = Clock::now();
        HWND control = nullptr;
        if (rich) {
            control =
                    CreateWindowExW(0, MSFTEDIT_CLASS, L"",
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                                    10, 10, 400, 150, frame, nullptr, instance, nullptr);
            SendMessageW(control, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
            SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
            SendMessageW(control, EM_EXLIMITTEXT, 0, LPARAM(text.size() + 1));
            SETTEXTEX set{ ST_DEFAULT, 1200 };
            SendMessageW(control, EM_SETTEXTEX, WPARAM(&set), LPARAM(text.c_str()));
        } else {
            control = CreateWindowExW(0, win32::kTextViewClass, L"",
                                      WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 400, 150, frame,
                                      nullptr, instance, nullptr);
            SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
            std::wstring copyOfText = text;
            win32::SetTextViewText(control, std::move(copyOfText));
        }
        UpdateWindow(control);
        open.push_back(Since(start));

        const auto scrolled = Clock::now();
        SendMessageW(control, WM_VSCROLL, SB_BOTTOM, 0);
        UpdateWindow(control);
        SendMessageW(control, WM_VSCROLL, SB_TOP, 0);
        UpdateWindow(control);
        scroll.push_back(Since(scrolled));

        const auto copied = Clock::now();
        SetFocus(control);
        if (rich) {
            SendMessageW(control, EM_SETSEL, 0, -1);
            SendMessageW(control, WM_COPY, 0, 0);
        } else {
            BYTE keys[256]{};
            GetKeyboardState(keys);
            keys[VK_CONTROL] = 0x80;
            SetKeyboardState(keys);
            SendMessageW(control, WM_KEYDOWN, 'A', 0);
            SendMessageW(control, WM_KEYDOWN, 'C', 0);
            keys[VK_CONTROL] = 0;
            SetKeyboardState(keys);
        }
        copy.push_back(Since(copied));
        const std::size_t length = ClipboardLength(frame);
        std::printf(
                "%ls %ld run %d: open %.1f ms, scroll %.1f ms, copy %.1f ms, copied %zu of %zu\n",
                kind.c_str(), n, run, open.back(), scroll.back(), copy.back(), length, text.size());
        std::fflush(stdout);
        DestroyWindow(control);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("%ls %ld median: open %.1f ms, scroll %.1f ms, copy %.1f ms\n", kind.c_str(), n,
                median(open), median(scroll), median(copy));
    DestroyWindow(frame);
    return 0;
}
