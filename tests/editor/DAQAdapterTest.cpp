/*
 * Tests the acquisition adapter that shows a config's scan rates, lengths and trigger settings in
 * display units. Rates are stored in hertz and shown in the chosen pacing unit, as either a
 * frequency or a period, within limits set by the model and the enabled channels. Lengths are
 * stored as scan counts and shown either as counts or as time at that phase's rate. Display units
 * alone leave the config clean, and stored values mark it only on a real change. Reading a rate
 * can write back a clamped value.
 */
#include "editor/DAQAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace vtx;
using vtx::qrt7700::DAQAdapter;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

// Writes the enabled flags straight into the sections by chan number; the later IsDirty checks
// show these direct writes do not mark the config.
void EnableChannels(USB2440QRTConfig& config, int analog, int counters = 0, int digital = 0)
{
    for (auto& channel : config.AIList())
        channel->enabled = channel->chan < analog;
    for (auto& channel : config.CIList())
        channel->enabled = channel->chan < counters;
    for (auto& channel : config.DIList())
        channel->enabled = channel->chan < digital;
}

struct DAQAdapterTest : ::testing::Test {
    USB2440QRTConfig config{USB2440QRT};
    DAQAdapter adapter{config};
};

} // namespace

TEST(DAQAdapterLimits, MaxRateFollowsEnabledChannelsAndModel)
{
    struct Case {
        eDeviceType type;
        int analog, counters, digital;
        double maxHz;
    };
    // With no channels the limit is 500000 Hz and sixteen analog channels give 12500 Hz. QRT_7725
    // allows half the USB2440QRT rate for the same four analog and two counter channels.
    for (const Case& c : {Case{USB2440QRT, 4, 2, 0, 50000.0}, Case{QRT_7725, 4, 2, 0, 25000.0},
                          Case{USB2440QRT, 0, 0, 0, 500000.0}, Case{USB2440QRT, 16, 0, 0, 12500.0},
                          Case{USB2440QRT, 0, 2, 1, 500000.0 / 3}}) {
        SCOPED_TRACE(c.maxHz);
        USB2440QRTConfig config(c.type);
        EnableChannels(config, c.analog, c.counters, c.digital);
        DAQAdapter adapter(config);
        EXPECT_DOUBLE_EQ(adapter.MaxRate(), c.maxHz);
        EXPECT_DOUBLE_EQ(adapter.MinRate(), DAQAdapter::MIN_RATE);
        EXPECT_FALSE(config.IsDirty());
    }
}

TEST_F(DAQAdapterTest, PeriodUnitsTurnTheLimitsRound)
{
    EnableChannels(config, 16);
    // In a period unit the limits swap. The fastest rate, 12500 Hz, is the shortest period, 1000 /
    // 12500 = 0.08 ms, while MIN_RATE gives the longest.
    adapter.PacingUnit(eDAQPacing::msec);
    EXPECT_NEAR(adapter.MaxRate(), 0.08, 1e-12);
    EXPECT_NEAR(adapter.MinRate(), 85899.34592, 1e-6);  // the pacer's slowest count
    adapter.PacingUnit(eDAQPacing::kHz);
    EXPECT_DOUBLE_EQ(adapter.MaxRate(), 12.5);
    adapter.PacingUnit(eDAQPacing::hr);
    // In hours the minimum shown is the longest period, 1 / MIN_RATE seconds divided by 3600.
    EXPECT_NEAR(adapter.MinRate(), 1.0 / (DAQAdapter::MIN_RATE * 3600.0), 1e-9);
    EXPECT_FALSE(config.IsDirty());
}

