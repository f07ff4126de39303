/*
 * Checks the classes of single UTF-16 units at the ends of their ranges and just outside them,
 * where a wrong comparison would show.
 */
#include "ui/frame/utf16.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Utf16Classes, SurrogateHalvesAndTheirLimits)
{
    EXPECT_FALSE(frame::IsHighSurrogate(0xD7FF));
    EXPECT_TRUE(frame::IsHighSurrogate(0xD800));
    EXPECT_TRUE(frame::IsHighSurrogate(0xDBFF));
    // The two ranges meet here: 0xDBFF is the last high half and 0xDC00 the first low one, and
    // neither may count as both.
    EXPECT_FALSE(frame::IsHighSurrogate(0xDC00));
    EXPECT_FALSE(frame::IsLowSurrogate(0xDBFF));
    EXPECT_TRUE(frame::IsLowSurrogate(0xDC00));
    EXPECT_TRUE(frame::IsLowSurrogate(0xDFFF));
    EXPECT_FALSE(frame::IsLowSurrogate(0xE000));
}

TEST(Utf16Classes, BidiControlsAreExactlyTheMarksEmbeddingsOverridesAndIsolates)
{
    const std::uint32_t controls[] = { 0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C,
                                       0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069 };
    for (const std::uint32_t unit : controls) {
        // The trace prints the unit in decimal: 0x061C appears as 1564.
        SCOPED_TRACE(unit);
        EXPECT_TRUE(frame::IsBidiControl(unit));
    }
    // The neighbours of each range, and right-to-left letters, which are text.
    const std::uint32_t others[] = { 0x061B, 0x061D, 0x200D, 0x2010, 0x2029, 0x202F,
                                     0x2065, 0x206A, 0x05E9, 0x0627, u'a',   0 };
    for (const std::uint32_t unit : others) {
        SCOPED_TRACE(unit);
        EXPECT_FALSE(frame::IsBidiControl(unit));
    }
}

} // namespace
