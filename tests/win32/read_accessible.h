#pragma once

// Reads what a screen reader gets for a window's client area, through the accessibility interface
// as a screen reader does.

#include "ui/win32/accessible.h"

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace test {

// The name and role a screen reader gets for a window's object (its client area unless told),
// read through the accessibility interface.
struct Accessible
{
    std::wstring name;
    long role = 0;
    HRESULT result = E_FAIL;
};

inline Accessible ReadAccessible(HWND window, LONG object = OBJID_CLIENT)
{
    Accessible seen;
    IAccessible *accessible = nullptr;
    seen.result = AccessibleObjectFromWindow(window, object, win32::kIidAccessible,
                                             reinterpret_cast<void **>(&accessible));
    if (FAILED(seen.result))
        return seen;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name) {
        seen.name.assign(name, SysStringLen(name));
        SysFreeString(name);
    }
    VARIANT role{};
    if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4)
        seen.role = role.lVal;
    accessible->Release();
    return seen;
}

} // namespace test
