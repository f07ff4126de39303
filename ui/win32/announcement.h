#pragma once

// A text given to a screen reader to speak without the focus moving, as the calculator that ships
// with Windows announces its display: UI Automation's notification event, raised for the element
// of a control.

#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include <string_view>

namespace win32 {

// The system's entry points for a notification; each is null where the system has none
// (UiaRaiseNotificationEvent came with Windows 10 version 1709; wine 8.0 has none).
struct NotificationInterface
{
    BOOL(WINAPI *clientsAreListening)() = nullptr;
    // The provider comes back as an IRawElementProviderSimple, which is all it is used as here.
    HRESULT(WINAPI *hostProviderFromHwnd)(HWND window, IUnknown **provider) = nullptr;
    HRESULT(WINAPI *raiseNotificationEvent)
    (IUnknown *provider, int kind, int processing, BSTR text, BSTR activityId) = nullptr;
};

// UI Automation's NotificationKind_ActionCompleted and NotificationProcessing_ImportantMostRecent:
// the result of an action, of which only the newest is worth speaking.
inline constexpr int kNotificationActionCompleted = 2;
inline constexpr int kNotificationImportantMostRecent = 1;

// Returns the entry points of uiautomationcore.dll, which is loaded on the first call only.
const NotificationInterface &SystemNotificationInterface();

// Raises, through `system`, a notification that the action on `control` completed with `text`,
// when every entry point is there and a client listens. Never fails: a screen reader that does
// not get the text leaves the program as it is.
void AnnounceThrough(const NotificationInterface &system, HWND control, std::wstring_view text);

// Announces `text` for `control` to a screen reader through the system's interface, which the
// first announcement loads (12 to 28 ms under wine).
void Announce(HWND control, std::wstring_view text);

} // namespace win32
