#include "ui/win32/last_resort.h"

#include "calc/errors.h"
#include "ui/frame/frame_rules.h"
#include "ui/win32/text.h"

#include <windows.h>

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <typeinfo>

namespace win32 {
namespace {

std::wstring Demangled(const char* name)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::wstring text = Utf16FromUtf8(status == 0 && demangled ? demangled : name);
    std::free(demangled);
    return text;
}

std::wstring ModuleName(const void* address)
{
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        static_cast<const wchar_t*>(address), &module);
    wchar_t path[MAX_PATH] {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring name(path, length);
    if (const std::size_t slash = name.rfind(L'\\'); slash != std::wstring::npos)
        name.erase(0, slash + 1);
    return name;
}

} // namespace

void ShowLastResortReport(std::exception_ptr error) noexcept
{
    const void* caughtAt = __builtin_return_address(0);
    try {
        std::wstring className;
        std::wstring message;
        try {
            std::rethrow_exception(error);
        } catch (const calc::Exception& e) {
            className = Demangled(typeid(e).name());
            message = Utf16FromUtf8(e.Message());
        } catch (const std::exception& e) {
            className = Demangled(typeid(e).name());
            message = Utf16FromUtf8(e.what());
        } catch (...) {
            const std::type_info* type = abi::__cxa_current_exception_type();
            className = type ? Demangled(type->name()) : std::wstring(L"unknown");
        }
        const std::u16string text = frame::LastResortText(AsU16(className),
            AsU16(ModuleName(caughtAt)), reinterpret_cast<std::uintptr_t>(caughtAt),
            AsU16(message), u"\r\n");
        MessageBoxW(nullptr, std::wstring(AsWide(text)).c_str(), L"Application Error",
            MB_OK | MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
        MessageBoxW(nullptr, L"Exception in the last-resort report.", L"Application Error",
            MB_OK | MB_ICONERROR | MB_TASKMODAL);
    }
}

} // namespace win32
