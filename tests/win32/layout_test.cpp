#include "ui/win32/layout.h"

#include <gtest/gtest.h>

namespace {

using win32::Size;

TEST(FontHeightForDpi, RoundsToNearestWithHalvesAwayFromZero)
{
    struct Case {
        int dpi;
        int height;
    };
    const Case cases[] = {
        { 96, -11 },
        { 120, -14 }, // 13.75
        { 144, -17 }, // 16.5: the half goes away from zero
        { 168, -19 }, // 19.25
        { 192, -22 },
        { 72, -8 }, // 8.25
        { 48, -6 }, // 5.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(win32::FontHeightForDpi(11, c.dpi, 96), c.height);
    }
    // The design density is the window definition's: at it the height stays as stored.
    EXPECT_EQ(win32::FontHeightForDpi(11, 120, 120), -11);
    EXPECT_EQ(win32::FontHeightForDpi(11, 96, 120), -9); // 8.8
}

TEST(ProportionalSize, APictureThatFitsIsDrawnAtItsOwnSizeAndNeverEnlarged)
{
    EXPECT_EQ(win32::ProportionalSize({ 77, 46 }, { 81, 49 }), (Size { 77, 46 }));
    EXPECT_EQ(win32::ProportionalSize({ 61, 20 }, { 65, 25 }), (Size { 61, 20 }));
    EXPECT_EQ(win32::ProportionalSize({ 61, 20 }, { 61, 20 }), (Size { 61, 20 }));
    EXPECT_EQ(win32::ProportionalSize({ 77, 46 }, { 800, 600 }), (Size { 77, 46 }));
}

TEST(ProportionalSize, ShrinksKeepingProportionsWithLengthsCutToWholeNumbers)
{
    struct Case {
        Size picture;
        Size control;
        Size drawn;
    };
    const Case cases[] = {
        // Wider than high, limited by the width: 40 / (77/46) = 23.9 -> 23.
        { { 77, 46 }, { 40, 49 }, { 40, 23 } },
        // Wider than high, limited by the height: 81 / a = 48.4 > 20, so 20 * a = 33.5 -> 33.
        { { 77, 46 }, { 81, 20 }, { 33, 20 } },
        // Only one pixel too high.
        { { 61, 20 }, { 65, 19 }, { 57, 19 } },
        // Higher than wide, limited by the height: 30 * (20/60) = 10.
        { { 20, 60 }, { 30, 30 }, { 10, 30 } },
        // Higher than wide, limited by the width: 100 * 0.2857 = 28.6 > 5, so 5 / a = 17.5 -> 17.
        { { 20, 70 }, { 5, 100 }, { 5, 17 } },
        // A square counts as not wider than high: height first, then the width limit.
        { { 50, 50 }, { 30, 40 }, { 30, 30 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width << "x" << c.picture.height << " in "
                                        << c.control.width << "x" << c.control.height);
        EXPECT_EQ(win32::ProportionalSize(c.picture, c.control), c.drawn);
    }
}

TEST(ProportionalSize, EmptyPictureOrControlDrawsNothing)
{
    EXPECT_EQ(win32::ProportionalSize({ 0, 0 }, { 81, 49 }), (Size {}));
    EXPECT_EQ(win32::ProportionalSize({ 77, 46 }, { 0, 49 }), (Size {}));
}

} // namespace