TEST_F(DAQAdapterTest, RatesConvertBetweenUnitsAndClamp)
{
    EnableChannels(config, 16);  // limit 12500 Hz
    config.DAQScan()->postPacerRate = 100.0;
    struct Case {
        eDAQPacing unit;
        double shown;
    };
    // 100 Hz is read in each unit and written back: 100000 mHz, 0.1 kHz, a 10 ms or 0.01 s period,
    // or 1/6000 min. The stored rate stays 100 Hz and the file clean.
    for (const Case& c : {Case{eDAQPacing::mHz, 100000.0}, Case{eDAQPacing::Hz, 100.0}, Case{eDAQPacing::kHz, 0.1},
                          Case{eDAQPacing::msec, 10.0}, Case{eDAQPacing::s, 0.01},
                          Case{eDAQPacing::min, 1.0 / 6000.0}}) {
        adapter.PacingUnit(c.unit);
        EXPECT_NEAR(adapter.PostTrigRate(), c.shown, std::fabs(c.shown) * 1e-12);
        adapter.PostTrigRate(c.shown);
        EXPECT_NEAR(config.DAQScan()->postPacerRate, 100.0, 1e-9);
    }
    EXPECT_FALSE(config.IsDirty());

    adapter.PacingUnit(eDAQPacing::Hz);
    // Too fast a rate or too short a period is cut to the 12500 Hz limit. Too long a period is
    // raised to MIN_RATE, and NaN leaves MIN_RATE stored.
    adapter.PostTrigRate(1e9);
    EXPECT_DOUBLE_EQ(config.DAQScan()->postPacerRate, 12500.0);
    EXPECT_TRUE(config.IsDirty());
    adapter.PacingUnit(eDAQPacing::msec);
    adapter.PostTrigRate(0.01);  // shorter than the shortest period
    EXPECT_DOUBLE_EQ(config.DAQScan()->postPacerRate, 12500.0);
    adapter.PostTrigRate(1e12);  // longer than the longest period
    EXPECT_NEAR(config.DAQScan()->postPacerRate, DAQAdapter::MIN_RATE, 1e-15);
    adapter.PostTrigRate(std::nan(""));
    EXPECT_NEAR(config.DAQScan()->postPacerRate, DAQAdapter::MIN_RATE, 1e-15);
}

TEST_F(DAQAdapterTest, ReadingARateTheChannelsNoLongerAllowStoresTheLimit)
{
    config.DAQScan()->prePacerRate = 20000.0;
    EnableChannels(config, 16);
    // Reading a rate above what the enabled channels now allow writes the limit back and dirties
    // the config.
    EXPECT_DOUBLE_EQ(adapter.PreTrigRate(), 12500.0);
    EXPECT_DOUBLE_EQ(config.DAQScan()->prePacerRate, 12500.0);
    EXPECT_TRUE(config.IsDirty());

    config.SetDirty(false);
    // A stored rate of zero reads as the longest period and is replaced by MIN_RATE.
    config.DAQScan()->postPacerRate = 0.0;
    adapter.PacingUnit(eDAQPacing::s);
    EXPECT_NEAR(adapter.PostTrigRate(), 85.89934592, 1e-9);
    EXPECT_NEAR(config.DAQScan()->postPacerRate, DAQAdapter::MIN_RATE, 1e-15);
    EXPECT_TRUE(config.IsDirty());
}

TEST_F(DAQAdapterTest, LengthsInTimeUnitsFollowThePhaseRate)
{
    EnableChannels(config, 1);
    auto scan = config.DAQScan();
    scan->postPacerRate = 100.0;
    scan->postScanCount = 1000;
    // Before a duration unit is chosen the length is the raw scan count; at 100 Hz, 1000 scans are
    // 10 s or 10000 ms.
    EXPECT_DOUBLE_EQ(adapter.PostTrigLength(), 1000.0);
    adapter.DurationUnit(eDAQDuration::s);
    EXPECT_DOUBLE_EQ(adapter.PostTrigLength(), 10.0);
    adapter.DurationUnit(eDAQDuration::msec);
    EXPECT_DOUBLE_EQ(adapter.PostTrigLength(), 10000.0);
    EXPECT_FALSE(config.IsDirty());

    adapter.DurationUnit(eDAQDuration::s);
    adapter.PostTrigLength(0.01);  // one scan is not more than one
    EXPECT_EQ(scan->postScanCount, 1000);
    EXPECT_FALSE(config.IsDirty());
    // 0.015 s at 100 Hz is 1.5 scans, stored as 1.
    adapter.PostTrigLength(0.015);
    EXPECT_EQ(scan->postScanCount, 1);
    EXPECT_TRUE(config.IsDirty());

    adapter.DurationUnit(eDAQDuration::scans);
    adapter.PostTrigLength(0.0);
    EXPECT_EQ(scan->postScanCount, 0);
    // Counts are truncated, so 12.9 stores 12, and NaN is ignored.
    adapter.PostTrigLength(12.9);
    EXPECT_EQ(scan->postScanCount, 12);
    adapter.PostTrigLength(std::nan(""));
    EXPECT_EQ(scan->postScanCount, 12);
    // The file's 32-bit count holds no more; a length beyond it is not stored.
    adapter.PostTrigLength(4294967295.0);
    EXPECT_EQ(scan->postScanCount, 4294967295);
    for (double beyond : {4294967296.0, 5000000000.0, 1e30}) {
        adapter.PostTrigLength(beyond);
        EXPECT_EQ(scan->postScanCount, 4294967295) << beyond;
    }
    adapter.DurationUnit(eDAQDuration::s);
    // In seconds the longest length is the full 32-bit count at the current rate, 4294967295 / 100
    // s, and a longer time is cut to that count.
    EXPECT_DOUBLE_EQ(adapter.MaxPostTrigLength(), 4294967295.0 / 100.0);
    adapter.PostTrigLength(1e8);
    EXPECT_EQ(scan->postScanCount, 4294967295);
}

