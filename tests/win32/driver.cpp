// Drives the running Windows program from outside as the end-to-end test needs: finds its
// windows, sets and reads the texts of its controls, presses keys and the mouse through
// SendInput, clicks the button, waits for the error box and reads it, and sends the system's
// notices (settings change, end of session). It works on another process's windows only through
// messages and the window manager functions, as a person's input and the system would.
//
//   formula_driver COMMAND [ARGUMENT...]   one command, its answer on standard output
//   formula_driver serve                   one command per line of standard input, fields
//                                          separated by tabs, one answer line each
//
// Texts in arguments and answers are UTF-8 with backslash escapes: \\ \t \n \r \0, \xHH for the
// other control characters, \uXXXX for any UTF-16 unit (so lone surrogates travel too). A text
// argument of the form "repeat:N:UNIT" stands for UNIT repeated N times. An answer starts with
// "ok" or "fail", then tab-separated fields. Every wait is bounded and keeps answering this
// process's own message queue; the exit code is 0 for ok, 1 for fail, 2 for a usage error.

#ifndef NOMINMAX
#  define NOMINMAX
#endif
#include <windows.h>

#include "tests/win32/read_accessible.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kMainCaption[] = L"Функция";
constexpr wchar_t kApplicationClass[] = L"TApplication";
constexpr wchar_t kBoxClass[] = L"#32770";
constexpr int kBoxTextId = 0xFFFF;
constexpr DWORD kDefaultTimeout = 10000;

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// --- texts -------------------------------------------------------------------------------------

std::wstring FromUtf8(const std::string &bytes)
{
    if (bytes.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), text.data(), length);
    return text;
}

std::string ToUtf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    throw Failure("bad hexadecimal digit in an escape");
}

std::wstring Unescape(const std::wstring &field)
{
    std::wstring text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != L'\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const wchar_t kind = field[++i];
        auto hex = [&](std::size_t digits) {
            if (i + digits >= field.size())
                throw Failure("escape cut short");
            unsigned value = 0;
            for (std::size_t d = 0; d < digits; ++d)
                value = value * 16 + unsigned(HexDigit(field[++i]));
            return wchar_t(value);
        };
        switch (kind) {
        case L'n':
            text += L'\n';
            break;
        case L'r':
            text += L'\r';
            break;
        case L't':
            text += L'\t';
            break;
        case L'0':
            text += L'\0';
            break;
        case L'\\':
            text += L'\\';
            break;
        case L'x':
            text += hex(2);
            break;
        case L'u':
            text += hex(4);
            break;
        default:
            throw Failure("unknown escape");
        }
    }
    return text;
}

// A text argument: escapes resolved, "repeat:N:UNIT" expanded.
std::wstring TextArgument(const std::wstring &field)
{
    const std::wstring prefix = L"repeat:";
    if (field.compare(0, prefix.size(), prefix) == 0) {
        const std::size_t colon = field.find(L':', prefix.size());
        if (colon == std::wstring::npos)
            throw Failure("repeat:N:UNIT needs a count and a unit");
        const long count = std::wcstol(field.substr(prefix.size(), colon - prefix.size()).c_str(),
                                       nullptr, 10);
        const std::wstring unit = Unescape(field.substr(colon + 1));
        std::wstring text;
        text.reserve(unit.size() * std::size_t(std::max(count, 0L)));
        for (long n = 0; n < count; ++n)
            text += unit;
        return text;
    }
    return Unescape(field);
}

std::string Escape(const std::wstring &text)
{
    std::wstring plain;
    std::string out;
    auto flush = [&] {
        out += ToUtf8(plain);
        plain.clear();
    };
    char buffer[8];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            plain += c;
            plain += text[++i];
            continue;
        }
        const char *named = c == L'\\' ? "\\\\"
                : c == L'\t'           ? "\\t"
                : c == L'\n'           ? "\\n"
                : c == L'\r'           ? "\\r"
                : c == L'\0'           ? "\\0"
                                       : nullptr;
        if (named) {
            flush();
            out += named;
        } else if (c < 0x20 || c == 0x7F) {
            flush();
            std::snprintf(buffer, sizeof buffer, "\\x%02X", unsigned(c));
            out += buffer;
        } else if (high || low) {
            flush();
            std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(c));
            out += buffer;
        } else {
            plain += c;
        }
    }
    flush();
    return out;
}

// --- waiting -----------------------------------------------------------------------------------

// Handles whatever reached this thread's queue, so that nothing another process sends here
// waits on us.
void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Waits up to `milliseconds` while answering the queue.
void Pause(DWORD milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        PumpMessages();
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(end - now), QS_ALLINPUT);
    }
}

// Polls `condition` every 10 ms for up to `milliseconds`; true once it holds.
bool WaitFor(DWORD milliseconds, const std::function<bool()> &condition)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount64() >= end)
            return false;
        Pause(10);
    }
}

// --- the program's windows ---------------------------------------------------------------------

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring CaptionOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(std::size_t(length) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    text.resize(std::size_t(std::max(got, 0)));
    return text;
}

