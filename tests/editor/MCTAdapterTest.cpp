/*
 * Tests MCTAdapter rows over a record's multi-channel trigger entries. It checks that there is one
 * row per entry, checks the list of condition types, and checks how threshold and hysteresis volts
 * become the entry's 16-bit counts through the range of its analog channel.
 */
#include "editor/MCTAdapter.h"

#include <gtest/gtest.h>

using namespace vtx;
using vtx::qrt7700::MCTAdapter;
using vtx::qrt7700::USB2440QRTConfig;

TEST(MCTAdapterTest, OneRowPerEntryAndConditionList)
{
    USB2440QRTConfig config(USB2440QRT);
    const auto rows = MCTAdapter::MCTChannels(config);
    ASSERT_EQ(rows.size(), config.MCTList().size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->Chan(), static_cast<int>(i));
    const auto types = MCTAdapter::MCTTypes();
    ASSERT_EQ(types.size(), 8u);
    EXPECT_EQ(types[1].Name(), "Above Threshold w/ Latch");
    EXPECT_FALSE(config.IsDirty());
}

TEST(MCTAdapterTest, ThresholdAndHysteresisInTheChannelsRange)
{
    USB2440QRTConfig config(USB2440QRT);
    MCTAdapter row(config, 3);
    auto entry = config.MCTList()[3];
    row.MctType(eMCTType::AboveThreshold);
    row.Threshold(2.5);
    // The expected counts fit a ±10 V span centred on 32768, so 2.5 V gives 32768 + 2.5 / 10 ×
    // 32768 = 40960.
    EXPECT_EQ(entry->thresh, 40960);
    row.Hysteresis(0.1);
    // 0.1 V is 327.68 counts, stored as 328 below the threshold for AboveThreshold, and it reads
    // back as 328 × 10 / 32768 ≈ 0.1001 V.
    EXPECT_EQ(entry->hyst, 40632);
    EXPECT_NEAR(row.Hysteresis(), 0.1001, 5e-5);
    EXPECT_TRUE(config.IsDirty());

    row.MctType(eMCTType::BelowThreshold);
    // For BelowThreshold the same 328-count gap is mirrored above the threshold.
    EXPECT_EQ(entry->hyst, 40960 + (40960 - 40632));
    EXPECT_NEAR(row.Hysteresis(), 0.1001, 5e-5);

    row.Threshold(12.0);
    // Volts beyond the span clamp to the end counts, 65535 at the top and 0 at the bottom.
    EXPECT_EQ(entry->thresh, 65535);
    EXPECT_NEAR(row.Threshold(), 9.9997, 5e-5);
    row.Threshold(-50.0);
    EXPECT_EQ(entry->thresh, 0);

    config.AIList()[3]->range = eVRange::Bip30Volts;
    row.Threshold(25.0);
    EXPECT_NEAR(row.Threshold(), 25.0, 30.0 / 32768);
}

TEST(MCTAdapterTest, EnabledFollowsIntoTheChannelAndMarksOnlyChanges)
{
    USB2440QRTConfig config(USB2440QRT);
    MCTAdapter row(config, 5);
    row.Enabled(false);
    row.MctType(eMCTType::RisingEdge);
    row.Threshold(0.0);
    EXPECT_FALSE(config.IsDirty());
    row.Enabled(true);
    EXPECT_TRUE(config.MCTList()[5]->enabled);
    EXPECT_TRUE(config.AIList()[5]->mct);
    EXPECT_TRUE(config.IsDirty());
}
