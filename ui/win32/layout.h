#pragma once

// The main window's layout arithmetic: the font height for a screen density, the rescaling of the
// controls by the height of "0" in the font, and the size at which a picture is drawn.

namespace win32 {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Returns value * numerator / denominator rounded to the nearest whole number, halves away from
// zero. Requires denominator > 0 and a product that fits in 64 bits.
int ScaleRounded(int value, int numerator, int denominator);

// Returns the font height (the negative character height) for a screen of `dpi` dots per inch:
// -characterHeight at the design density `designDpi` (the window definition's, 96), else
// -characterHeight * dpi / designDpi rounded to nearest. Requires designDpi > 0.
int FontHeightForDpi(int characterHeight, int dpi, int designDpi);

// Returns a control's rectangle rescaled by textHeight / designTextHeight (the window
// definition's height of "0", 13): left and top edges, and right and bottom edges (left + width,
// top + height), each scaled and rounded; width and height follow. Unchanged when textHeight is
// designTextHeight. Requires designTextHeight > 0.
Rect ScaledRect(const Rect& design, int textHeight, int designTextHeight);

// Returns the size at which a picture is drawn in a control with proportional drawing: its own
// size when it fits; otherwise shrunk keeping its proportions, each length cut to a whole number.
// A picture is never enlarged. An empty picture or control gives a zero size.
Size ProportionalSize(Size picture, Size control);

} // namespace win32