std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> windows;
    EnumWindows(
            [](HWND window, LPARAM list) -> BOOL {
                reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
    return windows;
}

DWORD ProcessOf(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

HWND FindMainWindow()
{
    for (HWND window : TopLevelWindows())
        if (IsWindowVisible(window) && CaptionOf(window) == kMainCaption)
            return window;
    return nullptr;
}

HWND MainWindow()
{
    HWND window = FindMainWindow();
    if (!window)
        throw Failure("no visible window captioned \"Функция\"");
    return window;
}

HWND ApplicationWindow(HWND main)
{
    const DWORD process = ProcessOf(main);
    for (HWND window : TopLevelWindows())
        if (ProcessOf(window) == process && ClassOf(window) == kApplicationClass)
            return window;
    throw Failure("the program has no top-level window of class TApplication");
}

HWND Control(int id)
{
    HWND control = GetDlgItem(MainWindow(), id);
    if (!control)
        throw Failure("the window has no control with ID " + std::to_string(id));
    return control;
}

// The visible message boxes of the program's process.
std::vector<HWND> Boxes(DWORD process)
{
    std::vector<HWND> boxes;
    for (HWND window : TopLevelWindows())
        if (ProcessOf(window) == process && IsWindowVisible(window) && ClassOf(window) == kBoxClass)
            boxes.push_back(window);
    return boxes;
}

// The whole text of a window of another process. WM_GETTEXTLENGTH and WM_GETTEXT are two
// messages, and the text may change in between: read until two reads in a row agree.
std::wstring ReadText(HWND window)
{
    std::wstring previous;
    bool havePrevious = false;
    for (int attempt = 0; attempt < 50; ++attempt) {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
            throw Failure("the window does not answer WM_GETTEXTLENGTH");
        std::wstring text(std::size_t(length) + 2, L'\0');
        DWORD_PTR got = 0;
        if (!SendMessageTimeoutW(window, WM_GETTEXT, WPARAM(text.size()),
                                 reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                                 &got))
            throw Failure("the window does not answer WM_GETTEXT");
        if (got > length) {
            havePrevious = false;
            continue;
        }
        text.resize(std::size_t(got));
        if (got == length && havePrevious && text == previous)
            return text;
        previous = std::move(text);
        havePrevious = got == length;
        Pause(5);
    }
    throw Failure("the text kept changing while it was read");
}

// --- input -------------------------------------------------------------------------------------

void Send(std::vector<INPUT> &inputs)
{
    for (std::size_t done = 0; done < inputs.size();) {
        const UINT chunk = UINT(std::min<std::size_t>(inputs.size() - done, 512));
        const UINT sent = SendInput(chunk, inputs.data() + done, sizeof(INPUT));
        if (sent == 0)
            throw Failure("SendInput was refused");
        done += sent;
        PumpMessages();
    }
}

INPUT Key(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = WORD(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (virtualKey == VK_LEFT || virtualKey == VK_RIGHT || virtualKey == VK_UP
        || virtualKey == VK_DOWN || virtualKey == VK_DELETE || virtualKey == VK_HOME
        || virtualKey == VK_END)
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    return input;
}

// Each UTF-16 unit as a key of its own (VK_PACKET), as an input method delivers text.
void TypeText(const std::wstring &text)
{
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        for (bool up : { false, true }) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = WORD(c);
            input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    }
    Send(inputs);
}

WORD VirtualKey(std::wstring name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](wchar_t c) { return wchar_t(std::towlower(c)); });
    static const std::map<std::wstring, WORD> keys = {
        { L"tab", VK_TAB },        { L"return", VK_RETURN }, { L"enter", VK_RETURN },
        { L"space", VK_SPACE },    { L"escape", VK_ESCAPE }, { L"left", VK_LEFT },
        { L"right", VK_RIGHT },    { L"up", VK_UP },         { L"down", VK_DOWN },
        { L"backspace", VK_BACK }, { L"delete", VK_DELETE }, { L"home", VK_HOME },
        { L"end", VK_END },        { L"f4", VK_F4 },         { L"shift", VK_SHIFT },
        { L"ctrl", VK_CONTROL },   { L"alt", VK_MENU },
    };
    if (const auto found = keys.find(name); found != keys.end())
        return found->second;
    if (name.size() == 1
        && ((name[0] >= L'a' && name[0] <= L'z') || (name[0] >= L'0' && name[0] <= L'9')))
        return WORD(std::towupper(name[0]));
    throw Failure("unknown key " + ToUtf8(name));
}

// Presses a chord such as "shift+tab": the modifiers down, the key down and up, modifiers up.
void PressChord(const std::wstring &chord)
{
    std::vector<WORD> keys;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = chord.find(L'+', start);
        keys.push_back(VirtualKey(chord.substr(start, plus - start)));
        if (plus == std::wstring::npos)
            break;
        start = plus + 1;
    }
    std::vector<INPUT> inputs;
    for (WORD key : keys)
        inputs.push_back(Key(key, false));
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        inputs.push_back(Key(*key, true));
    Send(inputs);
}

