/*
 * Builds the frame's texts from values the caller passes in, the lower-casing function, path
 * separator and line break among them. The functions share no state and need no order of calls.
 * Two different tests decide on a closing full stop: WithFullStop compares character codes, while
 * LastResortText looks for the full stop itself.
 */
#include "ui/frame/frame_rules.h"

#include "ui/frame/utf16.h"

namespace frame {

std::u16string ApplicationTitle(std::u16string_view executablePath, char16_t separator,
                                const LowerCaseFunction &lowerCase)
{
    std::u16string_view name = executablePath;
    if (const std::size_t last = name.rfind(separator); last != std::u16string_view::npos)
        name.remove_prefix(last + 1);
    // The first full stop counts, not the last: "calc.v2.exe" gives "calc", and ".exe" gives an
    // empty title.
    if (const std::size_t stop = name.find(u'.'); stop != std::u16string_view::npos)
        name = name.substr(0, stop);
    if (name.empty())
        return {};

    const std::size_t firstLength =
            name.size() > 1 && IsHighSurrogate(name[0]) && IsLowSurrogate(name[1]) ? 2 : 1;
    std::u16string title(name.substr(0, firstLength));
    title += lowerCase(name.substr(firstLength));

    // Lower-casing can change the length, so the cut has to come after it.
    if (title.size() > kMaxTitleLength) {
        title.resize(kMaxTitleLength);
        // A high surrogate whose low half fell behind the cut would stand alone.
        if (IsHighSurrogate(title.back()))
            title.pop_back();
    }
    return title;
}

bool NeedsFullStop(std::u16string_view message)
{
    // So "Failed?" (code 63) gets a full stop, while "Failed!" (code 33) does not.
    return !message.empty() && message.back() > u'.';
}

std::u16string WithFullStop(std::u16string_view message)
{
    std::u16string text(message);
    if (NeedsFullStop(message))
        text += u'.';
    return text;
}

std::u16string LastResortText(std::u16string_view className, std::u16string_view moduleName,
                              std::uintptr_t address, std::u16string_view message,
                              std::u16string_view lineBreak)
{
    constexpr std::size_t kAddressDigits = sizeof(void *) * 2;
    std::u16string where(kAddressDigits, u'0');
    // Takes the lowest four bits first and fills from the right, so a small address keeps leading
    // zeros: 0x1F ends in "001F".
    for (std::size_t i = kAddressDigits; i-- > 0; address >>= 4)
        where[i] = u"0123456789ABCDEF"[address & 0xF];

    std::u16string text;
    text.reserve(className.size() + moduleName.size() + message.size() + 64);
    text += u"Exception ";
    text += className;
    text += u" in module ";
    text += moduleName;
    text += u" at ";
    text += where;
    text += u'.';
    text += lineBreak;
    text += message;
    if (!message.empty() && message.back() != u'.')
        text += u'.';
    text += lineBreak;
    return text;
}

std::u16string CopiedBoxText(std::u16string_view caption, std::u16string_view message,
                             const std::vector<std::u16string> &buttons,
                             std::u16string_view lineBreak)
{
    // The rule carries its own line break, so each place that appends it ends the line too.
    std::u16string rule(27, u'-');
    rule += lineBreak;
    std::u16string text = rule;
    ((text += caption) += lineBreak) += rule;
    ((text += message) += lineBreak) += rule;
    for (const std::u16string &button : buttons)
        (text += button) += u"   ";
    (text += lineBreak) += rule;
    return text;
}

} // namespace frame
