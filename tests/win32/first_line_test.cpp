#include "ui/win32/first_line.h"
#include "ui/win32/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// A hidden top-level window holding an output box like Memo1 (161 x 25, wrapping, no scroll
// bars) and another control that can hold the focus.
class FirstLine : public testing::Test
{
protected:
    void SetUp() override
    {
        m_top = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(m_top, nullptr);
        m_memo = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"",
                                 WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN
                                         | ES_AUTOVSCROLL,
                                 80, 200, 161, 25, m_top, nullptr, nullptr, nullptr);
        m_other = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE, 72, 96, 73,
                                  21, m_top, nullptr, nullptr, nullptr);
        ASSERT_NE(m_memo, nullptr);
        ASSERT_NE(m_other, nullptr);
        SendMessageW(m_memo, EM_SETLIMITTEXT, 0, 0);
        // A font whose metrics are known, so that where a line wraps follows from them: every
        // character of Liberation Mono (fonts-liberation) advances 1229/2048 em, 6 pixels at an
        // em of 10.
        m_font = CreateFontW(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH,
                             L"Liberation Mono");
        ASSERT_NE(m_font, nullptr);
        SendMessageW(m_memo, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    }
    void TearDown() override
    {
        DestroyWindow(m_top);
        DeleteObject(m_font);
    }

    void SetText(const std::wstring &text)
    {
        SendMessageW(m_memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Characters as the keyboard delivers them; a carriage return makes a line break.
    void Type(const std::wstring &characters)
    {
        for (const wchar_t c : characters)
            SendMessageW(m_memo, WM_CHAR, c, 1);
    }
    std::wstring Text() const { return win32::WindowText(m_memo); }

    // The font's face and its advance for one character, as the memo's device context has them.
    void ExpectKnownFont() const
    {
        HDC context = GetDC(m_memo);
        const HGDIOBJ old = SelectObject(context, m_font);
        wchar_t face[LF_FACESIZE]{};
        GetTextFaceW(context, LF_FACESIZE, face);
        SIZE size{};
        GetTextExtentPoint32W(context, L"mmmmmmmmmm", 10, &size);
        SelectObject(context, old);
        ReleaseDC(m_memo, context);
        EXPECT_STREQ(face, L"Liberation Mono");
        EXPECT_EQ(size.cx, 60);
    }
    // The width in pixels that the memo's lines may fill: its formatting rectangle's.
    int LineWidth() const
    {
        RECT format{};
        SendMessageW(m_memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        return int(format.right - format.left);
    }

    HWND m_top = nullptr;
    HWND m_memo = nullptr;
    HWND m_other = nullptr;
    HFONT m_font = nullptr;
};

const std::wstring kResult = L"6.48074069840786";

TEST_F(FirstLine, ReplacesOnlyTheFirstLineKeepingTheBreakAndLaterLines)
{
    struct Case
    {
        const wchar_t *name;
        std::wstring before;
        std::wstring after;
    };
    const Case cases[] = {
        { L"empty box: exactly the result, no line break", L"", kResult },
        { L"the former result", L"2", kResult },
        { L"second line kept", L"old\r\nsecond", kResult + L"\r\nsecond" },
        { L"empty first line", L"\r\nsecond", kResult + L"\r\nsecond" },
        { L"three lines", L"a\r\nb\r\nc", kResult + L"\r\nb\r\nc" },
        { L"only a line break", L"\r\n", kResult + L"\r\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        SetText(c.before);
        win32::ReplaceFirstLine(m_memo, kResult);
        EXPECT_EQ(Text(), c.after);
    }
}

TEST_F(FirstLine, AWrappedFirstLineIsReplacedUpToItsWrapOnly)
{
    // "alpha beta gamma delta" is 22 characters, 132 pixels; with " epsilon" it would be 30, 180
    // pixels. A line width between the two wraps the paragraph after "delta ".
    ExpectKnownFont();
    ASSERT_GE(LineWidth(), 132);
    ASSERT_LT(LineWidth(), 180);
    const std::wstring paragraph =
            L"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron";
    SetText(paragraph + L"\r\nnext");
    win32::ReplaceFirstLine(m_memo, kResult);
    EXPECT_EQ(Text(),
              kResult + L"epsilon zeta eta theta iota kappa lambda mu nu xi omicron" + L"\r\nnext");
}

TEST_F(FirstLine, CaretStandsBehindTheTextAndTheEditCannotBeUndone)
{
    // Typed, so that the box has an edit to undo: only the replacement may empty the undo buffer
    // (setting the whole text empties it by itself).
    Type(L"old text\rsecond");
    ASSERT_EQ(Text(), L"old text\r\nsecond");
    ASSERT_NE(SendMessageW(m_memo, EM_CANUNDO, 0, 0), 0);
    SendMessageW(m_memo, EM_SETSEL, 2, 12);
    win32::ReplaceFirstLine(m_memo, kResult);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(m_memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, kResult.size());
    EXPECT_EQ(end, kResult.size());
    EXPECT_EQ(SendMessageW(m_memo, EM_CANUNDO, 0, 0), 0);
    SendMessageW(m_memo, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(), kResult + L"\r\nsecond");
}

TEST_F(FirstLine, FocusDoesNotMove)
{
    ShowWindow(m_top, SW_SHOWNOACTIVATE);
    SetFocus(m_other);
    const HWND before = GetFocus();
    SetText(L"x");
    win32::ReplaceFirstLine(m_memo, kResult);
    EXPECT_EQ(GetFocus(), before);
    EXPECT_EQ(Text(), kResult);
}

TEST_F(FirstLine, ALongPastedFirstLineIsReplacedWhole)
{
    // One unbroken line wraps at a character: its first displayed line holds at most as many of
    // its 6-pixel characters as the line width takes (where exactly the control breaks a word
    // wider than the box is its own choice), and only that part is replaced.
    ExpectKnownFont();
    const auto fits = static_cast<std::size_t>(LineWidth() / 6);
    ASSERT_GT(fits, 1u);
    const std::wstring line(1500, L'7');
    SetText(line);
    win32::ReplaceFirstLine(m_memo, kResult);
    const std::wstring text = Text();
    ASSERT_EQ(text.compare(0, kResult.size(), kResult), 0);
    const std::size_t kept = text.size() - kResult.size();
    EXPECT_EQ(text.find_first_not_of(L'7', kResult.size()), std::wstring::npos);
    EXPECT_GE(kept, line.size() - fits);
    EXPECT_LT(kept, line.size());
}

} // namespace
