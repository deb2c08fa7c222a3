/*
 * Tests the counter input adapters over a USB2440QRTConfig. A mode change rewrites any counter
 * option and index handling the new mode cannot use. Option and tick size exist only in the modes
 * that use them, and stored codes outside the known lists read as the first entry. The config is
 * marked dirty only when a stored value really changes.
 */
#include "editor/CIAdapter.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vtx;
using vtx::qrt7700::CIAdapter;
using vtx::qrt7700::CounterOptionCode;
using vtx::qrt7700::IndexModeCode;
using vtx::qrt7700::TickSizeCode;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

// One parameter row gives the stored mode and index handling before the change, and the mode
// chosen. It then gives the option expected afterwards, empty when the new mode has none, and the
// index handling expected.
struct ModeChange {
    eCIMode from;
    eZMode indexBefore;
    eCIMode to;
    std::optional<eCounterOption> option;
    eZMode indexAfter;
};

class CounterModeChange : public ::testing::TestWithParam<ModeChange> {};

TEST_P(CounterModeChange, AdjustsTheSettingsTheNewModeCannotUse)
{
    const ModeChange& c = GetParam();
    USB2440QRTConfig config(USB2440QRT);
    CIAdapter counter(config, 1);
    // These fields are written after the adapter is built, so the adapter must read the section as
    // it is at call time.
    config.CIList()[1]->mode = c.from;
    config.CIList()[1]->zOption = c.indexBefore;

    counter.Mode(c.to);

    EXPECT_EQ(counter.Mode(), c.to);
    EXPECT_TRUE(counter.Dirty());
    if (c.option)
        EXPECT_EQ(counter.Option(), CounterOptionCode(*c.option));
    else
        EXPECT_EQ(counter.Option(), std::nullopt);
    EXPECT_EQ(counter.IndexMode(), IndexModeCode(c.indexAfter));
}

// Encoder with ClearOnZ to Counter gives Totalize and IgnoreZ, but Encoder with LatchOnZ to
// Counter keeps LatchOnZ. Counter to Period keeps GateOnZ and gets _X1. PulseWidth and Timing have
// no option and drop to IgnoreZ.
INSTANTIATE_TEST_SUITE_P(Modes, CounterModeChange, ::testing::Values(
    ModeChange{eCIMode::Encoder, eZMode::ClearOnZ, eCIMode::Counter, eCounterOption::Totalize, eZMode::IgnoreZ},
    ModeChange{eCIMode::Counter, eZMode::DecrementOnZ, eCIMode::Encoder, eCounterOption::_1X, eZMode::IgnoreZ},
    ModeChange{eCIMode::Counter, eZMode::GateOnZ, eCIMode::Period, eCounterOption::_X1, eZMode::GateOnZ},
    ModeChange{eCIMode::Counter, eZMode::LatchOnZ, eCIMode::PulseWidth, std::nullopt, eZMode::IgnoreZ},
    ModeChange{eCIMode::Counter, eZMode::GateOnZ, eCIMode::Timing, std::nullopt, eZMode::IgnoreZ},
    ModeChange{eCIMode::Counter, eZMode::DecrementOnZ, eCIMode::UpDownCounter, eCounterOption::Totalize,
               eZMode::IgnoreZ},
    ModeChange{eCIMode::Encoder, eZMode::ClearOnZ, eCIMode::UpDownCounter, eCounterOption::Totalize,
               eZMode::IgnoreZ},
    ModeChange{eCIMode::Encoder, eZMode::LatchOnZ, eCIMode::Counter, eCounterOption::Totalize, eZMode::LatchOnZ}));

TEST(CIAdapter, ChoosingTheModeTheCounterHasChangesNothing)
{
    USB2440QRTConfig config(USB2440QRT);
    CIAdapter counter(config, 0);
    config.CIList()[0]->option = eCounterOption::AutoReset;
    config.CIList()[0]->zOption = eZMode::ClearOnZ;
    // Choosing the mode already stored leaves option and index handling untouched and the config
    // clean.
    counter.Mode(eCIMode::Counter);
    EXPECT_EQ(counter.Option(), CounterOptionCode::AutoReset());
    EXPECT_EQ(counter.IndexMode(), IndexModeCode::ClearOnIndex());
    EXPECT_FALSE(config.IsDirty());
}

