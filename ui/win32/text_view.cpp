#include "ui/win32/text_view.h"

#include "ui/win32/accessible.h"
#include "ui/win32/handles.h"
#include "ui/win32/os_error.h"
#include "ui/win32/startup_guard.h"
#include "ui/win32/text.h"

#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {
namespace {

// A displayed line never holds more characters than this, so that zero-width characters cannot
// make one line of the whole text.
constexpr std::size_t kMaxLineLength = 1024;
constexpr int kMargin = 2;

bool IsLineBreak(wchar_t c)
{
    return c == L'\r' || c == L'\n';
}

// The view's text is a left-to-right message that may quote the user's text; an explicit
// bidirectional control inside the quote would reorder the message around it, so those are left
// out of what is drawn (and so have no width), while the text itself, read back or copied, keeps
// them.

class TextView
{
public:
    explicit TextView(HWND handle) : m_handle(handle) { m_widths.fill(-1); }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The characters of a displayed line as they are handed to the system to draw.
    std::wstring DrawnLine(std::size_t line) const;
    std::size_t LineCount() const { return m_lineStarts.size(); }
    void SetText(std::wstring &&text);

private:
    LRESULT OnGetText(std::size_t capacity, wchar_t *buffer) const;
    void OnSetFont(HFONT font);
    void OnVerticalScroll(WORD request);
    bool OnKeyDown(WPARAM key);
    void OnButtonDown(WPARAM keys, LPARAM point);
    void OnMouseMove(LPARAM point);
    void SelectAll();
    HGDIOBJ CurrentFont() const { return m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT); }
    void Measure(wchar_t c, HDC dc);
    // The advance of a character as the view lays it out and draws it (none for a bidirectional
    // control), and how far its glyph may reach beyond that advance on the right.
    int Width(wchar_t c, HDC dc);
    int Overhang(wchar_t c, HDC dc);
    void Layout();
    void UpdateScrollBar();
    void ScrollTo(int line);
    void Paint();
    std::size_t HitTest(int x, int y);
    void Copy() const;
    int VisibleLines() const;
    std::size_t LineEnd(std::size_t line) const;

    HWND m_handle;
    std::wstring m_text;
    HFONT m_font = nullptr;
    int m_lineHeight = 13;
    std::array<int, 65536> m_widths;
    std::array<int, 65536> m_overhangs{};
    std::vector<std::size_t> m_lineStarts{ 0 };
    int m_top = 0;
    std::size_t m_anchor = 0;
    std::size_t m_caret = 0;
    bool m_dragging = false;
};

void TextView::Measure(wchar_t c, HDC dc)
{
    // Widths are read 256 at a time; a surrogate pair is measured as two average characters,
    // whose glyph may reach as far beyond them as the font's widest character is wider.
    const UINT first = std::uint16_t(c) & 0xFF00u;
    std::array<int, 256> widths{};
    std::array<int, 256> overhangs{};
    if (first >= 0xD800 && first <= 0xDF00) {
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        widths.fill(metrics.tmAveCharWidth);
        overhangs.fill(std::max(0, int(metrics.tmMaxCharWidth) - 2 * int(metrics.tmAveCharWidth)));
    } else {
        if (!GetCharWidth32W(dc, first, first + 255, widths.data()))
            widths.fill(0);
        // A glyph may reach beyond its advance on the right (a negative C width); fonts without
        // ABC widths draw inside it.
        std::array<ABC, 256> abc{};
        if (GetCharABCWidthsW(dc, first, first + 255, abc.data())) {
            for (std::size_t k = 0; k < abc.size(); ++k)
                overhangs[k] = std::max(0, -abc[k].abcC);
        }
    }
    std::copy(widths.begin(), widths.end(), m_widths.begin() + first);
    std::copy(overhangs.begin(), overhangs.end(), m_overhangs.begin() + first);
}

int TextView::Width(wchar_t c, HDC dc)
{
    if (IsBidiControl(c))
        return 0;
    if (m_widths[std::uint16_t(c)] < 0)
        Measure(c, dc);
    return m_widths[std::uint16_t(c)];
}

int TextView::Overhang(wchar_t c, HDC dc)
{
    if (IsBidiControl(c))
        return 0;
    if (m_widths[std::uint16_t(c)] < 0)
        Measure(c, dc);
    return m_overhangs[std::uint16_t(c)];
}

void TextView::SetText(std::wstring &&text)
{
    m_text = std::move(text);
    m_anchor = m_caret = 0;
    m_top = 0;
    Layout();
}