TEST_F(DAQAdapterTest, TheRateALengthAllowsKeepsItsCountInTheFile)
{
    EnableChannels(config, 1);  // 200000 Hz
    adapter.DurationUnit(eDAQDuration::hr);
    // The rate is capped so the length still fits in 4294967295 scans. 1000 h is 3600000 s, giving
    // at most 4294967295 / 3600000 Hz.
    EXPECT_DOUBLE_EQ(adapter.MaxRateForLength(1000.0), 4294967295.0 / 3600000.0);
    EXPECT_DOUBLE_EQ(adapter.MaxRateForLength(0.001), 200000.0) << "the channels' limit is the lower";
    adapter.PacingUnit(eDAQPacing::s);
    // With pacing in seconds the same cap is shown as its period, the reciprocal.
    EXPECT_DOUBLE_EQ(adapter.MaxRateForLength(1000.0), 3600000.0 / 4294967295.0);
    adapter.DurationUnit(eDAQDuration::scans);
    EXPECT_DOUBLE_EQ(adapter.MaxRateForLength(1e12), adapter.MaxRate()) << "a count needs no rate";
}

TEST_F(DAQAdapterTest, ShownLengthSetBackKeepsEveryScan)
{
    EnableChannels(config, 1);
    auto scan = config.DAQScan();
    adapter.DurationUnit(eDAQDuration::s);
    // Even rates whose periods are not exact decimals must yield the same count when the shown
    // length is written back.
    for (double rate : {3.0, 7.0, 0.3, 12345.678}) {
        for (std::int64_t count : {1000, 999999, 7}) {
            scan->prePacerRate = rate;
            scan->preScanCount = count;
            adapter.PreTrigLength(adapter.PreTrigLength());
            EXPECT_EQ(scan->preScanCount, count) << rate;
        }
    }
}

TEST_F(DAQAdapterTest, DivisorPacerAndTriggerTypeMarkOnlyRealChanges)
{
    // These writes match the stored values, so the file stays clean. A divisor of 0 reads back as
    // 1 and 70000 as 65535.
    adapter.ExtPacerDivisor(1);
    adapter.OutputPacer(false);
    adapter.TriggerType(eTrigType::Immediate);
    EXPECT_FALSE(config.IsDirty());
    adapter.ExtPacerDivisor(0);
    EXPECT_EQ(adapter.ExtPacerDivisor(), 1);
    adapter.ExtPacerDivisor(70000);
    EXPECT_EQ(adapter.ExtPacerDivisor(), 65535);
    EXPECT_TRUE(config.IsDirty());

    config.SetDirty(false);
    adapter.TriggerType(eTrigType::DigitalPattern);
    EXPECT_EQ(config.DAQTrig()->trigType, eTrigType::DigitalPattern);
    EXPECT_TRUE(config.IsDirty());
}

TEST_F(DAQAdapterTest, EveryChoiceThatReachesTheFileMarksItModified)
{
    // Display units alone leave the file clean.
    adapter.DurationUnit(eDAQDuration::hr);
    adapter.PacingUnit(eDAQPacing::msec);
    adapter.PacingUnit(eDAQPacing::Hz);
    adapter.RisingEdgeExtClock(adapter.RisingEdgeExtClock());
    adapter.TimeStamp(adapter.TimeStamp());
    adapter.MCTLogic(adapter.MCTLogic());
    EXPECT_FALSE(config.IsDirty());

    // Each edit is applied in turn to a clean file and must dirty it. Switching to External and
    // back to kHz leaves kHz stored as pacerUnits.
    const std::vector<std::pair<const char*, std::function<void()>>> edits{
        {"external clock", [&] { adapter.PacingUnit(eDAQPacing::External); }},
        {"own rate again", [&] { adapter.PacingUnit(eDAQPacing::kHz); }},
        {"clock edge", [&] { adapter.RisingEdgeExtClock(!adapter.RisingEdgeExtClock()); }},
        {"time stamps", [&] { adapter.TimeStamp(eTimeStampType::SortableDateAndTime); }},
        {"logic", [&] { adapter.MCTLogic(eMCTLogic::AND); }},
    };
    for (const auto& [what, edit] : edits) {
        config.SetDirty(false);
        edit();
        EXPECT_TRUE(config.IsDirty()) << what;
    }
    EXPECT_EQ(config.DAQScan()->pacerUnits, eDAQPacing::kHz);
    EXPECT_EQ(config.TimeStamp(), eTimeStampType::SortableDateAndTime);
    EXPECT_EQ(config.DAQTrig()->mctLogic, eMCTLogic::AND);
}