TEST(CIAdapter, OptionAndTickSizeExistOnlyInTheModesThatUseThem)
{
    USB2440QRTConfig config(USB2440QRT);
    CIAdapter counter(config, 2);
    // In Counter mode there is no tick size: it reads empty, a write is ignored so the section
    // keeps _20ns, and MyTickSizes offers one entry.
    EXPECT_EQ(counter.TickSize(), std::nullopt);
    counter.TickSize(TickSizeCode::_20us());
    EXPECT_EQ(config.CIList()[2]->ticks, eTickSize::_20ns);
    EXPECT_EQ(counter.MyTickSizes().size(), 1u);

    counter.Mode(eCIMode::PulseWidth);
    // PulseWidth has no option, so writing AutoReset leaves Totalize stored. It does take a tick
    // size from four choices, and writing an empty one is ignored.
    EXPECT_EQ(counter.Option(), std::nullopt);
    counter.Option(CounterOptionCode::AutoReset());
    EXPECT_EQ(config.CIList()[2]->option, eCounterOption::Totalize);
    counter.TickSize(TickSizeCode::_20us());
    EXPECT_EQ(counter.TickSize(), TickSizeCode::_20us());
    EXPECT_EQ(counter.MyTickSizes().size(), 4u);
    counter.TickSize(std::nullopt);
    EXPECT_EQ(counter.TickSize(), TickSizeCode::_20us());
}

TEST(CIAdapter, UnknownStoredCodesReadAsTheFirstEntries)
{
    USB2440QRTConfig config(USB2440QRT);
    auto& section = *config.CIList()[3];
    // Unknown option and index codes read as Totalize and NoOp. The tick size is checked only
    // after switching to Timing, since Counter mode shows none, and an unknown code reads as
    // _20ns.
    section.option = static_cast<eCounterOption>(3);
    section.zOption = static_cast<eZMode>(1);
    CIAdapter counter(config, 3);
    EXPECT_EQ(counter.Option(), CounterOptionCode::Totalize());
    EXPECT_EQ(counter.IndexMode(), IndexModeCode::NoOp());
    section.mode = eCIMode::Timing;
    section.ticks = static_cast<eTickSize>(0x4003);
    EXPECT_EQ(counter.TickSize(), TickSizeCode::_20ns());
}

TEST(CIAdapter, EditsReachTheCounterAndMarkTheFileOnlyOnAChange)
{
    USB2440QRTConfig config(USB2440QRT);
    auto rows = CIAdapter::Channels(config);
    ASSERT_EQ(rows.size(), 4u);
    CIAdapter& counter = *rows[1];
    // Same-value writes keep the file clean, while real changes land in the matching section
    // fields.
    counter.Name(counter.Name());
    counter.ModuloN(counter.ModuloN());
    counter.Format(counter.Format());
    counter.DebounceTime(counter.DebounceTime());
    EXPECT_FALSE(config.IsDirty());

    counter.ModuloN(255);
    counter.Format(eDIFormat::Hexadecimal);
    counter.DebounceTime(eDebounceTime::_100us);
    counter.AEdge(eDebounceEdge::Falling);
    EXPECT_TRUE(config.IsDirty());
    const auto& section = *config.CIList()[1];
    EXPECT_EQ(section.moduloN, 255u);
    EXPECT_EQ(section.format, eDIFormat::Hexadecimal);
    EXPECT_EQ(section.deb_time, eDebounceTime::_100us);
    EXPECT_EQ(section.aEdge, eDebounceEdge::Falling);
}

TEST(CIAdapter, TheModeListKeepsTheDeviceTypeOfItsFirstRequest)
{
    USB2440QRTConfig config(QRT_7725);
    CIAdapter counter(config, 0);
    // The mode list is built once and reused, so asking with another model still gives the first
    // model's five modes; Edges likewise returns the same object each time.
    EXPECT_EQ(counter.Modes(QRT_7725).size(), 5u);
    EXPECT_EQ(counter.Modes(QRT_7729).size(), 5u);
    EXPECT_EQ(&counter.Edges(), &counter.Edges());
}

TEST(CIAdapter, ACounterWithoutASectionShowsDefaultsAndIgnoresEdits)
{
    USB2440QRTConfig config(USB2440QRT);
    // Index 4 is past the four counters: defaults are shown, including ModuloN 0xFFFFFFFF, and
    // edits are ignored.
    CIAdapter counter(config, 4);
    counter.Mode(eCIMode::Period);
    counter.ModuloN(1);
    EXPECT_EQ(counter.Mode(), eCIMode::Counter);
    EXPECT_EQ(counter.Option(), std::nullopt);
    EXPECT_EQ(counter.TickSize(), std::nullopt);
    EXPECT_EQ(counter.IndexMode(), IndexModeCode::NoOp());
    EXPECT_EQ(counter.Format(), eDIFormat::Hexadecimal);
    EXPECT_EQ(counter.ModuloN(), 0xFFFFFFFFu);
    EXPECT_FALSE(config.IsDirty());
}

} // namespace
