#pragma once

// The main window's layout arithmetic in the system's terms: the rectangles of the shared layout
// rules, and the font height as the system's font creation takes it.

#include "ui/frame/layout_rules.h"

namespace win32 {

using Rect = frame::Rect;
using Size = frame::Size;

// Returns the font height (the negative character height) for a screen of `dpi` dots per inch:
// -characterHeight at the design density `designDpi` (the window definition's, 96), else
// -characterHeight * dpi / designDpi rounded to nearest. Requires designDpi > 0.
int FontHeightForDpi(int characterHeight, int dpi, int designDpi);

} // namespace win32
