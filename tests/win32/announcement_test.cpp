/*
 * Tests how a text is announced to screen readers, first against a fake system and then against
 * the real library. The fake is a table of plain functions, which can carry no state of their own,
 * so what they are told to answer and what they receive is kept in globals that each test clears
 * or restores. The last two tests depend on their order: one needs the automation library not yet
 * loaded, and the next needs it loaded.
 */
#include "ui/win32/announcement.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// A provider that counts its references, and what the fake system was asked to raise.
struct FakeProvider : IUnknown
{
    // The one reference stands for the global object itself. Release never deletes, so a balanced
    // announcement brings the count back to 1.
    ULONG references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

struct Raised
{
    // Raise is not told the window, so this is the one HostProvider was last asked about.
    HWND window;
    IUnknown *provider;
    int kind;
    int processing;
    std::wstring text;
    std::wstring activity;
};

FakeProvider g_provider;
HWND g_askedFor = nullptr;
bool g_listening = true;
std::vector<Raised> g_raised;

BOOL WINAPI Listening()
{
    return g_listening;
}
HRESULT WINAPI HostProvider(HWND window, IUnknown **provider)
{
    g_askedFor = window;
    // The reference passes to the caller, as COM requires for a returned interface, so the
    // announcing code has to release it.
    g_provider.AddRef();
    *provider = &g_provider;
    return S_OK;
}
HRESULT WINAPI Raise(IUnknown *provider, int kind, int processing, BSTR text, BSTR activity)
{
    // The length comes from the BSTR and not from a terminator, so a text such as "a\0b" is
    // recorded with all its three characters.
    g_raised.push_back({ g_askedFor, provider, kind, processing,
                         std::wstring(text, SysStringLen(text)),
                         std::wstring(activity, SysStringLen(activity)) });
    return S_OK;
}

// A number in the place of a window; the fakes only store it for comparison.
const HWND kControl = reinterpret_cast<HWND>(0x1234);

TEST(Announcement, TheWholeTextIsRaisedForTheControlsElementAndTheProviderReleased)
{
    const win32::NotificationInterface system{ &Listening, &HostProvider, &Raise };
    for (const std::wstring &text :
         { std::wstring(L"37.4966665185053"), std::wstring(L"6,48074069840786"),
           std::wstring(L"a\0b", 3), std::wstring(100000, L'7') }) {
        SCOPED_TRACE(text.size());
        g_raised.clear();
        win32::AnnounceThrough(system, kControl, text);
        // Stops the test here if nothing was raised, before the first element is read.
        ASSERT_EQ(g_raised.size(), 1u);
        EXPECT_EQ(g_raised[0].window, kControl);
        EXPECT_EQ(g_raised[0].provider, &g_provider);
        EXPECT_EQ(g_raised[0].kind, win32::kNotificationActionCompleted);
        EXPECT_EQ(g_raised[0].processing, win32::kNotificationImportantMostRecent);
        EXPECT_EQ(g_raised[0].text, text);
        EXPECT_FALSE(g_raised[0].activity.empty());
        // 1 at the start, plus the reference from HostProvider, less the release by the announcing
        // code.
        EXPECT_EQ(g_provider.references, 1u);
    }
}

TEST(Announcement, NothingIsRaisedWithoutAListenerOrAnEntryPoint)
{
    struct Case
    {
        const char *what;
        win32::NotificationInterface system;
        bool listening;
    };
    // Each case takes away one thing only and leaves the rest in place, so a missing check shows
    // up under its own name.
    const Case cases[] = {
        { "no client listens", { &Listening, &HostProvider, &Raise }, false },
        { "no UiaClientsAreListening", { nullptr, &HostProvider, &Raise }, true },
        { "no UiaHostProviderFromHwnd", { &Listening, nullptr, &Raise }, true },
        { "no UiaRaiseNotificationEvent (wine 8.0)", { &Listening, &HostProvider, nullptr }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_raised.clear();
        g_listening = c.listening;
        win32::AnnounceThrough(c.system, kControl, L"1");
        EXPECT_TRUE(g_raised.empty());
        // Holds whether or not the provider was fetched before the announcement was given up.
        EXPECT_EQ(g_provider.references, 1u);
    }
    // Later tests expect the fake to be listening.
    g_listening = true;
}

TEST(Announcement, TheLibraryIsLoadedByTheFirstAnnouncementOnly)
{
    // Fails if anything earlier in this process has loaded the library, so no test that does may
    // run before this one.
    ASSERT_EQ(GetModuleHandleW(L"uiautomationcore.dll"), nullptr);
    win32::Announce(kControl, L"1");
    EXPECT_NE(GetModuleHandleW(L"uiautomationcore.dll"), nullptr);
}

TEST(Announcement, TheSystemsEntryPointsAreThoseItHas)
{
    // What wine cannot show: its uiautomationcore.dll has no notification event, so the
    // program's announcement reaches no screen reader there. The rest is held to the fake above.
    const win32::NotificationInterface &system = win32::SystemNotificationInterface();
    // GetModuleHandleW does not load anything; the library has to be in the process by now.
    const HMODULE library = GetModuleHandleW(L"uiautomationcore.dll");
    ASSERT_NE(library, nullptr);
    for (const auto &[name, entry] :
         { std::pair{ "UiaClientsAreListening", bool(system.clientsAreListening) },
           std::pair{ "UiaHostProviderFromHwnd", bool(system.hostProviderFromHwnd) },
           std::pair{ "UiaRaiseNotificationEvent", bool(system.raiseNotificationEvent) } }) {
        SCOPED_TRACE(name);
        // An entry must be set exactly when the library exports that name, so the test holds on
        // systems with and without it.
        EXPECT_EQ(entry, GetProcAddress(library, name) != nullptr);
    }
    std::printf("this system raises notifications: %s\n",
                system.raiseNotificationEvent ? "yes" : "no");
}

} // namespace