std::wstring TextView::DrawnLine(std::size_t line) const
{
    std::wstring drawn;
    if (line >= m_lineStarts.size())
        return drawn;
    const std::size_t end = LineEnd(line);
    drawn.reserve(end - m_lineStarts[line]);
    for (std::size_t k = m_lineStarts[line]; k < end; ++k) {
        if (!IsBidiControl(m_text[k]))
            drawn += m_text[k];
    }
    return drawn;
}

std::size_t TextView::LineEnd(std::size_t line) const
{
    std::size_t end = line + 1 < m_lineStarts.size() ? m_lineStarts[line + 1] : m_text.size();
    while (end > m_lineStarts[line] && IsLineBreak(m_text[end - 1]))
        --end;
    return end;
}

void TextView::Layout()
{
    RECT client{};
    GetClientRect(m_handle, &client);
    const int available = std::max(1, int(client.right) - 2 * kMargin);
    const WindowDC dc(m_handle);
    const Selection font(dc.Get(), CurrentFont());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    m_lineHeight = std::max<int>(1, metrics.tmHeight);

    m_lineStarts.assign(1, 0);
    const std::size_t size = m_text.size();
    std::size_t start = 0;
    std::size_t i = 0;
    int width = 0;
    std::size_t afterBlank = 0;
    while (i < size) {
        const wchar_t c = m_text[i];
        if (IsLineBreak(c)) {
            i += (c == L'\r' && i + 1 < size && m_text[i + 1] == L'\n') ? 2 : 1;
        } else {
            const int w = Width(c, dc.Get());
            // The character fits when its glyph ends inside the line.
            if ((width + w + Overhang(c, dc.Get()) <= available || i == start)
                && i - start < kMaxLineLength) {
                width += w;
                if (c == L' ')
                    afterBlank = i + 1;
                ++i;
                continue;
            }
            // Wrap after the last blank of the line, else before this character, never between
            // the halves of a surrogate pair.
            if (afterBlank > start && afterBlank <= i)
                i = afterBlank;
            else if (IsLowSurrogate(m_text[i]) && i > start + 1)
                --i;
        }
        if (i >= size)
            break;
        m_lineStarts.push_back(i);
        start = i;
        width = 0;
        afterBlank = start;
    }
    m_top = std::min<int>(m_top, int(m_lineStarts.size()) - 1);
    UpdateScrollBar();
    InvalidateRect(m_handle, nullptr, TRUE);
}

int TextView::VisibleLines() const
{
    RECT client{};
    GetClientRect(m_handle, &client);
    return std::max(1, int(client.bottom) / m_lineHeight);
}

void TextView::UpdateScrollBar()
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = int(m_lineStarts.size()) - 1;
    info.nPage = UINT(VisibleLines());
    info.nPos = m_top;
    SetScrollInfo(m_handle, SB_VERT, &info, TRUE);
}

void TextView::ScrollTo(int line)
{
    const int last = std::max(0, int(m_lineStarts.size()) - VisibleLines());
    line = std::clamp(line, 0, last);
    if (line == m_top)
        return;
    m_top = line;
    UpdateScrollBar();
    InvalidateRect(m_handle, nullptr, TRUE);
}

