#include "ui/win32/frame_text.h"

#include "ui/frame/frame_rules.h"
#include "ui/win32/text.h"

#include <windows.h>

namespace win32 {

std::wstring ApplicationTitle(const std::wstring &executablePath)
{
    const auto lowerCase = [](std::u16string_view text) {
        std::wstring copy(AsWide(text));
        if (!copy.empty())
            CharLowerW(copy.data());
        return std::u16string(AsU16(copy));
    };
    return std::wstring(AsWide(frame::ApplicationTitle(AsU16(executablePath), u'\\', lowerCase)));
}

std::wstring WithFullStop(std::wstring message)
{
    // Appended in place: the message may be megabytes long.
    if (frame::NeedsFullStop(AsU16(message)))
        message += L'.';
    return message;
}

std::wstring ExecutablePath()
{
    // The title is defined for paths that fit 256 characters with their terminating zero; a
    // longer path comes back cut to the buffer.
    wchar_t path[256]{};
    const DWORD length = GetModuleFileNameW(nullptr, path, 256);
    return std::wstring(path, length < 256 ? length : 255);
}

} // namespace win32
