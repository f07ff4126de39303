#include "ui/win32/Unit1.h"

#include "calc/formula.h"
#include "calc/integer_input.h"
#include "resources/win32/resource.h"
#include "ui/frame/form_design.h"
#include "ui/win32/accessible.h"
#include "ui/win32/announcement.h"
#include "ui/win32/application.h"
#include "ui/win32/first_line.h"
#include "ui/win32/os_error.h"
#include "ui/win32/picture_box.h"
#include "ui/win32/text.h"

#include <oleacc.h>

#include <algorithm>
#include <string_view>

TForm1 *Form1 = nullptr;

namespace {

constexpr wchar_t kFormClass[] = L"TForm1";
// The distance one click on a scroll bar arrow moves the controls.
constexpr int kScrollLine = 8;

std::int32_t X;
std::int32_t Y;

const wchar_t *ClassName(win32::ControlKind kind)
{
    switch (kind) {
    case win32::ControlKind::Label:
    case win32::ControlKind::Picture:
        return L"Static";
    case win32::ControlKind::Edit:
    case win32::ControlKind::Memo:
        return L"Edit";
    case win32::ControlKind::Button:
        return L"Button";
    }
    return L"Static";
}

// WS_TABSTOP matters twice: the dialog keyboard handling moves along it, and FirstTabStop looks
// for it.
DWORD Style(win32::ControlKind kind)
{
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (kind) {
    case win32::ControlKind::Label:
        // SS_NOPREFIX shows an ampersand in a label as typed instead of underlining the next
        // letter.
        return child | SS_LEFT | SS_NOPREFIX;
    case win32::ControlKind::Picture:
        // Owner drawing makes the control send WM_DRAWITEM to this window, where OnDrawItem paints
        // the picture.
        return child | SS_OWNERDRAW;
    case win32::ControlKind::Edit:
        return child | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
    case win32::ControlKind::Memo:
        // Without ES_AUTOVSCROLL a box one line high rejects text that does not fit it.
        return child | WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
    case win32::ControlKind::Button:
        return child | WS_TABSTOP | BS_PUSHBUTTON;
    }
    return child;
}

// The name the window's definition gives the control of an ID.
std::string_view ControlName(int id)
{
    switch (id) {
    case IDC_LABEL1:
        return "Label1";
    case IDC_LABEL2:
        return "Label2";
    case IDC_EDIT1:
        return "Edit1";
    case IDC_EDIT2:
        return "Edit2";
    case IDC_BUTTON1:
        return "Button1";
    case IDC_IMAGE1:
        return "Image1";
    case IDC_MEMO1:
        return "Memo1";
    case IDC_IMAGE2:
        return "Image2";
    }
    return {};
}

// The role a screen reader gets for a control of a kind.
long AccessibleRole(win32::ControlKind kind)
{
    switch (kind) {
    case win32::ControlKind::Label:
        return ROLE_SYSTEM_STATICTEXT;
    case win32::ControlKind::Picture:
        return ROLE_SYSTEM_GRAPHIC;
    case win32::ControlKind::Edit:
    case win32::ControlKind::Memo:
        return ROLE_SYSTEM_TEXT;
    case win32::ControlKind::Button:
        return ROLE_SYSTEM_PUSHBUTTON;
    }
    return ROLE_SYSTEM_CLIENT;
}

DWORD ExStyle(win32::ControlKind kind)
{
    return kind == win32::ControlKind::Edit || kind == win32::ControlKind::Memo ? WS_EX_CLIENTEDGE
                                                                                : 0;
}

} // namespace

TForm1::TForm1()
{
    const HINSTANCE instance = Application->Instance();
    const win32::WindowDefinition definition = win32::LoadWindowDefinition(instance, IDR_UNIT1);
    RegisterClass(instance, kFormClass, Application->Icon(), Application->SmallIcon());
    Create(WS_EX_CONTROLPARENT, kFormClass, definition.caption,
           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, definition.bounds.left, definition.bounds.top,
           definition.bounds.width, definition.bounds.height, Application->Handle(), instance);
    m_color = definition.color;
    m_background.Reset(CreateSolidBrush(m_color));
    win32::CheckWin32(bool(m_background), "CreateSolidBrush");
    CreateControls(definition);
    UpdateScrollBars();
    FormCreate();
    // An error a control's procedure caught on the way ends the creation as well.
    win32::RethrowKeptError();
}

