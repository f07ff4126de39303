// Answers GoogleTest's listing as a test program does, and runs its cases: Quick ends at once,
// each Slow case makes a window (so that it needs the X server), leaves a file named after
// itself in the working folder and then waits a minute, long enough to be cancelled.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    const char *filter = "";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            std::puts("Outlive.\n  Quick\n  Slow1\n  Slow2\n  Slow3");
            return 0;
        }
        if (std::strncmp(argv[i], "--gtest_filter=", 15) == 0)
            filter = argv[i] + 15;
    }
    if (std::strcmp(filter, "Outlive.Quick") == 0)
        return 0;
    HWND window = CreateWindowExW(0, L"STATIC", L"outlive", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return 1;
    const std::string name = std::string(filter) + ".running";
    if (FILE *file = std::fopen(name.c_str(), "w"))
        std::fclose(file);
    const DWORD end = GetTickCount() + 60000;
    while (GetTickCount() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(50);
    }
    return 0;
}