void MouseClick(int x, int y, bool right)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    std::vector<INPUT> inputs(3);
    for (INPUT &input : inputs)
        input.type = INPUT_MOUSE;
    inputs[0].mi.dx = LONG((x * 65536 + width / 2) / width);
    inputs[0].mi.dy = LONG((y * 65536 + height / 2) / height);
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    Send(inputs);
}

POINT CentreOf(HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    return { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
}

int FocusedControlId(HWND main)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info))
        throw Failure("GetGUIThreadInfo failed");
    if (!info.hwndFocus)
        return 0;
    if (info.hwndFocus == main)
        return -1;
    return GetDlgCtrlID(info.hwndFocus);
}

// --- commands ----------------------------------------------------------------------------------

using Arguments = std::vector<std::wstring>;
using Answer = std::vector<std::string>;

ULONGLONG lastClick = 0;

const std::wstring &Argument(const Arguments &arguments, std::size_t index, const char *what)
{
    if (index >= arguments.size())
        throw Failure(std::string("missing argument: ") + what);
    return arguments[index];
}

long Number(const Arguments &arguments, std::size_t index, const char *what)
{
    return std::wcstol(Argument(arguments, index, what).c_str(), nullptr, 0);
}

DWORD TimeoutArgument(const Arguments &arguments, std::size_t index)
{
    return index < arguments.size() ? DWORD(std::wcstoul(arguments[index].c_str(), nullptr, 10))
                                    : kDefaultTimeout;
}

std::string RectText(const RECT &rect)
{
    return std::to_string(rect.left) + " " + std::to_string(rect.top) + " "
            + std::to_string(rect.right - rect.left) + " " + std::to_string(rect.bottom - rect.top);
}

// wait-window [TIMEOUT]: waits for the main window; answers the process id, the title (text of
// the application window), the class of the main window's owner, whether that owner is the
// application window, the application window's size and whether it is visible.
Answer WaitWindow(const Arguments &arguments)
{
    HWND main = nullptr;
    if (!WaitFor(TimeoutArgument(arguments, 0),
                 [&] { return (main = FindMainWindow()) != nullptr; }))
        throw Failure("no visible window captioned \"Функция\" appeared");
    HWND application = ApplicationWindow(main);
    HWND owner = GetWindow(main, GW_OWNER);
    RECT rect{};
    GetWindowRect(application, &rect);
    return { std::to_string(ProcessOf(main)),
             Escape(CaptionOf(application)),
             owner ? Escape(ClassOf(owner)) : "(none)",
             owner == application ? "owned-by-application" : "not-owned-by-application",
             std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top),
             IsWindowVisible(application) ? "application-visible" : "application-hidden" };
}

// wait-gone [TIMEOUT]: waits until the main window no longer exists.
Answer WaitGone(const Arguments &arguments)
{
    if (!WaitFor(TimeoutArgument(arguments, 0), [] { return FindMainWindow() == nullptr; }))
        throw Failure("the window is still there");
    return {};
}

Answer SetText(const Arguments &arguments)
{
    HWND control = Control(int(Number(arguments, 0, "control ID")));
    const std::wstring text = TextArgument(Argument(arguments, 1, "text"));
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_ABORTIFHUNG, 10000, &result))
        throw Failure("the control does not answer WM_SETTEXT");
    return {};
}

Answer GetText(const Arguments &arguments)
{
    return { Escape(ReadText(Control(int(Number(arguments, 0, "control ID"))))) };
}

// length ID: the length of the control's text, for texts too long to pass around.
Answer Length(const Arguments &arguments)
{
    return { std::to_string(ReadText(Control(int(Number(arguments, 0, "control ID")))).size()) };
}

// wait-text ID TEXT [TIMEOUT]: waits until the control holds exactly TEXT.
Answer WaitText(const Arguments &arguments)
{
    HWND control = Control(int(Number(arguments, 0, "control ID")));
    const std::wstring expected = TextArgument(Argument(arguments, 1, "text"));
    std::wstring text;
    if (!WaitFor(TimeoutArgument(arguments, 2),
                 [&] { return (text = ReadText(control)) == expected; }))
        throw Failure("the control holds '" + Escape(text.substr(0, 200)) + "'");
    return {};
}

Answer Selection(const Arguments &arguments)
{
    HWND control = Control(int(Number(arguments, 0, "control ID")));
    DWORD start = 0, end = 0;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                             reinterpret_cast<LPARAM>(&end), SMTO_ABORTIFHUNG, 5000, &result))
        throw Failure("the control does not answer EM_GETSEL");
    return { std::to_string(start), std::to_string(end) };
}

Answer Type(const Arguments &arguments)
{
    TypeText(TextArgument(Argument(arguments, 0, "text")));
    return {};
}

Answer Keys(const Arguments &arguments)
{
    for (const std::wstring &chord : arguments)
        PressChord(chord);
    return {};
}

// click ID: the button's click, posted: a sent click would wait for the error box to close.
Answer Click(const Arguments &arguments)
{
    HWND control = Control(int(Number(arguments, 0, "control ID")));
    lastClick = GetTickCount64();
    if (!PostMessageW(control, BM_CLICK, 0, 0))
        throw Failure("cannot post BM_CLICK");
    return {};
}