TForm1::~TForm1()
{
    // The window and its subclassed controls go while the font and brush they use are still there.
    Destroy();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::CreateControls(const win32::WindowDefinition &definition)
{
    // The program is aware of the system density only (its manifest says so): the layout is
    // adapted to it once, here, and a move to a screen of another density is left to the system.
    {
        const win32::WindowDC screen(nullptr);
        m_dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    }
    if (m_dpi <= 0)
        m_dpi = definition.pixelsPerInch;
    const int fontHeight = win32::FontHeightForDpi(definition.fontCharacterHeight, m_dpi,
                                                   definition.pixelsPerInch);
    m_font.Reset(CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, definition.fontFace.c_str()));
    win32::CheckWin32(bool(m_font), "CreateFontW");

    const win32::WindowDC dc(Handle());
    const win32::Selection font(dc.Get(), m_font.Get());
    SIZE zero{};
    GetTextExtentPoint32W(dc.Get(), L"0", 1, &zero);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    m_textHeight = zero.cy;
    m_cellHeight = metrics.tmHeight;

    for (const win32::ControlDefinition &control : definition.controls) {
        const win32::Rect bounds = AdaptedBounds(control, definition.textHeight, dc.Get());
        const HWND handle = CreateControl(control, bounds);
        m_extent.width = std::max(m_extent.width, bounds.left + bounds.width);
        m_extent.height = std::max(m_extent.height, bounds.top + bounds.height);
        switch (control.id) {
        case IDC_LABEL1:
            Label1 = handle;
            break;
        case IDC_LABEL2:
            Label2 = handle;
            break;
        case IDC_EDIT1:
            Edit1 = handle;
            break;
        case IDC_EDIT2:
            Edit2 = handle;
            break;
        case IDC_BUTTON1:
            Button1 = handle;
            break;
        case IDC_IMAGE1:
            Image1 = handle;
            break;
        case IDC_MEMO1:
            Memo1 = handle;
            break;
        case IDC_IMAGE2:
            Image2 = handle;
            break;
        }
        if (control.kind == win32::ControlKind::Picture)
            win32::MakePictureBox(handle, Application->Instance(), control.bitmap);
    }
}

win32::Rect TForm1::AdaptedBounds(const win32::ControlDefinition &control, int designTextHeight,
                                  HDC dc) const
{
    win32::Rect bounds = frame::ScaledRect(control.bounds, m_textHeight, designTextHeight);
    switch (control.kind) {
    case win32::ControlKind::Label: {
        // A label fits itself to its text.
        SIZE text{};
        GetTextExtentPoint32W(dc, control.text.c_str(), int(control.text.size()), &text);
        bounds.width = text.cx;
        bounds.height = text.cy;
        break;
    }
    case win32::ControlKind::Edit:
        // An input box is as high as the font's cell and the definition's number of thin borders.
        bounds.height =
                m_cellHeight + frame::kFormDesign.editBorders * GetSystemMetrics(SM_CYBORDER);
        break;
    default:
        break;
    }
    return bounds;
}

HWND TForm1::CreateControl(const win32::ControlDefinition &control, const win32::Rect &bounds)
{
    const HWND handle = CreateWindowExW(ExStyle(control.kind), ClassName(control.kind),
                                        control.text.c_str(), Style(control.kind), bounds.left,
                                        bounds.top, bounds.width, bounds.height, Handle(),
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                                        Application->Instance(), nullptr);
    win32::CheckWin32(handle != nullptr, "CreateWindowExW");
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
    if (control.kind == win32::ControlKind::Edit || control.kind == win32::ControlKind::Memo)
        // No length limit: a pasted text is taken whole.
        SendMessageW(handle, EM_SETLIMITTEXT, 0, 0);
    // A screen reader gets the definition's name for each control, not the one the system would
    // guess (an edit box's is the label before it, which would name the output box "Y =").
    if (const frame::ControlDesign *design = frame::FindControl(ControlName(control.id)))
        win32::CheckWin32(win32::NameForScreenReaders(handle, win32::AsWide(design->accessibleName),
                                                      AccessibleRole(control.kind)),
                          "SetWindowSubclass");
    switch (control.kind) {
    case win32::ControlKind::Edit:
        win32::SubclassInputBox(handle, m_focus);
        break;
    case win32::ControlKind::Memo:
        win32::SubclassOutputBox(handle, m_focus);
        break;
    case win32::ControlKind::Button:
        win32::SubclassButton(handle, m_focus);
        break;
    default:
        break;
    }
    return handle;
}

void TForm1::FormCreate()
{
    SetWindowTextW(Memo1, L"");
}

