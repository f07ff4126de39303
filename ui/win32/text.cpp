/*
 * Reinterprets UTF-16 text between the two string types without copying, so a view lasts only as
 * long as the characters behind it.
 */
#include "ui/win32/text.h"

namespace win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wide characters");

std::u16string_view AsU16(std::wstring_view text)
{
    return { reinterpret_cast<const char16_t *>(text.data()), text.size() };
}

std::wstring_view AsWide(std::u16string_view text)
{
    return { reinterpret_cast<const wchar_t *>(text.data()), text.size() };
}

} // namespace win32