// mouse-click ID [right]: a real press of the mouse button at the centre of the control.
Answer MouseClickCommand(const Arguments &arguments)
{
    const POINT centre = CentreOf(Control(int(Number(arguments, 0, "control ID"))));
    lastClick = GetTickCount64();
    MouseClick(centre.x, centre.y, arguments.size() > 1 && arguments[1] == L"right");
    return { std::to_string(centre.x), std::to_string(centre.y) };
}

// focus: the ID of the control that has the keyboard focus (0: none, -1: the window itself),
// and the caption and class of the foreground window.
Answer Focus(const Arguments &)
{
    HWND main = MainWindow();
    HWND foreground = GetForegroundWindow();
    return { std::to_string(FocusedControlId(main)),
             foreground ? Escape(CaptionOf(foreground)) : "(none)",
             foreground ? Escape(ClassOf(foreground)) : "(none)" };
}

// wait-focus ID [TIMEOUT]
Answer WaitFocus(const Arguments &arguments)
{
    HWND main = MainWindow();
    const int expected = int(Number(arguments, 0, "control ID"));
    int focused = 0;
    if (!WaitFor(TimeoutArgument(arguments, 1),
                 [&] { return (focused = FocusedControlId(main)) == expected; }))
        throw Failure("the focus is on " + std::to_string(focused));
    return {};
}

HWND WaitForBox(HWND main, DWORD timeout)
{
    const DWORD process = ProcessOf(main);
    std::vector<HWND> boxes;
    if (!WaitFor(timeout, [&] { return !(boxes = Boxes(process)).empty(); }))
        throw Failure("no message box of the program appeared");
    return boxes.front();
}

RECT BoxRect(HWND box)
{
    RECT rect{};
    GetWindowRect(box, &rect);
    return rect;
}

// accessible ID|box|main [TIMEOUT]: what a screen reader gets for a control of the main window,
// for the text of the program's message box (its static or view 0xFFFF), or for the main window
// itself (its window object), read through the accessibility interface. Answers: the name's
// length, the name, the role.
Answer AccessibleCommand(const Arguments &arguments)
{
    const std::wstring which = Argument(arguments, 0, "control ID or box");
    HWND window = nullptr;
    if (which == L"box") {
        window = GetDlgItem(WaitForBox(MainWindow(), TimeoutArgument(arguments, 1)), kBoxTextId);
        if (!window)
            throw Failure("the box has no text 0xFFFF");
    } else if (which == L"main") {
        const test::Accessible seen = test::ReadAccessible(MainWindow(), OBJID_WINDOW);
        if (FAILED(seen.result))
            throw Failure("AccessibleObjectFromWindow failed: "
                          + std::to_string(unsigned(seen.result)));
        return { std::to_string(seen.name.size()), Escape(seen.name), std::to_string(seen.role) };
    } else {
        window = Control(int(Number(arguments, 0, "control ID")));
    }
    const test::Accessible seen = test::ReadAccessible(window);
    if (FAILED(seen.result))
        throw Failure("AccessibleObjectFromWindow failed: "
                      + std::to_string(unsigned(seen.result)));
    return { std::to_string(seen.name.size()), Escape(seen.name), std::to_string(seen.role) };
}

// box [TIMEOUT]: waits for the program's message box. Answers: the milliseconds since the last
// click of this driver (-1 if none since the last box), the number of boxes open, the caption, the
// owner's class and text, whether the main window is disabled, the text of the box's static 0xFFFF,
// the class and text of its button 1, and the box's rectangle on the screen.
Answer Box(const Arguments &arguments)
{
    HWND main = MainWindow();
    HWND box = WaitForBox(main, TimeoutArgument(arguments, 0));
    const long long waited = lastClick ? (long long)(GetTickCount64() - lastClick) : -1;
    lastClick = 0;
    HWND text = GetDlgItem(box, kBoxTextId);
    HWND ok = GetDlgItem(box, IDOK);
    HWND owner = GetWindow(box, GW_OWNER);
    return { std::to_string(waited),
             std::to_string(Boxes(ProcessOf(main)).size()),
             Escape(CaptionOf(box)),
             owner ? Escape(ClassOf(owner)) : "(none)",
             owner ? Escape(CaptionOf(owner)) : "(none)",
             IsWindowEnabled(main) ? "main-enabled" : "main-disabled",
             text ? Escape(ReadText(text)) : "(no static 0xFFFF)",
             ok ? Escape(ClassOf(ok)) + ":" + Escape(ReadText(ok)) : "(no button 1)",
             RectText(BoxRect(box)),
             text ? Escape(ClassOf(text)) : "(none)" };
}

