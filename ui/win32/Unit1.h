#pragma once

#include "ui/win32/controls.h"
#include "ui/win32/handles.h"
#include "ui/win32/layout.h"
#include "ui/win32/window.h"
#include "ui/win32/window_definition.h"

#include <windows.h>

#include <cstdint>

// The main window: two formula pictures, the input boxes for x and y with their labels, the
// button that computes, and the output box, created from the window definition in the program's
// resources.
class TForm1 : public win32::Window
{
public:
    // Creates the window, owned by the application window, and its controls from the window
    // definition, adapts the layout to the screen's density, and runs FormCreate. The window is
    // not shown. Throws EOSError when a window cannot be created.
    TForm1();
    ~TForm1() override;

    // Empties the output box.
    void FormCreate();
    // Converts Edit1's and then Edit2's whole text, writes the result text into the first line of
    // Memo1 and announces it to a screen reader; a text that is no whole number raises
    // EConvertError before anything changes.
    void Button1Click();

    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND Edit1 = nullptr;
    HWND Edit2 = nullptr;
    HWND Button1 = nullptr;
    HWND Image1 = nullptr;
    HWND Memo1 = nullptr;
    HWND Image2 = nullptr;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateControls(const win32::WindowDefinition &definition);
    HWND CreateControl(const win32::ControlDefinition &control, const win32::Rect &bounds);
    // Returns a control's bounds adapted to the screen: rescaled by the height of "0" in the
    // window font against the design's, a label fitted to its text and an input box as high as
    // the font's cell and its borders.
    win32::Rect AdaptedBounds(const win32::ControlDefinition &control, int designTextHeight,
                              HDC dc) const;

    void OnCommand(int id, int code);
    void OnActivate(bool active, bool minimized);
    void RestoreFocus();
    void OnEraseBackground(HDC dc);
    LRESULT OnControlColorStatic(HDC dc, HWND control);
    void OnSize(WPARAM kind);
    void OnScroll(int bar, int request);
    void UpdateScrollBars();
    void ScrollTo(int bar, int position);
    HWND FirstTabStop() const;

    win32::Font m_font;
    win32::Brush m_background;
    COLORREF m_color = 0;
    // The screen's density, the height of "0" and the cell height in the window font there:
    // set from the window definition and the screen as the controls are made.
    int m_dpi = 0;
    int m_textHeight = 0;
    int m_cellHeight = 0;
    win32::Size m_extent;
    POINT m_scroll{ 0, 0 };
    win32::ControlFocus m_focus;
};

extern TForm1 *Form1;
