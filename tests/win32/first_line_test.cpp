#include "ui/win32/first_line.h"
#include "ui/win32/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// A hidden top-level window holding an output box like Memo1 (161 x 25, wrapping, no scroll
// bars) and another control that can hold the focus.
class FirstLine : public testing::Test {
protected:
    void SetUp() override
    {
        m_top = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(m_top, nullptr);
        m_memo = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"",
            WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 80, 200, 161,
            25, m_top, nullptr, nullptr, nullptr);
        m_other = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE, 72, 96,
            73, 21, m_top, nullptr, nullptr, nullptr);
        ASSERT_NE(m_memo, nullptr);
        ASSERT_NE(m_other, nullptr);
        SendMessageW(m_memo, EM_SETLIMITTEXT, 0, 0);
    }
    void TearDown() override { DestroyWindow(m_top); }

    void SetText(const std::wstring& text)
    {
        SendMessageW(m_memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    std::wstring Text() const { return win32::WindowText(m_memo); }

    HWND m_top = nullptr;
    HWND m_memo = nullptr;
    HWND m_other = nullptr;
};

const std::wstring kResult = L"6.48074069840786";

TEST_F(FirstLine, ReplacesOnlyTheFirstLineKeepingTheBreakAndLaterLines)
{
    struct Case {
        const wchar_t* name;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        SetText(c.before);
        win32::ReplaceFirstLine(m_memo, kResult);
        EXPECT_EQ(Text(), c.after);
    }
}

TEST_F(FirstLine, AWrappedFirstLineIsReplacedUpToItsWrapOnly)
{
    const std::wstring paragraph
        = L"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron";
    SetText(paragraph + L"\r\nnext");
    const auto firstDisplayed = static_cast<std::size_t>(SendMessageW(m_memo, EM_LINELENGTH, 0, 0));
    ASSERT_GT(firstDisplayed, 0u);
    ASSERT_LT(firstDisplayed, paragraph.size()) << "the paragraph does not wrap";
    win32::ReplaceFirstLine(m_memo, kResult);
    EXPECT_EQ(Text(), kResult + paragraph.substr(firstDisplayed) + L"\r\nnext");
}

TEST_F(FirstLine, CaretStandsBehindTheTextAndTheEditCannotBeUndone)
{
    SetText(L"old text\r\nsecond");
    SendMessageW(m_memo, EM_SETSEL, 2, 12);
    win32::ReplaceFirstLine(m_memo, kResult);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(m_memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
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
    // One unbroken line wraps anywhere; the first displayed line is a part of it.
    const std::wstring line(1500, L'7');
    SetText(line);
    const auto firstDisplayed = static_cast<std::size_t>(SendMessageW(m_memo, EM_LINELENGTH, 0, 0));
    win32::ReplaceFirstLine(m_memo, kResult);
    EXPECT_EQ(Text(), kResult + line.substr(firstDisplayed));
}

} // namespace
