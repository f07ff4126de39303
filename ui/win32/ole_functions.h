#pragma once

#include <windows.h>

#include <oleacc.h>

namespace win32 {

// The few functions of the accessibility and automation libraries (oleacc.dll, oleaut32.dll)
// that the program's answers to screen readers use, loaded on first use, so that a start of the
// program, which no screen reader may ever ask anything, loads neither library (nor what they
// load with them). A member is null where its library or function is missing; the libraries stay
// loaded for the rest of the program.
struct OleFunctions
{
    HRESULT(WINAPI *createStdAccessibleObject)(HWND, LONG, REFIID, void **) = nullptr;
    LRESULT(WINAPI *lresultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
    BSTR(WINAPI *sysAllocStringLen)(const OLECHAR *, UINT) = nullptr;
    UINT(WINAPI *sysStringLen)(BSTR) = nullptr;
    void(WINAPI *sysFreeString)(BSTR) = nullptr;
};

// Loads the libraries on the first call, from the system folder.
const OleFunctions &Ole();

} // namespace win32