// box-equals TIMEOUT TEXT...: the box's text compared in here with the texts joined, for texts
// too long to pass back.
Answer BoxEquals(const Arguments &arguments)
{
    HWND main = MainWindow();
    std::wstring expected;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        expected += TextArgument(arguments[i]);
    HWND box = WaitForBox(main, TimeoutArgument(arguments, 0));
    const long long waited = lastClick ? (long long)(GetTickCount64() - lastClick) : -1;
    lastClick = 0;
    HWND text = GetDlgItem(box, kBoxTextId);
    if (!text)
        throw Failure("the box has no static 0xFFFF");
    const std::wstring shown = ReadText(text);
    if (shown != expected) {
        std::size_t at = 0;
        while (at < shown.size() && at < expected.size() && shown[at] == expected[at])
            ++at;
        throw Failure("the box's text differs at unit " + std::to_string(at) + " (length "
                      + std::to_string(shown.size()) + ", expected "
                      + std::to_string(expected.size()) + "): '" + Escape(shown.substr(at, 40))
                      + "'");
    }
    return { std::to_string(waited), std::to_string(shown.size()) };
}

// box-ok [TIMEOUT]: presses the box's OK button and waits until no box is open and the main
// window is enabled again. Answers the milliseconds that took.
Answer BoxOk(const Arguments &arguments)
{
    HWND main = MainWindow();
    const DWORD timeout = TimeoutArgument(arguments, 0);
    HWND box = WaitForBox(main, timeout);
    HWND ok = GetDlgItem(box, IDOK);
    if (!ok)
        throw Failure("the box has no button 1");
    const ULONGLONG start = GetTickCount64();
    PostMessageW(ok, BM_CLICK, 0, 0);
    const DWORD process = ProcessOf(main);
    if (!WaitFor(timeout, [&] { return Boxes(process).empty() && IsWindowEnabled(main); }))
        throw Failure("the box is still open or the window still disabled");
    return { std::to_string(GetTickCount64() - start) };
}

// wait-no-box [TIMEOUT]: waits until the program shows no message box.
Answer WaitNoBox(const Arguments &arguments)
{
    HWND main = MainWindow();
    const DWORD process = ProcessOf(main);
    const ULONGLONG start = GetTickCount64();
    if (!WaitFor(TimeoutArgument(arguments, 0),
                 [&] { return Boxes(process).empty() && IsWindowEnabled(main); }))
        throw Failure("the box is still open or the window still disabled");
    return { std::to_string(GetTickCount64() - start) };
}

// line ID N: where displayed line N of an edit control starts and how many characters it has.
Answer Line(const Arguments &arguments)
{
    HWND control = Control(int(Number(arguments, 0, "control ID")));
    const WPARAM line = WPARAM(Number(arguments, 1, "line"));
    DWORD_PTR start = 0, length = 0, count = 0;
    if (!SendMessageTimeoutW(control, EM_GETLINECOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count)
        || !SendMessageTimeoutW(control, EM_LINEINDEX, line, 0, SMTO_ABORTIFHUNG, 5000, &start)
        || !SendMessageTimeoutW(control, EM_LINELENGTH, start, 0, SMTO_ABORTIFHUNG, 5000, &length))
        throw Failure("the control does not answer");
    return { std::to_string(LONG_PTR(start)), std::to_string(length), std::to_string(count) };
}

// line-text ID N|visible: the text of displayed line N of an edit control, or of the first line
// it shows (the one a box one line high shows), as the control breaks its lines.
Answer LineText(const Arguments &arguments)
{
    HWND control = Control(int(Number(arguments, 0, "control ID")));
    const std::wstring &which = Argument(arguments, 1, "line");
    DWORD_PTR line = 0, start = 0, length = 0;
    if (which == L"visible") {
        if (!SendMessageTimeoutW(control, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 5000,
                                 &line))
            throw Failure("the control does not answer EM_GETFIRSTVISIBLELINE");
    } else {
        line = DWORD_PTR(std::wcstol(which.c_str(), nullptr, 10));
    }
    if (!SendMessageTimeoutW(control, EM_LINEINDEX, line, 0, SMTO_ABORTIFHUNG, 5000, &start)
        || !SendMessageTimeoutW(control, EM_LINELENGTH, start, 0, SMTO_ABORTIFHUNG, 5000, &length))
        throw Failure("the control does not answer");
    const std::wstring text = ReadText(control);
    if (LONG_PTR(start) < 0 || start > text.size())
        throw Failure("the control has no line " + std::to_string(line));
    return { Escape(text.substr(start, length)), std::to_string(line) };
}

// clipboard: the clipboard's Unicode text ("(no text)" when it holds none).
Answer ClipboardCommand(const Arguments &)
{
    bool opened = false;
    WaitFor(3000, [&] { return (opened = OpenClipboard(nullptr)) != false; });
    if (!opened)
        throw Failure("cannot open the clipboard");
    std::wstring text;
    bool found = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *units = static_cast<const wchar_t *>(GlobalLock(data))) {
            const std::size_t limit = GlobalSize(data) / sizeof(wchar_t);
            text.assign(units, std::find(units, units + limit, L'\0'));
            found = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return { found ? Escape(text) : "(no text)" };
}

// box-control-rect ID [TIMEOUT]: the screen rectangle of control ID of the program's message box.
Answer BoxControlRect(const Arguments &arguments)
{
    HWND box = WaitForBox(MainWindow(), TimeoutArgument(arguments, 1));
    HWND control = GetDlgItem(box, int(Number(arguments, 0, "control ID")));
    if (!control)
        throw Failure("the box has no such control");
    RECT rect{};
    GetWindowRect(control, &rect);
    return { RectText(rect) };
}