void TextView::Paint()
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(m_handle, &paint);
    RECT client{};
    GetClientRect(m_handle, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    {
        const Selection font(dc, CurrentFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        const std::size_t selectionStart = std::min(m_anchor, m_caret);
        const std::size_t selectionEnd = std::max(m_anchor, m_caret);
        const int count = VisibleLines() + 1;
        std::vector<INT> advances;
        for (int row = 0; row < count; ++row) {
            const std::size_t line = std::size_t(m_top + row);
            if (line >= m_lineStarts.size())
                break;
            const std::size_t begin = m_lineStarts[line];
            const std::size_t end = LineEnd(line);
            const int y = row * m_lineHeight;
            // Left to right (the DC's default reading order), and without the bidirectional
            // controls, so that nothing in a quoted text can reverse the message around it.
            // Each character advances by the width the layout gave it, so that the line ends
            // where the layout measured it.
            const std::wstring drawn = DrawnLine(line);
            advances.clear();
            for (const wchar_t c : drawn)
                advances.push_back(Width(c, dc));
            ExtTextOutW(dc, kMargin, y, ETO_CLIPPED, &client, drawn.data(), UINT(drawn.size()),
                        advances.data());
            if (selectionEnd > begin && selectionStart < end) {
                int left = kMargin;
                for (std::size_t k = begin; k < std::max(begin, selectionStart); ++k)
                    left += Width(m_text[k], dc);
                int right = left;
                for (std::size_t k = std::max(begin, selectionStart);
                     k < std::min(end, selectionEnd); ++k)
                    right += Width(m_text[k], dc);
                RECT selected{ left, y, right, y + m_lineHeight };
                InvertRect(dc, &selected);
            }
        }
    }
    EndPaint(m_handle, &paint);
}

std::size_t TextView::HitTest(int x, int y)
{
    const int row = y < 0 ? -1 : y / m_lineHeight;
    const long long wanted = (long long)m_top + row;
    if (wanted < 0)
        return 0;
    if (wanted >= (long long)m_lineStarts.size())
        return m_text.size();
    const std::size_t line = std::size_t(wanted);
    const WindowDC dc(m_handle);
    const Selection font(dc.Get(), CurrentFont());
    std::size_t index = m_lineStarts[line];
    const std::size_t end = LineEnd(line);
    int left = kMargin;
    while (index < end) {
        const int w = Width(m_text[index], dc.Get());
        if (x < left + w / 2)
            break;
        left += w;
        ++index;
    }
    if (index < m_text.size() && IsLowSurrogate(m_text[index]) && index > 0
        && IsHighSurrogate(m_text[index - 1]))
        ++index;
    return index;
}

void TextView::Copy() const
{
    std::size_t start = std::min(m_anchor, m_caret);
    std::size_t end = std::max(m_anchor, m_caret);
    if (start == end) {
        start = 0;
        end = m_text.size();
    }
    PutOnClipboard(m_handle, std::wstring_view(m_text).substr(start, end - start));
}

LRESULT TextView::OnGetText(std::size_t capacity, wchar_t *buffer) const
{
    if (capacity == 0 || !buffer)
        return 0;
    const std::size_t count = std::min(capacity - 1, m_text.size());
    std::memcpy(buffer, m_text.data(), count * sizeof(wchar_t));
    buffer[count] = L'\0';
    return LRESULT(count);
}

void TextView::OnSetFont(HFONT font)
{
    m_font = font;
    m_widths.fill(-1);
    Layout();
}

void TextView::OnVerticalScroll(WORD request)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_handle, SB_VERT, &info);
    switch (request) {
    case SB_LINEUP:
        ScrollTo(m_top - 1);
        break;
    case SB_LINEDOWN:
        ScrollTo(m_top + 1);
        break;
    case SB_PAGEUP:
        ScrollTo(m_top - VisibleLines());
        break;
    case SB_PAGEDOWN:
        ScrollTo(m_top + VisibleLines());
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        ScrollTo(info.nTrackPos);
        break;
    case SB_TOP:
        ScrollTo(0);
        break;
    case SB_BOTTOM:
        ScrollTo(info.nMax);
        break;
    }
}

void TextView::SelectAll()
{
    m_anchor = 0;
    m_caret = m_text.size();
    InvalidateRect(m_handle, nullptr, TRUE);
}

// Returns whether the key was the view's: scrolling, Ctrl+A and Ctrl+C (or Ctrl+Insert).
bool TextView::OnKeyDown(WPARAM key)
{
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_UP:
        ScrollTo(m_top - 1);
        return true;
    case VK_DOWN:
        ScrollTo(m_top + 1);
        return true;
    case VK_PRIOR:
        ScrollTo(m_top - VisibleLines());
        return true;
    case VK_NEXT:
        ScrollTo(m_top + VisibleLines());
        return true;
    case VK_HOME:
        ScrollTo(0);
        return true;
    case VK_END:
        ScrollTo(int(m_lineStarts.size()));
        return true;
    case 'A':
        if (control)
            SelectAll();
        return true;
    case 'C':
    case VK_INSERT:
        if (control)
            Copy();
        return true;
    }
    return false;
}

void TextView::OnButtonDown(WPARAM keys, LPARAM point)
{
    SetFocus(m_handle);
    SetCapture(m_handle);
    m_dragging = true;
    m_caret = HitTest(GET_X_LPARAM(point), GET_Y_LPARAM(point));
    if (!(keys & MK_SHIFT))
        m_anchor = m_caret;
    InvalidateRect(m_handle, nullptr, TRUE);
}

