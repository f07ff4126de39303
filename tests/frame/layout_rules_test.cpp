#include "ui/frame/layout_rules.h"

#include <gtest/gtest.h>

namespace {

using frame::Rect;

TEST(ScaledRect, DesignTextHeightChangesNothing)
{
    const Rect memo { 80, 200, 161, 25 };
    EXPECT_EQ(frame::ScaledRect(memo, 13, 13), memo);
    EXPECT_EQ(frame::ScaledRect(memo, 16, 16), memo);
    // Against another design text height the same rectangle is rescaled.
    EXPECT_EQ(frame::ScaledRect(memo, 13, 16), (Rect { 65, 163, 131, 20 }));
}

TEST(ScaledRect, EdgesAreScaledAndRoundedSoWidthsFollowFromThem)
{
    struct Case {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.design.left << "," << c.design.top << " T=" << c.textHeight);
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

} // namespace
