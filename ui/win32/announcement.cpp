#include "ui/win32/announcement.h"

#include "ui/win32/ole_functions.h"

namespace win32 {

const NotificationInterface &SystemNotificationInterface()
{
    static const NotificationInterface system = [] {
        NotificationInterface found;
        // The library stays loaded for the rest of the program.
        if (const HMODULE library = LoadLibraryW(L"uiautomationcore.dll")) {
            // Through void*, since the procedures' types are not FARPROC's.
            const auto entry = [library](const char *name) {
                return reinterpret_cast<void *>(GetProcAddress(library, name));
            };
            found.clientsAreListening = reinterpret_cast<decltype(found.clientsAreListening)>(
                    entry("UiaClientsAreListening"));
            found.hostProviderFromHwnd = reinterpret_cast<decltype(found.hostProviderFromHwnd)>(
                    entry("UiaHostProviderFromHwnd"));
            found.raiseNotificationEvent = reinterpret_cast<decltype(found.raiseNotificationEvent)>(
                    entry("UiaRaiseNotificationEvent"));
        }
        return found;
    }();
    return system;
}

void AnnounceThrough(const NotificationInterface &system, HWND control, std::wstring_view text)
{
    if (!system.clientsAreListening || !system.hostProviderFromHwnd
        || !system.raiseNotificationEvent || !system.clientsAreListening())
        return;
    const OleFunctions &ole = Ole();
    if (!ole.sysAllocStringLen || !ole.sysFreeString)
        return;
    IUnknown *provider = nullptr;
    if (FAILED(system.hostProviderFromHwnd(control, &provider)) || !provider)
        return;
    const BSTR spoken = ole.sysAllocStringLen(text.data(), UINT(text.size()));
    const BSTR activity = ole.sysAllocStringLen(L"Result", 6);
    if (spoken && activity)
        system.raiseNotificationEvent(provider, kNotificationActionCompleted,
                                      kNotificationImportantMostRecent, spoken, activity);
    if (activity)
        ole.sysFreeString(activity);
    if (spoken)
        ole.sysFreeString(spoken);
    provider->Release();
}

void Announce(HWND control, std::wstring_view text)
{
    // No cheaper test for a screen reader comes first: SPI_GETSCREENREADER is not set by every
    // screen reader (Narrator leaves it unset), so the library is asked whether a client listens.
    AnnounceThrough(SystemNotificationInterface(), control, text);
}

} // namespace win32
