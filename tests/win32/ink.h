#pragma once

#include "ui/win32/handles.h"

#include <windows.h>

namespace test {

// The first and last columns of a window's client area, counted from its left edge on the
// screen, in which anything is drawn other than the background (-1 when nothing is). The
// background is the given colour, or else the colour near the middle of the bottom edge.
struct Ink
{
    int first = -1;
    int last = -1;
};

inline Ink InkOf(HWND window, COLORREF given = CLR_INVALID)
{
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    Ink ink;
    if (width <= 0 || height <= 0)
        return ink;
    // The client area copied at once into memory of our own, top row first.
    const win32::WindowDC dc(window);
    // Columns as they are on the screen, also in a mirrored window.
    SetLayout(dc.Get(), 0);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    const win32::Bitmap copy(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!copy || !bits)
        return ink;
    const HDC memory = CreateCompatibleDC(dc.Get());
    const HGDIOBJ old = SelectObject(memory, copy.Get());
    BitBlt(memory, 0, 0, width, height, dc.Get(), 0, 0, SRCCOPY);
    GdiFlush();
    const auto *pixels = static_cast<const DWORD *>(bits);
    // The copy's pixels are 0xRRGGBB, a COLORREF 0xBBGGRR.
    const DWORD background = given == CLR_INVALID
            ? pixels[(height - 2) * width + width / 2] & 0xFFFFFFu
            : DWORD(GetRValue(given)) << 16 | DWORD(GetGValue(given)) << 8 | GetBValue(given);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if ((pixels[y * width + x] & 0xFFFFFFu) != background) {
                if (ink.first < 0)
                    ink.first = x;
                ink.last = x;
                break;
            }
        }
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    return ink;
}

} // namespace test
