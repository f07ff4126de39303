#include "ui/frame/layout_rules.h"

#include <gtest/gtest.h>

namespace {

using frame::Rect;
using frame::Size;

TEST(ScaledRect, DesignTextHeightChangesNothing)
{
    const Rect memo{ 80, 200, 161, 25 };
    EXPECT_EQ(frame::ScaledRect(memo, 13, 13), memo);
    EXPECT_EQ(frame::ScaledRect(memo, 16, 16), memo);
    // Against another design text height the same rectangle is rescaled.
    EXPECT_EQ(frame::ScaledRect(memo, 13, 16), (Rect{ 65, 163, 131, 20 }));
}

TEST(ScaledRect, EdgesAreScaledAndRoundedSoWidthsFollowFromThem)
{
    struct Case
    {
        Rect design;
        int textHeight;
        Rect scaled;
    };
    const Case cases[] = {
        // Memo1 at T = 16: 98.46, 246.15, right 296.62, bottom 276.92.
        { { 80, 200, 161, 25 }, 16, { 98, 246, 199, 31 } },
        // Image2 at T = 16: 246.15, 49.23, right 326.15, bottom 80.
        { { 200, 40, 65, 25 }, 16, { 246, 49, 80, 31 } },
        // Edit1 at T = 12 (shrinking): 66.46, 88.62, right 133.85, bottom 108.
        { { 72, 96, 73, 21 }, 12, { 66, 89, 68, 19 } },
        // Label1 at T = 26, an exact doubling.
        { { 48, 104, 16, 13 }, 26, { 96, 208, 32, 26 } },
        // The edges decide, not the width: 1 * 19/13 = 1.46 would give a width of 1, but the
        // edges 1.46 -> 1 and 2.92 -> 3 give 2.
        { { 1, 1, 1, 1 }, 19, { 1, 1, 2, 2 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.design.left << "," << c.design.top << " T=" << c.textHeight);
        EXPECT_EQ(frame::ScaledRect(c.design, c.textHeight, 13), c.scaled);
    }
}

TEST(ScaleRounded, HalvesRoundAwayFromZero)
{
    EXPECT_EQ(frame::ScaleRounded(1, 1, 2), 1);
    EXPECT_EQ(frame::ScaleRounded(-1, 1, 2), -1);
    EXPECT_EQ(frame::ScaleRounded(3, 1, 4), 1);
    EXPECT_EQ(frame::ScaleRounded(1, 1, 4), 0);
    EXPECT_EQ(frame::ScaleRounded(2147483647, 2, 2), 2147483647);
}

TEST(ProportionalSize, APictureThatFitsIsDrawnAtItsOwnSizeAndNeverEnlarged)
{
    EXPECT_EQ(frame::ProportionalSize({ 77, 46 }, { 81, 49 }), (Size{ 77, 46 }));
    EXPECT_EQ(frame::ProportionalSize({ 61, 20 }, { 65, 25 }), (Size{ 61, 20 }));
    EXPECT_EQ(frame::ProportionalSize({ 61, 20 }, { 61, 20 }), (Size{ 61, 20 }));
    EXPECT_EQ(frame::ProportionalSize({ 77, 46 }, { 800, 600 }), (Size{ 77, 46 }));
}

TEST(ProportionalSize, ShrinksKeepingProportionsWithLengthsCutToWholeNumbers)
{
    struct Case
    {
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
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width << "x" << c.picture.height << " in "
                                        << c.control.width << "x" << c.control.height);
        EXPECT_EQ(frame::ProportionalSize(c.picture, c.control), c.drawn);
    }
}

TEST(ProportionalSize, EmptyPictureOrControlDrawsNothing)
{
    EXPECT_EQ(frame::ProportionalSize({ 0, 0 }, { 81, 49 }), (Size{}));
    EXPECT_EQ(frame::ProportionalSize({ 77, 46 }, { 0, 49 }), (Size{}));
}

TEST(ProportionalSize, AControlWithNoAreaGetsAZeroSizeAndAPictureWithNoneKeepsItsOwn)
{
    struct Case
    {
        Size picture;
        Size control;
        Size drawn;
    };
    const Case cases[] = {
        // Whichever side leads, the control's zero length makes the other side zero too.
        { { 77, 46 }, { 0, 0 }, { 0, 0 } },
        { { 77, 46 }, { 81, 0 }, { 0, 0 } },
        { { 46, 77 }, { 0, 81 }, { 0, 0 } },
        { { 50, 50 }, { 0, 40 }, { 0, 0 } },
        // A picture with no area fits any control and is drawn at its own size, which covers
        // nothing.
        { { 0, 20 }, { 81, 49 }, { 0, 20 } },
        { { 20, 0 }, { 81, 49 }, { 20, 0 } },
        { { 0, 0 }, { 0, 0 }, { 0, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width << "x" << c.picture.height << " in "
                                        << c.control.width << "x" << c.control.height);
        EXPECT_EQ(frame::ProportionalSize(c.picture, c.control), c.drawn);
    }
}

} // namespace
