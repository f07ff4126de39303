// A hook that the end-to-end driver sets on the program's thread to change the user's decimal
// symbol from inside the program's own process, as a change of the regional settings would: wine
// keeps each process's regional data from its start, so only a change made in the process itself
// can show whether the program reads the symbol again when the system announces a change.
//
// The driver sends the main window the registered message below with the new symbol in wParam;
// the hook sets it with SetLocaleInfoW before the window sees the message and then signals the
// driver's named event.

#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK
        FormulaSetDecimalHook(int code, WPARAM wParam, LPARAM lParam)
{
    static const UINT setDecimal = RegisterWindowMessageW(L"formula-test-set-decimal");
    if (code == HC_ACTION) {
        const auto *sent = reinterpret_cast<const CWPSTRUCT *>(lParam);
        if (sent->message == setDecimal) {
            const wchar_t symbol[2] = { static_cast<wchar_t>(sent->wParam), L'\0' };
            if (SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol)) {
                if (HANDLE done =
                            OpenEventW(EVENT_MODIFY_STATE, FALSE, L"formula-test-decimal-set")) {
                    SetEvent(done);
                    CloseHandle(done);
                }
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
