#include "ui/win32/layout.h"

#include <gtest/gtest.h>

namespace {

TEST(FontHeightForDpi, RoundsToNearestWithHalvesAwayFromZero)
{
    struct Case
    {
        int dpi;
        int height;
    };
    const Case cases[] = {
        { 96, -11 },  { 120, -14 }, // 13.75
        { 144, -17 }, // 16.5: the half goes away from zero
        { 168, -19 }, // 19.25
        { 192, -22 }, { 72, -8 }, // 8.25
        { 48, -6 }, // 5.5
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(win32::FontHeightForDpi(11, c.dpi, 96), c.height);
    }
    // The design density is the window definition's: at it the height stays as stored.
    EXPECT_EQ(win32::FontHeightForDpi(11, 120, 120), -11);
    EXPECT_EQ(win32::FontHeightForDpi(11, 96, 120), -9); // 8.8
}

} // namespace
