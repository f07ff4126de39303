/*
 * Resolves the accessibility and automation functions at run time, once, and hands out the same
 * table on every call. A missing library or function leaves a null pointer in the table, so
 * callers must test a member before calling it.
 */
#include "ui/win32/ole_functions.h"

namespace win32 {

const OleFunctions &Ole()
{
    // A function-local static is initialised once, even if threads race here; a failed load is
    // therefore not tried again.
    static const OleFunctions functions = [] {
        OleFunctions found;
        // The handle is never freed, which keeps the function pointers valid after this
        // initialiser returns.
        const HMODULE accessibility =
                LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const HMODULE automation =
                LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        // Through void*, since the procedures' types are not FARPROC's.
        const auto entry = [](HMODULE library, const char *name) {
            return library ? reinterpret_cast<void *>(GetProcAddress(library, name)) : nullptr;
        };
        found.createStdAccessibleObject =
                reinterpret_cast<decltype(found.createStdAccessibleObject)>(
                        entry(accessibility, "CreateStdAccessibleObject"));
        found.lresultFromObject = reinterpret_cast<decltype(found.lresultFromObject)>(
                entry(accessibility, "LresultFromObject"));
        found.sysAllocStringLen = reinterpret_cast<decltype(found.sysAllocStringLen)>(
                entry(automation, "SysAllocStringLen"));
        found.sysStringLen =
                reinterpret_cast<decltype(found.sysStringLen)>(entry(automation, "SysStringLen"));
        found.sysFreeString =
                reinterpret_cast<decltype(found.sysFreeString)>(entry(automation, "SysFreeString"));
        return found;
    }();
    return functions;
}

} // namespace win32
