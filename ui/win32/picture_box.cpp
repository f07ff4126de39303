/*
 * Subclasses a static control so that it paints a bitmap held on the heap. MakePictureBox loads
 * the bitmap and passes its pointer as the subclass data; PictureBoxProc paints from it and
 * deletes it with the window. Painting to the screen and printing into a caller's device context
 * share Paint.
 */
#include "ui/win32/picture_box.h"

#include "ui/win32/handles.h"
#include "ui/win32/layout.h"
#include "ui/win32/os_error.h"
#include "ui/win32/startup_guard.h"

#include <commctrl.h>

#include <memory>

namespace win32 {
namespace {

void Paint(HWND control, HDC dc, HBITMAP picture)
{
    RECT client{};
    GetClientRect(control, &client);
    // The parent answers as it would for an ordinary static control, and the brush stays the
    // parent's, so it is not deleted here.
    const auto background = reinterpret_cast<HBRUSH>(
            SendMessageW(GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(control)));
    FillRect(dc, &client, background ? background : GetSysColorBrush(COLOR_BTNFACE));
    BITMAP bitmap{};
    GetObjectW(picture, sizeof bitmap, &bitmap);
    const Size own{ bitmap.bmWidth, bitmap.bmHeight };
    const Size drawn = frame::ProportionalSize(own, { client.right, client.bottom });
    const MemoryDC memory(dc);
    // Declared after the memory context, so it is destroyed first and the picture is deselected
    // before that context is deleted.
    const Selection selected(memory.Get(), picture);
    if (drawn == own) {
        BitBlt(dc, 0, 0, own.width, own.height, memory.Get(), 0, 0, SRCCOPY);
    } else {
        SetStretchBltMode(dc, HALFTONE);
        // Windows requires the brush origin to be set again after HALFTONE is chosen, or the brush
        // may be misaligned.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, 0, 0, drawn.width, drawn.height, memory.Get(), 0, 0, own.width, own.height,
                   SRCCOPY);
    }
}

LRESULT CALLBACK PictureBoxProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data)
{
    auto *picture = reinterpret_cast<Bitmap *>(data);
    switch (message) {
    // The last message a window receives, so no later paint can reach the deleted picture.
    case WM_NCDESTROY:
        RemoveWindowSubclass(control, &PictureBoxProc, 0);
        delete picture;
        return DefSubclassProc(control, message, wParam, lParam);
    case WM_PAINT:
        return Guarded([&] {
            PAINTSTRUCT paint{};
            if (const HDC dc = BeginPaint(control, &paint)) {
                Paint(control, dc, picture->Get());
                EndPaint(control, &paint);
            }
            return LRESULT(0);
        });
    // The caller supplies the device context in wParam, so BeginPaint and EndPaint have no place
    // here.
    case WM_PRINTCLIENT:
        return Guarded([&] {
            Paint(control, reinterpret_cast<HDC>(wParam), picture->Get());
            return LRESULT(0);
        });
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

} // namespace

void MakePictureBox(HWND control, HINSTANCE instance, int bitmap)
{
    // The unique_ptr frees the bitmap if either check below throws. Zero sizes load the resource
    // at its own dimensions.
    auto picture = std::make_unique<Bitmap>(static_cast<HBITMAP>(LoadImageW(
            instance, MAKEINTRESOURCEW(bitmap), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    CheckWin32(bool(*picture), "LoadImageW");
    CheckWin32(SetWindowSubclass(control, &PictureBoxProc, 0,
                                 reinterpret_cast<DWORD_PTR>(picture.get())),
               "SetWindowSubclass");
    // The control owns its picture from now on and frees it on WM_NCDESTROY.
    picture.release();
}

} // namespace win32
