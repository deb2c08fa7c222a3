/*
 * Checks the range helper's scaling against a table: each case gives the offset and slope for a
 * range code and units code, and Min and Max must equal the offset and its negation. The expected
 * numbers are exact binary fractions, so plain equality on doubles is used. Example: range 1 in
 * volts spans 20 V over 65536 codes, a slope of 20 / 65536 = 0.00030517578125 with offset −10.
 * Millivolts multiply both by 1000; counts give offset 0 and slope 1 for any range.
 */
#include "logger/RangeHelper.h"

#include <gtest/gtest.h>

using vtx::RangeHelper;

TEST(RangeHelperTest, OffsetAndSlopeByRangeAndUnits)
{
    // Range 7 and −1 are unknown. With units 0 they still give counts (0, 1); with volts or
    // millivolts they give 0 and 0.
    struct Case { int range; int units; double offset; double slope; };
    const Case cases[] = {
        {0, 1, -30.0, 0.00091552734375},
        {1, 1, -10.0, 0.00030517578125},
        {2, 1, -5.0, 0.000152587890625},
        {3, 1, -1.0, 0.000030517578125},
        {3, 2, -1000.0, 0.030517578125},
        {0, 2, -30000.0, 0.91552734375},
        {0, 0, 0.0, 1.0},
        {3, 0, 0.0, 1.0},
        {7, 0, 0.0, 1.0},
        {7, 1, 0.0, 0.0},
        {-1, 2, 0.0, 0.0},
        {1, 9, -10.0, 0.00030517578125}, // unknown units stay in volts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " units " << c.units);
        EXPECT_EQ(RangeHelper::Offset(c.range, c.units), c.offset);
        EXPECT_EQ(RangeHelper::Slope(c.range, c.units), c.slope);
        EXPECT_EQ(RangeHelper::Min(c.range, c.units), c.offset);
        EXPECT_EQ(RangeHelper::Max(c.range, c.units), -c.offset);
    }
}

TEST(RangeHelperTest, RawCodesScaleAcrossTheRange)
{
    // code × slope + offset. Example: 32768 at range 1 gives 32768 × 20 / 65536 − 10 = 0.
    auto scale = [](int code, int range, int units) {
        return code * RangeHelper::Slope(range, units) + RangeHelper::Offset(range, units);
    };
    EXPECT_EQ(scale(0, 1, 1), -10.0);
    EXPECT_EQ(scale(32768, 1, 1), 0.0);
    // 65535 × 60 / 65536 − 30 = 30 − 60 / 65536 = 29.99908447265625; the top code falls one step
    // short of the range's maximum.
    EXPECT_EQ(scale(65535, 0, 1), 29.99908447265625);
    EXPECT_EQ(scale(65535, 2, 1), 4.999847412109375);
    EXPECT_EQ(scale(65535, 3, 1), 0.999969482421875);
    EXPECT_EQ(scale(65535, 3, 0), 65535.0);
}

TEST(RangeHelperTest, BoundsInVoltsAndUnitNames)
{
    EXPECT_EQ(RangeHelper::MaxVolts(0), 30.0);
    EXPECT_EQ(RangeHelper::MinVolts(1), -10.0);
    // Range 5 is unknown and has no voltage bound.
    EXPECT_EQ(RangeHelper::MaxVolts(5), 0.0);
    EXPECT_EQ(RangeHelper::Max(2, 2), 5000.0);
    EXPECT_EQ(RangeHelper::Units(0), "Counts");
    EXPECT_EQ(RangeHelper::Units(1), "Volts");
    EXPECT_EQ(RangeHelper::Units(2), "mVolts");
    EXPECT_EQ(RangeHelper::Units(5), "Unknown");
    EXPECT_EQ(RangeHelper::Units(-1), "Unknown");
}