// announced: the last text the program gave a screen reader to speak. A program announces a text
// through UI Automation's notification event (UiaRaiseNotificationEvent), which this driver
// cannot listen to; where the system has no such event, no program can announce anything. The
// answer is a failure either way, saying which.
Answer Announced(const Arguments &)
{
    HMODULE automation = LoadLibraryW(L"uiautomationcore.dll");
    const bool raises = automation && GetProcAddress(automation, "UiaRaiseNotificationEvent");
    if (automation)
        FreeLibrary(automation);
    if (!raises)
        throw Failure("this system's uiautomationcore.dll has no UiaRaiseNotificationEvent, so no "
                      "program here can announce a text");
    throw Failure(
            "this system raises UI Automation notifications, which this driver cannot listen to");
}

// no-box: fails if the program shows a message box now.
Answer NoBox(const Arguments &)
{
    HWND main = MainWindow();
    const std::size_t open = Boxes(ProcessOf(main)).size();
    if (open)
        throw Failure(std::to_string(open) + " message box(es) open");
    return { IsWindowEnabled(main) ? "main-enabled" : "main-disabled" };
}

// paste-clipboard TEXT: puts TEXT on the clipboard as Unicode text, the whole of it, a NUL
// inside included; what a program pastes ends at the first NUL.
Answer PasteClipboard(const Arguments &arguments)
{
    const std::wstring text = TextArgument(Argument(arguments, 0, "text"));
    bool opened = false;
    WaitFor(3000, [&] { return (opened = OpenClipboard(nullptr)) != false; });
    if (!opened)
        throw Failure("cannot open the clipboard");
    EmptyClipboard();
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) {
        CloseClipboard();
        throw Failure("out of memory");
    }
    void *data = GlobalLock(memory);
    std::memcpy(data, text.c_str(), bytes);
    GlobalUnlock(memory);
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!set) {
        GlobalFree(memory);
        throw Failure("SetClipboardData failed");
    }
    return {};
}

// paste ID [TIMEOUT]: what Ctrl+V sends the box, WM_PASTE, sent, then the box's repaint, asked
// for at once (UpdateWindow, which sends the paint). Answers: the milliseconds the paste took,
// and the milliseconds until the box was painted.
Answer PasteCommand(const Arguments &arguments)
{
    HWND control = Control(int(Number(arguments, 0, "control ID")));
    const DWORD timeout = TimeoutArgument(arguments, 1);
    const ULONGLONG start = GetTickCount64();
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(control, WM_PASTE, 0, 0, SMTO_NORMAL, timeout, &result))
        throw Failure("the box did not answer WM_PASTE within the time");
    const ULONGLONG pasted = GetTickCount64();
    UpdateWindow(control);
    const ULONGLONG painted = GetTickCount64();
    return { std::to_string(pasted - start), std::to_string(painted - start) };
}

Answer BroadcastSettingChange(const Arguments &)
{
    DWORD_PTR result = 0;
    const LRESULT sent =
            SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                                reinterpret_cast<LPARAM>(L"intl"), SMTO_ABORTIFHUNG, 5000, &result);
    return { sent ? "delivered" : "timed-out" };
}

// set-decimal SYMBOL: changes the user's decimal symbol from inside the program's process (see
// settings_hook.cpp, whose DLL lies beside this driver), as a change of the regional settings
// would; the program shows it once it reads the symbol again.
Answer SetDecimal(const Arguments &arguments)
{
    const std::wstring symbol = TextArgument(Argument(arguments, 0, "symbol"));
    if (symbol.size() != 1)
        throw Failure("the symbol must be one character");
    HWND main = MainWindow();
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    path = path.substr(0, path.find_last_of(L'\\') + 1) + L"formula_settings_hook.dll";
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module)
        throw Failure("cannot load formula_settings_hook.dll beside the driver");
    // Through void* since the exported procedure's type is not FARPROC's.
    const auto procedure = reinterpret_cast<HOOKPROC>(
            reinterpret_cast<void *>(GetProcAddress(module, "FormulaSetDecimalHook")));
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, L"formula-test-decimal-set");
    HHOOK hook = procedure ? SetWindowsHookExW(WH_CALLWNDPROC, procedure, module,
                                               GetWindowThreadProcessId(main, nullptr))
                           : nullptr;
    DWORD_PTR ignored = 0;
    const LRESULT sent = hook
            ? SendMessageTimeoutW(main, RegisterWindowMessageW(L"formula-test-set-decimal"),
                                  WPARAM(symbol[0]), 0, SMTO_ABORTIFHUNG, 5000, &ignored)
            : 0;
    const bool set = WaitForSingleObject(done, 0) == WAIT_OBJECT_0;
    if (hook)
        UnhookWindowsHookEx(hook);
    CloseHandle(done);
    FreeLibrary(module);
    if (!hook)
        throw Failure("cannot set the hook on the program's thread");
    if (!sent)
        throw Failure("the program did not take the message");
    if (!set)
        throw Failure("the hook did not change the symbol");
    return {};
}

