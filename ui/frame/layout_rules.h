#pragma once

// The main window's layout arithmetic, in whole pixels and free of any window system: the font
// height for a screen density, the rescaling of the controls by the height of "0" in the font,
// and the size at which a picture is drawn. Each front end converts its own rectangles at its edge.

namespace frame {

struct Rect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

struct Size
{
    int width = 0;
    int height = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

// Returns value * numerator / denominator rounded to the nearest whole number, halves away from
// zero. Requires denominator > 0 and a result that fits in an int; the product is formed in 64
// bits, so it cannot overflow for any int operands. This is what Windows' MulDiv computes; the
// rule is written out because the other front ends have no MulDiv, and on Windows it would add
// nothing but MulDiv's -1 for a result out of range.
int ScaleRounded(int value, int numerator, int denominator);

// Returns the font's pixel height on a screen of `density` dots per inch: designHeight at the
// design density `designDensity` (the window definition's, 96), else designHeight * density /
// designDensity rounded to nearest, halves away from zero. Requires designDensity > 0.
int FontHeight(int designHeight, int density, int designDensity);

// Returns a control's rectangle rescaled by textHeight / designTextHeight (the window
// definition's height of "0", 13): left and top edges, and right and bottom edges (left + width,
// top + height), each scaled and rounded; width and height follow. Unchanged when textHeight is
// designTextHeight. Requires designTextHeight > 0.
Rect ScaledRect(const Rect &design, int textHeight, int designTextHeight);

// Returns the size at which a picture is drawn in a control with proportional drawing. A picture
// wider or higher than the control is shrunk keeping its proportions a = width / height: the side
// that leads (the width of a picture wider than high, else the height) takes the control's
// length, the other is cut to a whole number, and if that one then exceeds the control the other
// side leads. Otherwise the picture keeps its own size: it is never enlarged. So a control with
// no area gets a zero size, and a picture with no area keeps its own.
Size ProportionalSize(Size picture, Size control);

} // namespace frame
