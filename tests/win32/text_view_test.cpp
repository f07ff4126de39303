#include "ui/win32/text_view.h"

#include "tests/win32/ink.h"
#include "tests/win32/read_accessible.h"
#include "ui/win32/handles.h"
#include "ui/win32/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

TEST(TextView, AnswersWithTheWholeTextHoweverLong)
{
    win32::RegisterTextView(GetModuleHandleW(nullptr));
    const HWND view =
            CreateWindowExW(0, win32::kTextViewClass, L"first", WS_POPUP | WS_VSCROLL, 0, 0, 300,
                            100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(win32::WindowText(view), L"first");
    std::wstring text(10'000'000, L'a');
    text[5] = L'\xD800';
    text[6'000'000] = L'\0' + 1;
    text.back() = L'.';
    SetWindowTextW(view, text.c_str());
    EXPECT_TRUE(win32::WindowText(view) == text);
    DestroyWindow(view);
}

TEST(TextView, BidirectionalControlsInAQuoteAreNotDrawnButKeptInTheText)
{
    win32::RegisterTextView(GetModuleHandleW(nullptr));
    const HWND view =
            CreateWindowExW(0, win32::kTextViewClass, L"", WS_POPUP | WS_VSCROLL, 0, 0, 2000, 100,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(view, nullptr);
    struct Case
    {
        std::wstring text;
        std::wstring drawn;
    };
    const std::wstring rest = L"' is not a valid integer value.";
    const Case cases[] = {
        // An override, a lone surrogate of each kind, a control character and a right-to-left mark.
        { L"'a\x202E"
          L"bc\xD800"
          L"d\a\x200F"
          L"e\xDC00"
                  + rest,
          L"'abc\xD800"
          L"d\ae\xDC00"
                  + rest },
        // Every embedding, override, isolate and mark, each left unterminated.
        { L"'\x202A"
          L"1\x202B"
          L"2\x202C"
          L"3\x202D"
          L"4\x202E"
          L"5\x2066"
          L"6\x2067"
          L"7\x2068"
          L"8\x2069"
          L"9\x200E"
          L"0\x200F"
          L"1\x061C"
          L"2" + rest,
          L"'1234567890"
          L"12" + rest },
        // Right-to-left letters themselves are drawn: only the controls are left out.
        { L"'\x05E9\x05DC\x05D5\x05DD" + rest, L"'\x05E9\x05DC\x05D5\x05DD" + rest },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.text.size());
        SetWindowTextW(view, c.text.c_str());
        const std::vector<std::wstring> lines = win32::TextViewDrawnLines(view);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0] == c.drawn);
        EXPECT_TRUE(win32::WindowText(view) == c.text);
    }
    // Wrapped over many lines, the drawn lines together are the text without its controls.
    std::wstring text;
    std::wstring drawn;
    for (int i = 0; i < 400; ++i) {
        text += L"\x202E"
                L"ab\x2067"
                L"cd ";
        drawn += L"abcd ";
    }
    SetWindowPos(view, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowTextW(view, text.c_str());
    const std::vector<std::wstring> lines = win32::TextViewDrawnLines(view);
    EXPECT_GT(lines.size(), 1u);
    std::wstring joined;
    for (const std::wstring &line : lines)
        joined += line;
    EXPECT_TRUE(joined == drawn);
    EXPECT_TRUE(win32::WindowText(view) == text);
    EXPECT_TRUE(win32::TextViewDrawnLines(GetDesktopWindow()).empty());
    DestroyWindow(view);
}

TEST(TextView, AScreenReaderGetsTheWholeTextAsTheNameOfStaticText)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    win32::RegisterTextView(GetModuleHandleW(nullptr));
    const HWND view =
            CreateWindowExW(0, win32::kTextViewClass, L"", WS_POPUP | WS_VSCROLL, 0, 0, 300, 100,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(view, nullptr);
    const std::wstring texts[] = {
        L"'a\tb' is not a valid integer value.",
        // Ampersands stay (no accelerator prefix), bidirectional controls too.
        L"'a&b\x202E"
        L"c' is not a valid integer value.",
        L"'" + std::wstring(100'000, L'7') + L"x' is not a valid integer value.",
    };
    for (const std::wstring &text : texts) {
        SCOPED_TRACE(testing::Message() << "length " << text.size());
        SetWindowTextW(view, text.c_str());
        const test::Accessible seen = test::ReadAccessible(view);
        ASSERT_TRUE(SUCCEEDED(seen.result)) << std::hex << seen.result;
        EXPECT_TRUE(seen.name == text);
        EXPECT_EQ(seen.role, ROLE_SYSTEM_STATICTEXT);
    }
    DestroyWindow(view);
    CoUninitialize();
}

TEST(TextView, EachLineEndsWithItsLastGlyphInsideTheView)
{
    // An italic face, whose glyphs lean past their advance on the right, at the size of a
    // message font and at a larger one; each text is one character repeated (or one surrogate
    // pair), so that every line ends with it.
    win32::RegisterTextView(GetModuleHandleW(nullptr));
    struct Case
    {
        const char *what;
        std::wstring unit;
    };
    const Case cases[] = {
        { "italic f", L"f" },
        { "italic capital W", L"W" },
        { "a surrogate pair: mathematical italic capital W", L"\xD835\xDC4A" },
        { "a surrogate pair: mathematical italic small f", L"\xD835\xDC53" },
    };
    const HWND view =
            CreateWindowExW(WS_EX_TOPMOST, win32::kTextViewClass, L"", WS_POPUP | WS_VISIBLE, 0, 0,
                            100, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(view, nullptr);
    for (const int size : { 13, 24 }) {
        const win32::Font font(CreateFontW(-size, 0, 0, 0, FW_NORMAL, TRUE, FALSE, FALSE,
                                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                           DEFAULT_QUALITY, DEFAULT_PITCH, L"DejaVu Serif"));
        ASSERT_TRUE(font);
        {
            // The test means something only where the glyph reaches past its advance.
            const win32::WindowDC dc(nullptr);
            const win32::Selection selected(dc.Get(), font.Get());
            ABC abc{};
            ASSERT_TRUE(GetCharABCWidthsW(dc.Get(), L'f', L'f', &abc));
            ASSERT_LT(abc.abcC, -1) << "italic f at " << size << " pixels";
        }
        SendMessageW(view, WM_SETFONT, WPARAM(font.Get()), FALSE);
        for (const Case &c : cases) {
            std::wstring text;
            while (text.size() < 200)
                text += c.unit;
            // Widths over more than the widest glyph's advance, so that the room a line leaves
            // after its last glyph takes every value from none to almost a glyph.
            for (int width = 100; width < 130; ++width) {
                SCOPED_TRACE(testing::Message()
                             << c.what << " at " << size << " pixels, view width " << width);
                SetWindowPos(view, nullptr, 0, 0, width, 200, SWP_NOMOVE | SWP_NOZORDER);
                SetWindowTextW(view, text.c_str());
                ASSERT_GT(win32::TextViewDrawnLines(view).size(), 2u);
                UpdateWindow(view);
                RECT client{};
                GetClientRect(view, &client);
                // What is drawn ends at least 2 pixels before the right edge.
                EXPECT_LT(test::InkOf(view, GetSysColor(COLOR_3DFACE)).last, client.right - 2);
            }
        }
        SendMessageW(view, WM_SETFONT, 0, FALSE);
    }
    DestroyWindow(view);
}

} // namespace