void TForm1::Button1Click()
{
    X = calc::ParseInputInteger(win32::Utf8FromUtf16(win32::WindowText(Edit1)));
    Y = calc::ParseInputInteger(win32::Utf8FromUtf16(win32::WindowText(Edit2)));
    const std::wstring result =
            win32::Utf16FromUtf8(calc::FormatResultText(calc::FormulaValue(X, Y)));
    win32::ReplaceFirstLine(Memo1, result);
    // The focus stays on the button: a screen reader is told the result.
    win32::Announce(Memo1, result);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam) != WA_INACTIVE, HIWORD(wParam) != 0);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus();
        return 0;
    case WM_ERASEBKGND:
        OnEraseBackground(reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_CTLCOLORSTATIC:
        return OnControlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SIZE:
        OnSize(wParam);
        return 0;
    case WM_HSCROLL:
        OnScroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        OnScroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_GETOBJECT:
        return win32::AnswerGetObject(Handle(), wParam, lParam, win32::WindowText(Handle()),
                                      ROLE_SYSTEM_WINDOW, OBJID_WINDOW);
    case WM_CLOSE:
        // The main window is not hidden on closing: the program ends.
        Application->Terminate();
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            Application->Minimize();
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGED: {
        // Every way of showing or hiding the window ends here (WM_SHOWWINDOW is not sent for
        // a show that also maximizes or restores it). A hiding while the application window is
        // minimized is the owner's minimizing, which keeps the taskbar button.
        const auto &position = *reinterpret_cast<const WINDOWPOS *>(lParam);
        const bool shown = (position.flags & SWP_SHOWWINDOW) != 0;
        if ((shown || (position.flags & SWP_HIDEWINDOW)) && Handle() == Application->MainWindow()
            && (shown || !IsIconic(Application->Handle())))
            Application->MainWindowShown(shown);
        break;
    }
    case WM_ENDSESSION:
        if (wParam)
            Application->EndSession();
        return 0;
    case DM_GETDEFID:
        // The button is the default one only while it has the focus; the keyboard handling of
        // the loop asks for the default button when Enter is pressed.
        return GetFocus() == Button1 ? MAKELRESULT(IDC_BUTTON1, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        return TRUE;
    }
    return Default(message, wParam, lParam);
}

void TForm1::OnCommand(int id, int code)
{
    // Enter in an input box arrives as IDOK and Escape as IDCANCEL: the window has no default or
    // cancel button, so both do nothing.
    if (id == IDC_BUTTON1 && code == BN_CLICKED)
        Button1Click();
}

void TForm1::OnActivate(bool active, bool minimized)
{
    if (active && !minimized)
        RestoreFocus();
}

// The remembered control may be destroyed, hidden or disabled by now; then the first usable tab
// stop takes its place. If there is none either, the focus stays where it is.
void TForm1::RestoreFocus()
{
    HWND target = m_focus.last;
    if (!target || !IsWindow(target) || !IsWindowVisible(target) || !IsWindowEnabled(target))
        target = FirstTabStop();
    if (!target)
        return;
    // SetFocus sends its focus messages before it returns, so the flag is up exactly while the
    // control receives them.
    m_focus.restoring = true;
    SetFocus(target);
    m_focus.restoring = false;
}

HWND TForm1::FirstTabStop() const
{
    for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The style bits tell of the child alone, whereas IsWindowVisible would also require its
        // parents to be visible.
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
            return child;
    }
    return nullptr;
}

void TForm1::OnEraseBackground(HDC dc)
{
    RECT client{};
    GetClientRect(Handle(), &client);
    FillRect(dc, &client, m_background.Get());
}

LRESULT TForm1::OnControlColorStatic(HDC dc, HWND control)
{
    if (control != Label1 && control != Label2 && control != Image1 && control != Image2)
        return Default(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(control));
    // The labels' text and the pictures stand on the window's colour.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, m_color);
    return reinterpret_cast<LRESULT>(m_background.Get());
}

void TForm1::OnSize(WPARAM kind)
{
    // A minimized window has no useful client area, and ranges taken from it would be wrong.
    if (kind != SIZE_MINIMIZED)
        UpdateScrollBars();
}

void TForm1::UpdateScrollBars()
{
    if (m_extent.width <= 0 || m_extent.height <= 0)
        return;
    RECT client{};
    GetClientRect(Handle(), &client);
    // A scroll bar shows while the client area is smaller than the controls' reach.
    for (const int bar : { SB_HORZ, SB_VERT }) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        info.nMax = (bar == SB_HORZ ? m_extent.width : m_extent.height) - 1;
        info.nPage = UINT(bar == SB_HORZ ? client.right : client.bottom);
        SetScrollInfo(Handle(), bar, &info, TRUE);
        info.fMask = SIF_POS;
        GetScrollInfo(Handle(), bar, &info);
        ScrollTo(bar, info.nPos);
    }
}

void TForm1::OnScroll(int bar, int request)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(Handle(), bar, &info);
    int position = info.nPos;
    switch (request) {
    case SB_LINEUP:
        position -= kScrollLine;
        break;
    case SB_LINEDOWN:
        position += kScrollLine;
        break;
    case SB_PAGEUP:
        position -= int(info.nPage);
        break;
    case SB_PAGEDOWN:
        position += int(info.nPage);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = info.nMin;
        break;
    case SB_BOTTOM:
        position = info.nMax;
        break;
    default:
        return;
    }
    const int last = std::max(0, info.nMax - int(info.nPage) + 1);
    position = std::clamp(position, 0, last);
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(Handle(), bar, &info, TRUE);
    ScrollTo(bar, position);
}

void TForm1::ScrollTo(int bar, int position)
{
    LONG &current = bar == SB_HORZ ? m_scroll.x : m_scroll.y;
    const int delta = int(current) - position;
    if (delta == 0)
        return;
    current = position;
    ScrollWindowEx(Handle(), bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr,
                   nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}
