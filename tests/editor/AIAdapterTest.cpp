/*
 * Exercises the per-channel analog input adapters built over a USB2440QRTConfig. Each adapter
 * reads and writes one AI section and raises property-changed callbacks. It marks the config dirty
 * only when a stored value actually changes. Channels n and n + 8 form pairs, and the ±30 V range
 * is mirrored onto the partner.
 */
#include "editor/AIAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vtx;
using vtx::qrt7700::AIAdapter;
using vtx::qrt7700::AIAdapterPtr;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

// The fixture builds the sixteen adapters from a fresh record, dereferencing the result of
// Channels. Once Watch has subscribed every row, told collects a (channel, property) pair for each
// notification.
struct AnalogRows : ::testing::Test {
    USB2440QRTConfig config{USB2440QRT};
    std::vector<AIAdapterPtr> rows = *AIAdapter::Channels(config);
    std::vector<std::pair<int, std::string>> told;

    void Watch()
    {
        for (const AIAdapterPtr& row : rows)
            row->AddPropertyChanged([this](AIAdapter& sender, std::string_view property) {
                told.emplace_back(sender.Chan(), std::string(property));
            });
    }
};

TEST_F(AnalogRows, ThirtyVoltsIsSetOnBothChannelsOfAPair)
{
    Watch();
    // Setting ±30 V on channel 3 also sets its partner 11, and both raise Range, in the order 3
    // then 11.
    rows[3]->Range(eVRange::Bip30Volts);
    EXPECT_EQ(rows[11]->Range(), eVRange::Bip30Volts);
    EXPECT_TRUE(config.IsDirty());
    const std::vector<std::pair<int, std::string>> both{{3, "Range"}, {11, "Range"}};
    EXPECT_EQ(told, both);

    // The pairing works both ways: leaving ±30 V on 11 moves 3 to the same range, and the stored
    // section of 3 follows.
    rows[11]->Range(eVRange::Bip5Volts);
    EXPECT_EQ(rows[3]->Range(), eVRange::Bip5Volts);
    EXPECT_EQ(config.AIList()[3]->range, eVRange::Bip5Volts);
}

TEST_F(AnalogRows, OtherRangesMayDifferWithinAPair)
{
    // Ranges other than ±30 V stay per channel, so 11 keeps its starting ±10 V.
    rows[3]->Range(eVRange::Bip1Volts);
    rows[3]->Range(eVRange::Bip5Volts);
    EXPECT_EQ(rows[11]->Range(), eVRange::Bip10Volts);
    EXPECT_EQ(rows[3]->Brother(), rows[11]);
    EXPECT_EQ(rows[15]->Brother(), rows[7]);
}

TEST_F(AnalogRows, StoringTheSameValueLeavesTheFileClean)
{
    Watch();
    // Writing each property back with its own value must neither dirty the config nor notify.
    for (const AIAdapterPtr& row : rows) {
        row->Name(row->Name());
        row->Enabled(row->Enabled());
        row->Mode(row->Mode());
        row->Range(row->Range());
        row->Unit(row->Unit());
    }
    EXPECT_FALSE(config.IsDirty());
    EXPECT_TRUE(told.empty());

    rows[0]->Name("Pressure");
    EXPECT_TRUE(rows[0]->Dirty());
    EXPECT_EQ(config.AIList()[0]->label, "Pressure");
}

TEST_F(AnalogRows, UnitsOutsideTheDefinedOnesReadAsCountsAndAreNotStored)
{
    // A stored unit outside the defined ones reads as Counts. Writing one is refused, leaving
    // Counts stored and the config clean.
    config.AIList()[2]->units = static_cast<eAIUnits>(7);
    EXPECT_EQ(rows[2]->Unit(), eAIUnits::Counts);

    rows[4]->Unit(static_cast<eAIUnits>(3));
    EXPECT_EQ(config.AIList()[4]->units, eAIUnits::Counts);
    EXPECT_FALSE(config.IsDirty());
    rows[4]->Unit(eAIUnits::mVolts);
    EXPECT_EQ(config.AIList()[4]->units, eAIUnits::mVolts);
}

TEST_F(AnalogRows, OnlyTheFirstEightChannelsCanBeDifferential)
{
    EXPECT_EQ(rows[7]->Modes().size(), 2u);
    EXPECT_EQ(rows[8]->Modes(), std::vector<eAIMode>{eAIMode::SingleEnded});
}

TEST_F(AnalogRows, RemovedHandlersAreNotTold)
{
    // RemovePropertyChanged takes the id returned by AddPropertyChanged; after removal, even the
    // paired 30 V change reaches no handler.
    const int id = rows[11]->AddPropertyChanged([this](AIAdapter&, std::string_view) { told.emplace_back(); });
    rows[11]->RemovePropertyChanged(id);
    rows[3]->Range(eVRange::Bip30Volts);
    EXPECT_TRUE(told.empty());
}

TEST(AIAdapter, ARecordWithoutSixteenAnalogChannelsIsRefused)
{
    USB2440QRTConfig config(USB2440QRT);
    config.AIList().pop_back();
    // With fifteen AI sections Channels gives an empty result, while AIChannels still returns the
    // fifteen it finds.
    EXPECT_FALSE(AIAdapter::Channels(config));
    EXPECT_EQ(AIAdapter::AIChannels(config).size(), 15u);
    EXPECT_STREQ(AIAdapter::InvalidCount, "Invalid AI Count!");
}

TEST(AIAdapter, ARangeListKeepsTheDeviceTypeOfItsFirstRequest)
{
    USB2440QRTConfig config(QRT_7725);
    // Ranges is filled on first call from the device type at that time and then kept, so a later
    // model change shows only in a new adapter.
    AIAdapter adapter(config, 0);
    ASSERT_EQ(adapter.Ranges().size(), 3u);
    EXPECT_EQ(adapter.Ranges().front().Name(), "±10 Volts");
    config.DeviceType(QRT_7729);
    EXPECT_EQ(adapter.Ranges().size(), 3u);
    EXPECT_EQ(AIAdapter(config, 0).Ranges().size(), 4u);
}

TEST(AIAdapter, AChannelWithoutASectionShowsDefaultsAndIgnoresEdits)
{
    USB2440QRTConfig config(USB2440QRT);
    // Index 16 has no section: getters return defaults and setters do nothing.
    AIAdapter adapter(config, 16);
    adapter.Name("X");
    adapter.Enabled(true);
    adapter.Range(eVRange::Bip30Volts);
    adapter.Unit(eAIUnits::Volts);
    EXPECT_EQ(adapter.Name(), "");
    EXPECT_FALSE(adapter.Enabled());
    EXPECT_FALSE(adapter.MCT());
    EXPECT_EQ(adapter.Mode(), eAIMode::Differential);
    EXPECT_EQ(adapter.Range(), eVRange::Bip10Volts);
    EXPECT_EQ(adapter.Unit(), eAIUnits::Counts);
    EXPECT_FALSE(config.IsDirty());
}

TEST(AIAdapter, TheAdapterKeepsItsSectionAlive)
{
    auto config = std::make_unique<USB2440QRTConfig>(USB2440QRT);
    config->AIList();
    AIAdapter adapter(*config, 5);
    // The adapter holds a shared reference to its section, so clearing the list neither frees the
    // section nor loses its label AI5.
    std::weak_ptr<USB2440QRTConfig::_AICHAN_> section = config->AIList()[5];
    config->AIList().clear();
    EXPECT_FALSE(section.expired());
    EXPECT_EQ(adapter.Name(), "AI5");
}

} // namespace