// endsession: what the system sends at log-off: WM_QUERYENDSESSION, then WM_ENDSESSION with
// its ending flag set, to the application window.
Answer EndSession(const Arguments &)
{
    HWND application = ApplicationWindow(MainWindow());
    DWORD_PTR answer = 0;
    const LRESULT asked = SendMessageTimeoutW(application, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                              SMTO_ABORTIFHUNG, 5000, &answer);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(application, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                        &ignored);
    return { asked ? (answer ? "query-agreed" : "query-refused") : "query-unanswered" };
}

// syscommand maximize|minimize|restore|close: a command of the window menu, posted.
Answer SysCommand(const Arguments &arguments)
{
    static const std::map<std::wstring, WPARAM> commands = {
        { L"maximize", SC_MAXIMIZE },
        { L"minimize", SC_MINIMIZE },
        { L"restore", SC_RESTORE },
        { L"close", SC_CLOSE },
    };
    const auto found = commands.find(Argument(arguments, 0, "command"));
    if (found == commands.end())
        throw Failure("unknown window menu command");
    if (!PostMessageW(MainWindow(), WM_SYSCOMMAND, found->second, 0))
        throw Failure("cannot post WM_SYSCOMMAND");
    return {};
}

// resize WIDTH HEIGHT: gives the main window that outer size, as a drag of its frame would.
Answer Resize(const Arguments &arguments)
{
    if (!SetWindowPos(MainWindow(), nullptr, 0, 0, int(Number(arguments, 0, "width")),
                      int(Number(arguments, 1, "height")),
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        throw Failure("SetWindowPos failed");
    return {};
}

// popup-menu [TIMEOUT]: waits for a visible pop-up menu of the program's process; answers its
// rectangle on the screen.
Answer PopupMenu(const Arguments &arguments)
{
    const DWORD process = ProcessOf(MainWindow());
    HWND menu = nullptr;
    if (!WaitFor(TimeoutArgument(arguments, 0), [&] {
            for (HWND window : TopLevelWindows())
                if (ProcessOf(window) == process && IsWindowVisible(window)
                    && ClassOf(window) == L"#32768")
                    return (menu = window) != nullptr;
            return false;
        }))
        throw Failure("no pop-up menu of the program appeared");
    RECT rect{};
    GetWindowRect(menu, &rect);
    return { RectText(rect) };
}

// no-popup-menu [TIMEOUT]: waits until the program shows no pop-up menu.
Answer NoPopupMenu(const Arguments &arguments)
{
    const DWORD process = ProcessOf(MainWindow());
    if (!WaitFor(TimeoutArgument(arguments, 0), [&] {
            for (HWND window : TopLevelWindows())
                if (ProcessOf(window) == process && IsWindowVisible(window)
                    && ClassOf(window) == L"#32768")
                    return false;
            return true;
        }))
        throw Failure("the pop-up menu is still open");
    return {};
}

// syscommand-close: the Close command of the window menu.
Answer SysCommandClose(const Arguments &)
{
    if (!PostMessageW(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0))
        throw Failure("cannot post WM_SYSCOMMAND");
    return {};
}

// geometry: the main window's outer rectangle, its client area's screen origin and size, and
// its styles.
Answer Geometry(const Arguments &)
{
    HWND main = MainWindow();
    RECT outer{}, client{};
    GetWindowRect(main, &outer);
    GetClientRect(main, &client);
    POINT origin{ 0, 0 };
    ClientToScreen(main, &origin);
    char styles[64];
    std::snprintf(styles, sizeof styles, "%08lX %08lX", GetWindowLongW(main, GWL_STYLE),
                  GetWindowLongW(main, GWL_EXSTYLE));
    return { RectText(outer), std::to_string(origin.x) + " " + std::to_string(origin.y),
             std::to_string(client.right) + " " + std::to_string(client.bottom), styles };
}

// rect ID: the control's rectangle in client coordinates, its class and its styles.
Answer ControlRect(const Arguments &arguments)
{
    HWND main = MainWindow();
    HWND control = Control(int(Number(arguments, 0, "control ID")));
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT *>(&rect), 2);
    char styles[32];
    std::snprintf(styles, sizeof styles, "%08lX", GetWindowLongW(control, GWL_STYLE));
    return { RectText(rect), Escape(ClassOf(control)), styles };
}

// font FACE HEIGHT [TEXT]: what this screen makes of a font: the density, the face it chose, the
// cell height, the height of the text "0" (the T of the layout rule), its average character
// width and the width of TEXT in it.
Answer FontCommand(const Arguments &arguments)
{
    const std::wstring face = TextArgument(Argument(arguments, 0, "face"));
    const int height = int(Number(arguments, 1, "height"));
    const std::wstring text = arguments.size() > 2 ? TextArgument(arguments[2]) : std::wstring();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, face.c_str());
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SIZE zero{};
    GetTextExtentPoint32W(screen, L"0", 1, &zero);
    SIZE extent{};
    GetTextExtentPoint32W(screen, text.c_str(), int(text.size()), &extent);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(screen, LF_FACESIZE, chosen);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return { "dpi=" + std::to_string(dpi),
             "face=" + Escape(chosen),
             "tmHeight=" + std::to_string(metrics.tmHeight),
             "T=" + std::to_string(zero.cy),
             "avgWidth=" + std::to_string(metrics.tmAveCharWidth),
             "width=" + std::to_string(extent.cx) };
}

