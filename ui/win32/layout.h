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

// The density the window definition was made for, and the height of "0" in its font there.
inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignTextHeight = 13;

// Returns value * numerator / denominator rounded to the nearest whole number, halves away from
// zero. Requires denominator > 0 and a product that fits in 64 bits.
int ScaleRounded(int value, int numerator, int denominator);

// Returns the font height (the negative character height) for a screen of `dpi` dots per inch:
// -characterHeight at the design density, else -characterHeight * dpi / 96 rounded to nearest.
int FontHeightForDpi(int characterHeight, int dpi);

// Returns a control's rectangle rescaled by textHeight / 13: left and top edges, and right and
// bottom edges (left + width, top + height), each scaled and rounded; width and height follow.
// Unchanged when textHeight is 13.
Rect ScaledRect(const Rect& design, int textHeight);

// Returns the size at which a picture is drawn in a control with proportional drawing: its own
// size when it fits; otherwise shrunk keeping its proportions, each length cut to a whole number.
// A picture is never enlarged. An empty picture or control gives a zero size.
Size ProportionalSize(Size picture, Size control);

} // namespace win32