TEST_F(DAQAdapterTest, AnalogThresholdAndHysteresisInTwelveBitCounts)
{
    auto trig = config.DAQTrig();
    // Counts are 12-bit over the trigger range, ±10 V by default, so 2.5 V is (2.5 + 10) / 20 ×
    // 4096 = 2560. Hysteresis of 0.1 V becomes 21 counts below that, 2539, read back as 21 × 20 /
    // 4096 = 0.1025390625 V. A falling edge puts the level 21 counts above instead, 2581.
    adapter.AnalogThreshold(2.5);
    EXPECT_EQ(trig->satChan.trigB, 2560);
    adapter.AnalogHysteresis(0.1);
    EXPECT_EQ(trig->satChan.trigA, 2539);
    EXPECT_NEAR(adapter.AnalogHysteresis(), 0.1025390625, 1e-12);
    adapter.TriggerEdge(eTrigEdge::Falling);
    EXPECT_EQ(trig->satChan.trigA, 2581);
    EXPECT_TRUE(config.IsDirty());

    // The level follows a moved threshold.
    adapter.AnalogThreshold(5.0);
    // 5 V is 15 / 20 × 4096 = 3072, and the 21-count offset moves with it.
    EXPECT_EQ(trig->satChan.trigB, 3072);
    EXPECT_NEAR(adapter.AnalogHysteresis(), 0.1025390625, 1e-12);
    // Cut to what the range leaves above the threshold.
    adapter.AnalogHysteresis(6.0);
    // Above 3072 only 4095 − 3072 = 1023 counts remain, and 1023 × 20 / 4096 ≈ 4.995 V.
    EXPECT_EQ(trig->satChan.trigA, 4095);
    EXPECT_NEAR(adapter.AnalogHysteresis(), 4.995, 1e-3);

    adapter.AnalogTriggerRange(eVRange::Bip30Volts);
    EXPECT_EQ(trig->satChan.trigB, 3072);  // the count stays
    // Over ±30 V, 25 V is 55 / 60 × 4096 ≈ 3754.7, stored as 3754 and read back as about 24.990 V.
    // A value below the range stores 0, and NaN leaves it there.
    adapter.AnalogThreshold(25.0);
    EXPECT_EQ(trig->satChan.trigB, 3754);
    EXPECT_NEAR(adapter.AnalogThreshold(), 24.990, 1e-3);
    adapter.AnalogThreshold(-100.0);
    EXPECT_EQ(trig->satChan.trigB, 0);
    adapter.AnalogThreshold(std::nan(""));
    EXPECT_EQ(trig->satChan.trigB, 0);
}

TEST_F(DAQAdapterTest, TriggerSwitchesAndPatternBits)
{
    auto trig = config.DAQTrig();
    EXPECT_EQ(adapter.AnalogTriggerRange(), eVRange::Bip10Volts);
    EXPECT_TRUE(adapter.AnalogEdgeSensitive());
    EXPECT_TRUE(adapter.DigitalTrigMatch());
    adapter.AnalogEdgeSensitive(false);
    // Turning edge sensitivity off sets the level flag, and turning match off sets a falling
    // trigger edge.
    EXPECT_TRUE(trig->satChan.level);
    adapter.DigitalTrigMatch(false);
    EXPECT_EQ(trig->trigEdge, eTrigEdge::Falling);

    config.SetDirty(false);
    adapter.DigitalTrigMaskBit(15, true);
    adapter.DigitalTrigPatternBit(0, true);
    // Bit n sets 1 << n, so bit 15 is 0x8000 in onMask and bit 0 is 0x0001 in patternMask.
    EXPECT_EQ(trig->digPattern.onMask, 0x8000);
    EXPECT_EQ(trig->digPattern.patternMask, 0x0001);
    EXPECT_TRUE(adapter.DigitalTrigMaskBit(15));
    EXPECT_TRUE(config.IsDirty());

    config.SetDirty(false);
    // Bits outside 0 to 15 are ignored and read as false, and setting a bit already set leaves the
    // file clean.
    for (int bit : {-1, 16, 99}) {
        adapter.DigitalTrigMaskBit(bit, true);
        adapter.DigitalTrigPatternBit(bit, true);
        EXPECT_FALSE(adapter.DigitalTrigMaskBit(bit));
    }
    adapter.DigitalTrigMaskBit(15, true);
    EXPECT_EQ(trig->digPattern.onMask, 0x8000);
    EXPECT_FALSE(config.IsDirty());
}