// decimal: the decimal symbol this process reads from the user's regional settings.
Answer Decimal(const Arguments &)
{
    wchar_t symbol[8] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 8);
    return { Escape(symbol) };
}

Answer PauseCommand(const Arguments &arguments)
{
    Pause(DWORD(Number(arguments, 0, "milliseconds")));
    return {};
}

using Command = Answer (*)(const Arguments &);

const std::map<std::wstring, Command> &Commands()
{
    static const std::map<std::wstring, Command> commands = {
        { L"wait-window", WaitWindow },
        { L"wait-gone", WaitGone },
        { L"set-text", SetText },
        { L"get-text", GetText },
        { L"length", Length },
        { L"wait-text", WaitText },
        { L"selection", Selection },
        { L"type", Type },
        { L"keys", Keys },
        { L"click", Click },
        { L"mouse-click", MouseClickCommand },
        { L"focus", Focus },
        { L"wait-focus", WaitFocus },
        { L"box", Box },
        { L"box-equals", BoxEquals },
        { L"box-ok", BoxOk },
        { L"no-box", NoBox },
        { L"wait-no-box", WaitNoBox },
        { L"line", Line },
        { L"paste-clipboard", PasteClipboard },
        { L"paste", PasteCommand },
        { L"broadcast-settingchange", BroadcastSettingChange },
        { L"set-decimal", SetDecimal },
        { L"endsession", EndSession },
        { L"syscommand-close", SysCommandClose },
        { L"syscommand", SysCommand },
        { L"resize", Resize },
        { L"popup-menu", PopupMenu },
        { L"no-popup-menu", NoPopupMenu },
        { L"geometry", Geometry },
        { L"rect", ControlRect },
        { L"font", FontCommand },
        { L"accessible", AccessibleCommand },
        { L"decimal", Decimal },
        { L"pause", PauseCommand },
        { L"line-text", LineText },
        { L"clipboard", ClipboardCommand },
        { L"box-control-rect", BoxControlRect },
        { L"announced", Announced },
    };
    return commands;
}

// Runs one command and writes its answer line; true if it succeeded.
bool Run(const Arguments &line, HANDLE output)
{
    std::string answer;
    bool ok = false;
    try {
        if (line.empty())
            throw Failure("empty command");
        const auto found = Commands().find(line[0]);
        if (found == Commands().end())
            throw Failure("unknown command " + ToUtf8(line[0]));
        answer = "ok";
        for (const std::string &field : found->second(Arguments(line.begin() + 1, line.end())))
            answer += "\t" + field;
        ok = true;
    } catch (const std::exception &error) {
        answer = std::string("fail\t") + error.what();
    }
    answer += "\n";
    DWORD written = 0;
    WriteFile(output, answer.data(), DWORD(answer.size()), &written, nullptr);
    return ok;
}

// serve: reads command lines from standard input on a thread of its own, so that the main
// thread keeps answering its queue while it waits for the next line.
struct LineReader
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE taken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::string line;
    bool ended = false;

    static DWORD WINAPI Thread(void *self)
    {
        static_cast<LineReader *>(self)->Read();
        return 0;
    }

    void Read()
    {
        std::string pending;
        char buffer[65536];
        for (;;) {
            std::size_t newline;
            while ((newline = pending.find('\n')) == std::string::npos) {
                DWORD got = 0;
                if (!ReadFile(input, buffer, sizeof buffer, &got, nullptr) || got == 0) {
                    ended = true;
                    SetEvent(ready);
                    return;
                }
                pending.append(buffer, got);
            }
            line = pending.substr(0, newline);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            pending.erase(0, newline + 1);
            SetEvent(ready);
            WaitForSingleObject(taken, INFINITE);
        }
    }
};

int Serve(HANDLE output)
{
    LineReader reader;
    HANDLE thread = CreateThread(nullptr, 0, LineReader::Thread, &reader, 0, nullptr);
    if (!thread)
        return 2;
    for (;;) {
        PumpMessages();
        if (MsgWaitForMultipleObjects(1, &reader.ready, FALSE, INFINITE, QS_ALLINPUT)
            != WAIT_OBJECT_0)
            continue;
        if (reader.ended)
            return 0;
        Arguments fields;
        std::size_t start = 0;
        const std::string line = reader.line;
        SetEvent(reader.taken);
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(FromUtf8(line.substr(start, tab - start)));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (fields.size() == 1 && fields[0] == L"quit")
            return 0;
        Run(fields, output);
    }
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (argc < 2) {
        const char usage[] = "usage: formula_driver COMMAND [ARGUMENT...] | serve\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), usage, DWORD(sizeof usage - 1), &written,
                  nullptr);
        return 2;
    }
    // A single-threaded apartment, in which the accessibility interface works across processes.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (argc == 2 && std::wcscmp(argv[1], L"serve") == 0)
        return Serve(output);
    return Run(Arguments(argv + 1, argv + argc), output) ? 0 : 1;
}
