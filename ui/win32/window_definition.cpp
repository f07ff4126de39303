#include "ui/win32/window_definition.h"

#include "ui/win32/errors.h"

#include <cstdint>
#include <cstring>

namespace win32 {
namespace {

// Reads 16-bit words and zero-ended UTF-16 texts from a resource.
class WordReader {
public:
    WordReader(const void* data, std::size_t bytes)
        : m_data(static_cast<const unsigned char*>(data))
        , m_words(bytes / 2)
    {
    }

    int Word()
    {
        return static_cast<std::int16_t>(Unsigned());
    }

    std::wstring Text()
    {
        std::wstring text;
        for (wchar_t unit = wchar_t(Unsigned()); unit != 0; unit = wchar_t(Unsigned()))
            text += unit;
        return text;
    }

private:
    std::uint16_t Unsigned()
    {
        if (m_next >= m_words)
            throw calc::Exception("The window definition ends early");
        std::uint16_t word;
        std::memcpy(&word, m_data + 2 * m_next++, 2);
        return word;
    }

    const unsigned char* m_data;
    std::size_t m_words;
    std::size_t m_next = 0;
};

Rect ReadRect(WordReader& reader)
{
    Rect rect;
    rect.left = reader.Word();
    rect.top = reader.Word();
    rect.width = reader.Word();
    rect.height = reader.Word();
    return rect;
}

} // namespace

WindowDefinition LoadWindowDefinition(HINSTANCE instance, int id)
{
    const HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    CheckWin32(resource != nullptr, "FindResourceW");
    const HGLOBAL loaded = LoadResource(instance, resource);
    CheckWin32(loaded != nullptr, "LoadResource");
    WordReader reader(LockResource(loaded), SizeofResource(instance, resource));

    WindowDefinition definition;
    definition.caption = reader.Text();
    definition.bounds = ReadRect(reader);
    const int red = reader.Word();
    const int green = reader.Word();
    const int blue = reader.Word();
    definition.color = RGB(red, green, blue);
    definition.fontFace = reader.Text();
    definition.fontCharacterHeight = reader.Word();
    definition.pixelsPerInch = reader.Word();
    definition.textHeight = reader.Word();
    if (definition.pixelsPerInch <= 0 || definition.textHeight <= 0)
        throw calc::Exception("The window definition gives no design density or text height");
    const int count = reader.Word();
    for (int i = 0; i < count; ++i) {
        ControlDefinition control;
        const int kind = reader.Word();
        if (kind < int(ControlKind::Label) || kind > int(ControlKind::Memo))
            throw calc::Exception("The window definition names an unknown kind of control");
        control.kind = ControlKind(kind);
        control.id = reader.Word();
        control.bounds = ReadRect(reader);
        control.bitmap = reader.Word();
        control.text = reader.Text();
        definition.controls.push_back(std::move(control));
    }
    return definition;
}

} // namespace win32
