#include "ui/win32/accessible.h"

#include "ui/win32/ole_functions.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>
#include <new>
#include <string>

namespace win32 {
namespace {

bool IsSelf(const VARIANT &child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The standard object of a window or its client area, passed through, with a name and role of
// its own.
class NamedClient final : public IAccessible
{
public:
    NamedClient(IAccessible *standard, BSTR name, long role)
        : m_standard(standard), m_name(name), m_role(role)
    {
    }
    NamedClient(const NamedClient &) = delete;
    NamedClient &operator=(const NamedClient &) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)
            || IsEqualIID(iid, kIidAccessible)) {
            *object = static_cast<IAccessible *>(this);
            AddRef();
            return S_OK;
        }
        // Other interfaces of the standard object (IEnumVARIANT, IOleWindow) answer for it.
        return m_standard->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        return m_standard->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override
    {
        return m_standard->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT count, LCID locale,
                                            DISPID *ids) override
    {
        return m_standard->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS *parameters, VARIANT *result, EXCEPINFO *exception,
                                     UINT *argumentError) override
    {
        return m_standard->Invoke(id, iid, locale, flags, parameters, result, exception,
                                  argumentError);
    }

    // IAccessible: the name and the role are ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override
    {
        if (!IsSelf(child))
            return m_standard->get_accName(child, name);
        if (!name)
            return E_POINTER;
        *name = Ole().sysAllocStringLen(m_name, Ole().sysStringLen(m_name));
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override
    {
        if (!IsSelf(child))
            return m_standard->get_accRole(child, role);
        if (!role)
            return E_POINTER;
        role->vt = VT_I4;
        role->lVal = m_role;
        return S_OK;
    }

    // IAccessible: the rest as the standard object answers.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override
    {
        return m_standard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long *count) override
    {
        return m_standard->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **object) override
    {
        return m_standard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override
    {
        return m_standard->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *text) override
    {
        return m_standard->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override
    {
        return m_standard->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *help) override
    {
        return m_standard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, long *topic) override
    {
        return m_standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *shortcut) override
    {
        return m_standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *child) override
    {
        return m_standard->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *children) override
    {
        return m_standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *action) override
    {
        return m_standard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return m_standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long *left, long *top, long *width, long *height,
                                          VARIANT child) override
    {
        return m_standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT *end) override
    {
        return m_standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT *child) override
    {
        return m_standard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return m_standard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~NamedClient()
    {
        Ole().sysFreeString(m_name);
        m_standard->Release();
    }

    IAccessible *m_standard;
    BSTR m_name;
    long m_role;
    std::atomic<ULONG> m_references{ 1 };
};

} // namespace

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, std::wstring_view name,
                        long role, LONG object)
{
    if (static_cast<LONG>(lParam) != object)
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    // The libraries are loaded here, on the first question of a screen reader.
    const OleFunctions &ole = Ole();
    if (!ole.createStdAccessibleObject || !ole.lresultFromObject || !ole.sysAllocStringLen
        || !ole.sysStringLen || !ole.sysFreeString)
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    IAccessible *standard = nullptr;
    if (FAILED(ole.createStdAccessibleObject(window, object, kIidAccessible,
                                             reinterpret_cast<void **>(&standard))))
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    const BSTR copy = ole.sysAllocStringLen(name.data(), UINT(name.size()));
    if (!copy) {
        standard->Release();
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    }
    auto *named = new (std::nothrow) NamedClient(standard, copy, role);
    if (!named) {
        ole.sysFreeString(copy);
        standard->Release();
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    }
    const LRESULT result = ole.lresultFromObject(kIidAccessible, wParam, named);
    named->Release();
    return result;
}

namespace {

LRESULT CALLBACK NamedControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR, DWORD_PTR data)
{
    const auto *named = reinterpret_cast<const std::pair<std::wstring, long> *>(data);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(control, &NamedControlProc, 0);
        delete named;
    } else if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        return AnswerGetObject(control, wParam, lParam, named->first, named->second);
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

} // namespace

bool NameForScreenReaders(HWND control, std::wstring_view name, long role)
{
    auto *named = new (std::nothrow) std::pair<std::wstring, long>(name, role);
    if (!named)
        return false;
    if (!SetWindowSubclass(control, &NamedControlProc, 0, reinterpret_cast<DWORD_PTR>(named))) {
        delete named;
        return false;
    }
    return true;
}

} // namespace win32
