/*
 * Computes font heights, control rectangles and picture sizes in whole pixels, without any state.
 * Fonts and rectangles go through the one rounding function, so they round alike. Picture sizes
 * use floating-point proportions instead and are cut, not rounded.
 */
#include "ui/frame/layout_rules.h"

#include <cassert>
#include <cstdint>

namespace frame {

int ScaleRounded(int value, int numerator, int denominator)
{
    assert(denominator > 0);
    const std::int64_t product = std::int64_t(value) * numerator;
    // Adding half before a truncating division rounds to nearest; negatives are negated first, so
    // -7 / 2 becomes -((7 + 1) / 2) = -4.
    const std::int64_t half = denominator / 2;
    // Halves away from zero: an odd denominator has no exact half, an even one rounds 0.5 up in
    // magnitude.
    const std::int64_t rounded =
            product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(rounded);
}

int FontHeight(int designHeight, int density, int designDensity)
{
    if (density == designDensity)
        return designHeight;
    // A negative design height keeps its sign: -12 at 120 against 96 gives -15.
    return ScaleRounded(designHeight, density, designDensity);
}

Rect ScaledRect(const Rect &design, int textHeight, int designTextHeight)
{
    if (textHeight == designTextHeight)
        return design;
    const int left = ScaleRounded(design.left, textHeight, designTextHeight);
    const int top = ScaleRounded(design.top, textHeight, designTextHeight);
    // The edge is scaled, not the width, so controls that share an edge still share it. With left
    // 3 and width 3 at 16 / 13, the edges become 4 and 7 and the width stays 3, where scaling it
    // alone would give 4.
    const int right = ScaleRounded(design.left + design.width, textHeight, designTextHeight);
    const int bottom = ScaleRounded(design.top + design.height, textHeight, designTextHeight);
    return { left, top, right - left, bottom - top };
}

Size ProportionalSize(Size picture, Size control)
{
    // A picture with no area has no proportions; it fits every control and draws nothing.
    if (picture.width <= 0 || picture.height <= 0
        || (picture.width <= control.width && picture.height <= control.height))
        return picture;
    const double aspect = double(picture.width) / double(picture.height);
    Size drawn;
    if (picture.width > picture.height) {
        drawn.width = control.width;
        drawn.height = int(control.width / aspect);
        // A 200 by 100 picture in a 50 by 20 control first gets 50 by 25, which is too high, and
        // so ends as 40 by 20.
        if (drawn.height > control.height) {
            drawn.height = control.height;
            drawn.width = int(control.height * aspect);
        }
    } else {
        drawn.height = control.height;
        drawn.width = int(control.height * aspect);
        if (drawn.width > control.width) {
            drawn.width = control.width;
            drawn.height = int(control.width / aspect);
        }
    }
    return drawn;
}

} // namespace frame
