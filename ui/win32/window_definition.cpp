#include "ui/win32/window_definition.h"

#include "ui/win32/os_error.h"

#include <cstdint>
#include <cstring>

namespace win32 {
namespace {

// Reads 16-bit words and zero-ended UTF-16 texts from a resource.
class WordReader
{
public:
    WordReader(const void *data, std::size_t bytes)
        : m_data(static_cast<const unsigned char *>(data)), m_words(bytes / 2)
    {
    }

    // Returns the next word read as a signed 16-bit number.
    int SignedWord() { return static_cast<std::int16_t>(NextWord()); }

    // Returns the UTF-16 text up to the next zero word, which is passed over.
    std::wstring Text()
    {
        std::wstring text;
        // A zero first word gives an empty text; a missing end word makes NextWord throw.
        for (wchar_t unit = wchar_t(NextWord()); unit != 0; unit = wchar_t(NextWord()))
            text += unit;
        return text;
    }

private:
    // Returns the next word as it is stored; throws calc::Exception past the end.
    std::uint16_t NextWord()
    {
        if (m_next >= m_words)
            throw calc::Exception("The window definition ends early");
        std::uint16_t word;
        // Copying bytes avoids any need for aligned data; with m_next at 3 this takes bytes 6 and
        // 7, then moves on to 4.
        std::memcpy(&word, m_data + 2 * m_next++, 2);
        return word;
    }

    const unsigned char *m_data;
    std::size_t m_words;
    std::size_t m_next = 0;
};

Rect ReadRect(WordReader &reader)
{
    Rect rect;
    rect.left = reader.SignedWord();
    rect.top = reader.SignedWord();
    rect.width = reader.SignedWord();
    rect.height = reader.SignedWord();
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
    const int red = reader.SignedWord();
    const int green = reader.SignedWord();
    const int blue = reader.SignedWord();
    // RGB keeps the low byte of each part, with red lowest: 255, 128, 0 gives 0x000080FF.
    definition.color = RGB(red, green, blue);
    definition.fontFace = reader.Text();
    definition.fontCharacterHeight = reader.SignedWord();
    definition.pixelsPerInch = reader.SignedWord();
    definition.textHeight = reader.SignedWord();
    if (definition.pixelsPerInch <= 0 || definition.textHeight <= 0)
        throw calc::Exception("The window definition gives no design density or text height");
    // A zero or negative count leaves the list empty.
    const int count = reader.SignedWord();
    for (int i = 0; i < count; ++i) {
        ControlDefinition control;
        const int kind = reader.SignedWord();
        // Checked before the cast, which would accept any number; the range test relies on the
        // KIND_ values having no gaps.
        if (kind < KIND_LABEL || kind > KIND_MEMO)
            throw calc::Exception("The window definition names an unknown kind of control");
        control.kind = ControlKind(kind);
        control.id = reader.SignedWord();
        control.bounds = ReadRect(reader);
        control.bitmap = reader.SignedWord();
        control.text = reader.Text();
        definition.controls.push_back(std::move(control));
    }
    return definition;
}

} // namespace win32