void TextView::OnMouseMove(LPARAM point)
{
    if (!m_dragging)
        return;
    const int y = GET_Y_LPARAM(point);
    if (y < 0)
        ScrollTo(m_top - 1);
    else if (y >= VisibleLines() * m_lineHeight)
        ScrollTo(m_top + 1);
    m_caret = HitTest(GET_X_LPARAM(point), y);
    InvalidateRect(m_handle, nullptr, TRUE);
}

LRESULT TextView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        SetText(lParam ? std::wstring(reinterpret_cast<const wchar_t *>(lParam)) : std::wstring());
        return TRUE;
    case WM_GETTEXTLENGTH:
        return LRESULT(m_text.size());
    case WM_GETTEXT:
        return OnGetText(wParam, reinterpret_cast<wchar_t *>(lParam));
    case WM_GETOBJECT:
        // A screen reader reads the whole text as the name of a piece of static text.
        return AnswerGetObject(m_handle, wParam, lParam, m_text, ROLE_SYSTEM_STATICTEXT);
    case WM_SETFONT:
        OnSetFont(reinterpret_cast<HFONT>(wParam));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SIZE:
        Layout();
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_VSCROLL:
        OnVerticalScroll(LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        ScrollTo(m_top - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return 0;
    case WM_KEYDOWN:
        if (OnKeyDown(wParam))
            return 0;
        break;
    case WM_LBUTTONDOWN:
        OnButtonDown(wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(lParam);
        return 0;
    case WM_LBUTTONUP:
        if (m_dragging)
            ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        m_dragging = false;
        break;
    case WM_CONTEXTMENU:
        return 0;
    }
    return DefWindowProcW(m_handle, message, wParam, lParam);
}

// Makes the view object and gives it the creation text, which the view keeps instead of the
// system. The error of a failed allocation or layout is handed on by the guard, and the window
// is not made.
LRESULT CreateView(HWND window, WPARAM wParam, LPARAM lParam) noexcept
{
    std::unique_ptr<TextView> view;
    const LRESULT made = Guarded(
            [&]() -> LRESULT {
                view = std::make_unique<TextView>(window);
                SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view.get()));
                // The message reads left to right whatever layout the process or the box would
                // give the view: it is neither mirrored nor set to read or align right to left.
                const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
                SetWindowLongPtrW(window, GWL_EXSTYLE,
                                  extended
                                          & ~LONG_PTR(WS_EX_LAYOUTRTL | WS_EX_RTLREADING
                                                      | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR));
                DefWindowProcW(window, WM_NCCREATE, wParam, lParam);
                const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
                if (create->lpszName && !IS_INTRESOURCE(create->lpszName))
                    view->SetText(std::wstring(create->lpszName));
                return TRUE;
            },
            FALSE);
    if (!made) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return FALSE;
    }
    view.release();
    return TRUE;
}

LRESULT CALLBACK TextViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        return CreateView(window, wParam, lParam);
    auto *view = reinterpret_cast<TextView *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!view)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete view;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return Guarded([&] { return view->HandleMessage(message, wParam, lParam); });
}

// Returns the view object of a text view, or null for a window of another class.
TextView *ViewOf(HWND view)
{
    wchar_t name[32]{};
    GetClassNameW(view, name, 32);
    if (std::wstring_view(name) != kTextViewClass)
        return nullptr;
    return reinterpret_cast<TextView *>(GetWindowLongPtrW(view, GWLP_USERDATA));
}

} // namespace

void SetTextViewText(HWND view, std::wstring &&text)
{
    if (TextView *self = ViewOf(view))
        self->SetText(std::move(text));
}

std::vector<std::wstring> TextViewDrawnLines(HWND view)
{
    std::vector<std::wstring> lines;
    if (const TextView *self = ViewOf(view)) {
        for (std::size_t line = 0; line < self->LineCount(); ++line)
            lines.push_back(self->DrawnLine(line));
    }
    return lines;
}

void RegisterTextView(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(instance, kTextViewClass, &windowClass))
        return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &TextViewProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    windowClass.lpszClassName = kTextViewClass;
    CheckWin32(RegisterClassExW(&windowClass) != 0, "RegisterClassExW");
}

void PutOnClipboard(HWND owner, std::wstring_view text)
{
    if (!OpenClipboard(owner))
        return;
    EmptyClipboard();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
        if (auto *target = static_cast<wchar_t *>(GlobalLock(memory))) {
            std::memcpy(target, text.data(), text.size() * sizeof(wchar_t));
            target[text.size()] = L'\0';
            GlobalUnlock(memory);
            if (!SetClipboardData(CF_UNICODETEXT, memory))
                GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

} // namespace win32
