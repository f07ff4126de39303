#pragma once

// A picture control: a static control that draws its picture opaque at its top-left corner, at
// the picture's own size or, where the control is smaller, scaled down to fit with its
// proportions kept, and fills the rest with the brush its parent gives static controls
// (WM_CTLCOLORSTATIC), so that the parent's background shows around the picture.

#include <windows.h>

namespace win32 {

// Makes `control`, a static control of style SS_OWNERDRAW, draw the bitmap resource `bitmap` of
// `instance`, which the control keeps until it is destroyed. Throws EOSError when the bitmap
// cannot be loaded or the control cannot be subclassed.
void MakePictureBox(HWND control, HINSTANCE instance, int bitmap);

} // namespace win32
