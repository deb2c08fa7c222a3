/*
 * Tests the settings record for this device family. Sections and channel lists are built at first
 * use from the device type and other fields as they are at that moment, and each later call
 * returns the same object. Log-option setters mark the record dirty only on a real change. The
 * compatibility word reacts to enabled features and limits. A copy owns its own sections and its
 * scan list points into them. The last test writes damaged and whole images to disk, opens, prints
 * and saves them, and checks that output stays stable once saved.
 */
#include "ImageTestWords.h"
#include "SettingsPrinter.h"

#include "logger/USB2440QRTConfig.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using vtx::qrt7700::USB2440QRTConfig;
using namespace vtx;

TEST(USB2440QRTConfigTest, NewRecordHasNoSectionsUntilAsked)
{
    // The new record starts clean, with no scan list, and with 8 analog channels in use out of 16
    // listed, 4 counters and 1 digital input.
    USB2440QRTConfig record(USB2440QRT);
    EXPECT_EQ(record.FileExtension(), "set");
    EXPECT_EQ(record.DeviceType(), USB2440QRT);
    EXPECT_EQ(record.TimeStamp(), eTimeStampType::TimeOfDay);
    EXPECT_TRUE(record.ScanList().empty());
    EXPECT_TRUE(record.AutoRestart());
    EXPECT_FALSE(record.AutoOverwrite() || record.HourlyFolders() || record.StartOnPowerUp() || record.UseRelay());

    EXPECT_EQ(record.AIChanCount(), 8);
    EXPECT_EQ(record.DAQChanCount(), 8);
    EXPECT_EQ(record.AIList().size(), 16u);
    EXPECT_EQ(record.CIList().size(), 4u);
    EXPECT_EQ(record.DIList().size(), 1u);
    EXPECT_TRUE(record.ScanList().empty());  // never built, only decoded or copied

    // Once built, a section stays the same object.
    EXPECT_EQ(record.DAQScan(), record.DAQScan());
    EXPECT_EQ(record.DAQTrig(), record.DAQTrig());
    EXPECT_EQ(record.EventConfig(), record.EventConfig());
    EXPECT_EQ(record.AIList()[3], record.AIList()[3]);
    EXPECT_FALSE(record.IsDirty());
}

// Analog channels 0 to 7 start enabled and differential, 8 to 15 disabled and single-ended; labels
// and chan follow the index.
TEST(USB2440QRTConfigTest, ChannelDefaultsFollowTheirPosition)
{
    USB2440QRTConfig record(USB2440QRT);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const auto& ai = *record.AIList()[static_cast<std::size_t>(i)];
        EXPECT_EQ(ai.chan, i);
        EXPECT_EQ(ai.label, "AI" + std::to_string(i));
        EXPECT_EQ(ai.enabled, i < 8);
        EXPECT_EQ(ai.mode, i < 8 ? eAIMode::Differential : eAIMode::SingleEnded);
        EXPECT_FALSE(ai.mct);
        EXPECT_EQ(ai.range, eVRange::Bip10Volts);
        EXPECT_EQ(ai.units, eAIUnits::Counts);
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& ci = *record.CIList()[static_cast<std::size_t>(i)];
        EXPECT_EQ(ci.chan, i);
        EXPECT_EQ(ci.label, "CTR" + std::to_string(i));
        EXPECT_FALSE(ci.enabled);
        EXPECT_EQ(ci.mode, eCIMode::Counter);
        EXPECT_EQ(ci.option, eCounterOption::Totalize);
        EXPECT_EQ(ci.zOption, eZMode::IgnoreZ);
        EXPECT_EQ(ci.zEdge, eDebounceEdge::Rising);
        EXPECT_EQ(ci.aEdge, eDebounceEdge::Rising);
        EXPECT_EQ(ci.bEdge, eDebounceEdge::Rising);
        EXPECT_EQ(ci.ticks, eTickSize::_20ns);
        EXPECT_EQ(ci.moduloMode, eModuloMode::Rollover);
        EXPECT_FALSE(ci.deb_apply);
        EXPECT_EQ(ci.deb_time, eDebounceTime::_500ns);
        EXPECT_EQ(ci.deb_mode, eDebounceMode::AfterStable);
        EXPECT_EQ(ci.moduloN, 4294967295u);
        EXPECT_EQ(ci.valueLen, 2);
        EXPECT_EQ(ci.format, eDIFormat::Decimal);
        EXPECT_FALSE(ci.freeRun);
    }
    const auto& di = *record.DIList()[0];
    EXPECT_EQ(di.chan, 0);
    EXPECT_EQ(di.label, "DI0");
    EXPECT_FALSE(di.enabled);
    EXPECT_EQ(di.format, eDIFormat::Hexadecimal);
}

TEST(USB2440QRTConfigTest, SectionDefaults)
{
    USB2440QRTConfig record(USB2440QRT);
    const auto scan = record.DAQScan();
    EXPECT_EQ(scan->preScanCount, 0);
    EXPECT_EQ(scan->postScanCount, 10000);
    EXPECT_EQ(scan->scanUnits, eDAQDuration::scans);
    EXPECT_EQ(scan->extPacerDivisor, 1);
    EXPECT_EQ(scan->prePacerRate, 10000.0);
    EXPECT_EQ(scan->postPacerRate, 10000.0);
    EXPECT_TRUE(scan->internalPacing);
    EXPECT_FALSE(scan->sourcePacer);
    EXPECT_EQ(scan->pacerEdge, eDAQEdge::Rising);
    EXPECT_EQ(scan->pacerUnits, eDAQPacing::Hz);

    const auto trig = record.DAQTrig();
    EXPECT_FALSE(trig->enabled);
    EXPECT_TRUE(trig->autoReArm);
    EXPECT_EQ(trig->trigType, eTrigType::Immediate);
    EXPECT_EQ(trig->trigEdge, eTrigEdge::Rising);
    EXPECT_TRUE(trig->satChan.lowV);
    EXPECT_FALSE(trig->satChan.level);
    EXPECT_EQ(trig->satChan.trigA, 2048);
    EXPECT_EQ(trig->satChan.trigB, 2048);
    EXPECT_EQ(trig->mctLogic, eMCTLogic::OR);
    EXPECT_TRUE(trig->mctChans.empty());
    EXPECT_EQ(trig->digPattern.onMask, 0);
    EXPECT_EQ(trig->digPattern.patternMask, 0);

    const auto events = record.EventConfig();
    EXPECT_FALSE(events->onPattern);
    EXPECT_FALSE(events->onDigChange);
    EXPECT_TRUE(events->onTrigger);
    EXPECT_TRUE(events->onButtonPress);
    EXPECT_EQ(events->digPattern.onMask, 0);
    EXPECT_EQ(events->digPattern.patternMask, 0);
}

TEST(USB2440QRTConfigTest, ListsTakeTheStateOfTheirFirstUse)
{
    // The counters' debounce switch follows the device type at first use.
    USB2440QRTConfig record(USB2440QRT);
    // The counters are built on this first CIList call, while the type is QRT_7725, so deb_apply
    // starts true. Switching back to USB2440QRT does not rebuild them.
    record.DeviceType(QRT_7725);
    EXPECT_TRUE(record.CIList()[0]->deb_apply);
    record.DeviceType(USB2440QRT);
    EXPECT_TRUE(record.CIList()[3]->deb_apply);

    // The trigger entries copy the channels' flags once.
    record.AIList()[3]->mct = true;
    // The first MCTList call copies each channel's mct flag; AI3 was set before it, so only entry
    // 3 is enabled.
    auto& entries = record.MCTList();
    ASSERT_EQ(entries.size(), 16u);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const auto& entry = *entries[static_cast<std::size_t>(k)];
        EXPECT_EQ(entry.chan, k);
        EXPECT_EQ(entry.enabled, k == 3);
        EXPECT_EQ(entry.type, static_cast<std::uint16_t>(eMCTType::RisingEdge));
        EXPECT_EQ(entry.thresh, 0x8000);
        EXPECT_EQ(entry.hyst, 0x8000);
    }
    record.AIList()[5]->mct = true;
    // AI5 was flagged after the list was built, so entry 5 keeps its copied false.
    EXPECT_FALSE(record.MCTList()[5]->enabled);
    // The trigger list is the trigger section's own mctChans, not a separate copy.
    EXPECT_EQ(&record.MCTList(), &record.DAQTrig()->mctChans);
}

TEST(USB2440QRTConfigTest, OnlyRealChangesOfTheLogOptionsMarkTheItem)
{
    struct Option {
        const char* name;
        std::function<bool(USB2440QRTConfig&)> get;
        std::function<void(USB2440QRTConfig&, bool)> set;
    };
    const Option options[] = {
        {"AutoOverwrite", [](auto& r) { return r.AutoOverwrite(); }, [](auto& r, bool v) { r.AutoOverwrite(v); }},
        {"HourlyFolders", [](auto& r) { return r.HourlyFolders(); }, [](auto& r, bool v) { r.HourlyFolders(v); }},
        {"AutoRestart", [](auto& r) { return r.AutoRestart(); }, [](auto& r, bool v) { r.AutoRestart(v); }},
        {"StartOnPowerUp", [](auto& r) { return r.StartOnPowerUp(); }, [](auto& r, bool v) { r.StartOnPowerUp(v); }},
        {"UseRelay", [](auto& r) { return r.UseRelay(); }, [](auto& r, bool v) { r.UseRelay(v); }},
    };
    // Setting the current value leaves the record clean; setting the opposite marks it dirty and
    // takes effect.
    for (const Option& option : options) {
        SCOPED_TRACE(option.name);
        USB2440QRTConfig record(USB2440QRT);
        const bool initial = option.get(record);
        option.set(record, initial);
        EXPECT_FALSE(record.IsDirty());
        option.set(record, !initial);
        EXPECT_TRUE(record.IsDirty());
        EXPECT_EQ(option.get(record), !initial);
    }

    // The external clock edge is a display choice: it changes, the item stays clean.
    USB2440QRTConfig record(USB2440QRT);
    EXPECT_TRUE(record.RisingEdgeExtClock());
    record.RisingEdgeExtClock(false);
    EXPECT_EQ(record.DAQScan()->pacerEdge, eDAQEdge::Falling);
    EXPECT_FALSE(record.RisingEdgeExtClock());
    EXPECT_FALSE(record.IsDirty());
}

// A new record gives 7; each case below sets one feature and expects 6 when that feature counts
// against compatibility. The cases mark the limits: 10 enabled channels at the default 10000/s
// give 7 and 11 give 6, but external pacing brings 11 back to 7. A fast pre-trigger rate counts
// only with the trigger enabled and pre-trigger scans set. A 30 V range counts only on an enabled
// channel or on a single analog trigger. An enabled counter without debounce counts on USB2440QRT
// but not on QRT_7725, where debounce starts on; there an enabled encoder still gives 6.
TEST(USB2440QRTConfigTest, CompatibilityWord)
{
    using Change = std::function<void(USB2440QRTConfig&)>;
    struct Case {
        const char* name;
        eDeviceType type;
        Change change;
        std::uint16_t word;
    };
    const auto enableAnalog = [](USB2440QRTConfig& r, int count) {
        for (int i = 0; i < 16; ++i)
            r.AIList()[static_cast<std::size_t>(i)]->enabled = i < count;
    };
    const Case cases[] = {
        {"new record", USB2440QRT, [](auto&) {}, 7},
        {"multi-channel trigger", USB2440QRT, [](auto& r) { r.DAQTrig()->trigType = eTrigType::MultiChannelAnalog; }, 6},
        {"pattern trigger", USB2440QRT, [](auto& r) { r.DAQTrig()->trigType = eTrigType::DigitalPattern; }, 6},
        {"digital trigger", USB2440QRT, [](auto& r) { r.DAQTrig()->trigType = eTrigType::Digital; }, 7},
        {"analog trigger at 10 V", USB2440QRT, [](auto& r) { r.DAQTrig()->trigType = eTrigType::SingleAnalog; }, 7},
        {"analog trigger at 30 V", USB2440QRT,
         [](auto& r) {
             r.DAQTrig()->trigType = eTrigType::SingleAnalog;
             r.DAQTrig()->satChan.lowV = false;
         },
         6},
        {"30 V range of an unused trigger", USB2440QRT, [](auto& r) { r.DAQTrig()->satChan.lowV = false; }, 7},
        {"pattern events", USB2440QRT, [](auto& r) { r.EventConfig()->onPattern = true; }, 6},
        {"change events", USB2440QRT, [](auto& r) { r.EventConfig()->onDigChange = true; }, 6},
        {"counter without debounce", USB2440QRT, [](auto& r) { r.CIList()[2]->enabled = true; }, 6},
        {"disabled encoder", USB2440QRT, [](auto& r) { r.CIList()[2]->mode = eCIMode::Encoder; }, 7},
        {"counter of the reduced model", QRT_7725, [](auto& r) { r.CIList()[2]->enabled = true; }, 7},
        {"encoder of the reduced model", QRT_7725,
         [](auto& r) {
             r.CIList()[2]->enabled = true;
             r.CIList()[2]->mode = eCIMode::Encoder;
         },
         6},
        {"10 channels at 10000/s", USB2440QRT, [&](auto& r) { enableAnalog(r, 10); }, 7},
        {"11 channels at 10000/s", USB2440QRT, [&](auto& r) { enableAnalog(r, 11); }, 6},
        {"11 channels, external clock", USB2440QRT,
         [&](auto& r) {
             enableAnalog(r, 11);
             r.DAQScan()->pacerUnits = eDAQPacing::External;
         },
         7},
        {"fast pre-trigger rate with pre-trigger scans", USB2440QRT,
         [](auto& r) {
             r.DAQTrig()->enabled = true;
             r.DAQScan()->preScanCount = 100;
             r.DAQScan()->prePacerRate = 20000.0;
         },
         6},
        {"fast pre-trigger rate without pre-trigger scans", USB2440QRT,
         [](auto& r) {
             r.DAQTrig()->enabled = true;
             r.DAQScan()->prePacerRate = 20000.0;
         },
         7},
        {"fast pre-trigger rate, trigger not enabled", USB2440QRT,
         [](auto& r) {
             r.DAQScan()->preScanCount = 100;
             r.DAQScan()->prePacerRate = 20000.0;
         },
         7},
        {"enabled channel at 30 V", USB2440QRT, [](auto& r) { r.AIList()[7]->range = eVRange::Bip30Volts; }, 6},
        {"disabled channel at 30 V", USB2440QRT, [](auto& r) { r.AIList()[8]->range = eVRange::Bip30Volts; }, 7},
        {"no analog channel", USB2440QRT,
         [&](auto& r) {
             enableAnalog(r, 0);
             // With no channel enabled, even a rate of 1e9 leaves the word at 7.
             r.DAQScan()->postPacerRate = 1e9;
         },
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        USB2440QRTConfig record(c.type);
        c.change(record);
        EXPECT_EQ(record.CheckCompatibility(), c.word);
    }
}

TEST(USB2440QRTConfigTest, CopyIsIndependentOfItsSource)
{
    USB2440QRTConfig source(QRT_7727);
    source.Name("run");
    source.GUID("{g}");
    source.Description("notes");
    source.UseRelay(true);
    source.AIList()[0]->label = "Pressure";
    source.DAQScan()->postPacerRate = 500.0;
    source.DAQTrig()->trigType = eTrigType::MultiChannelAnalog;
    source.MCTList()[0]->thresh = 0x9000;
    source.EventConfig()->onDigChange = true;
    // The scan list holds pointers to the source's own channel records.
    source.ScanList() = {source.AIList()[0], source.CIList()[1], source.DIList()[0]};

    // The copy starts clean, whatever was set on the source.
    USB2440QRTConfig copy(source);
    EXPECT_EQ(copy.Name(), "run");
    EXPECT_EQ(copy.GUID(), "{g}");
    EXPECT_EQ(copy.Description(), "notes");
    EXPECT_EQ(copy.DeviceType(), QRT_7727);
    EXPECT_TRUE(copy.UseRelay());
    EXPECT_FALSE(copy.IsDirty());
    EXPECT_EQ(copy.AIList()[0]->label, "Pressure");
    EXPECT_EQ(copy.DAQScan()->postPacerRate, 500.0);
    EXPECT_EQ(copy.DAQTrig()->trigType, eTrigType::MultiChannelAnalog);
    EXPECT_EQ(copy.MCTList()[0]->thresh, 0x9000);
    EXPECT_TRUE(copy.EventConfig()->onDigChange);

    // The copy's scan list refers to the copy's own channel records.
    ASSERT_EQ(copy.ScanList().size(), 3u);
    // Each scan entry is remapped to the copy's channel at the same position, not left pointing at
    // the source's.
    EXPECT_EQ(std::get<USB2440QRTConfig::AIChanPtr>(copy.ScanList()[0]), copy.AIList()[0]);
    EXPECT_EQ(std::get<USB2440QRTConfig::CIChanPtr>(copy.ScanList()[1]), copy.CIList()[1]);
    EXPECT_EQ(std::get<USB2440QRTConfig::DIChanPtr>(copy.ScanList()[2]), copy.DIList()[0]);

    copy.AIList()[0]->enabled = false;
    copy.CIList()[1]->enabled = true;
    copy.MCTList()[0]->thresh = 0x1000;
    copy.DAQScan()->postPacerRate = 1.0;
    copy.DAQTrig()->satChan.trigA = 1;
    copy.EventConfig()->onTrigger = false;
    copy.AutoRestart(false);

    // Changes made through the copy leave every part of the source as it was.
    EXPECT_TRUE(source.AIList()[0]->enabled);
    EXPECT_FALSE(source.CIList()[1]->enabled);
    EXPECT_EQ(source.MCTList()[0]->thresh, 0x9000);
    EXPECT_EQ(source.DAQScan()->postPacerRate, 500.0);
    EXPECT_EQ(source.DAQTrig()->satChan.trigA, 2048);
    EXPECT_TRUE(source.EventConfig()->onTrigger);
    EXPECT_TRUE(source.AutoRestart());
}

TEST(USB2440QRTConfigTest, CopyOfANewRecordBuildsItsOwnDefaults)
{
    // The source has built nothing yet, so the copy builds its own defaults: for QRT_7725 its
    // counters debounce, and its sections and channels are new objects.
    USB2440QRTConfig source(QRT_7725);
    USB2440QRTConfig copy(source);
    EXPECT_EQ(copy.AIChanCount(), 8);
    EXPECT_TRUE(copy.CIList()[0]->deb_apply);
    EXPECT_EQ(copy.MCTList().size(), 16u);
    EXPECT_NE(copy.DAQScan(), source.DAQScan());
    EXPECT_NE(copy.AIList()[0], source.AIList()[0]);
}

// A damaged settings file shows what saving it writes: read, saved and read
// again (twice), it shows the same record, and the second save writes the
// first one's bytes. An undamaged file is written back byte for byte.
TEST(USB2440QRTConfigTest, ADamagedSettingsFileShowsWhatSavingItWrites)
{
    // A record with a multi-channel trigger over two channels, external
    // pacing and counters: most of what an image carries.
    USB2440QRTConfig varied(QRT_7729);
    varied.Name("Tank 3");
    varied.DAQTrig()->trigType = eTrigType::MultiChannelAnalog;
    varied.AIList()[2]->mct = true;
    varied.AIList()[9]->enabled = true;
    varied.AIList()[9]->range = eVRange::Bip30Volts;
    varied.MCTList()[2]->enabled = true;
    varied.DAQScan()->pacerUnits = eDAQPacing::External;
    varied.CIList()[1]->enabled = true;
    varied.CIList()[1]->mode = eCIMode::Period;
    // The varied record's full image as little-endian bytes, used for the "undamaged" and "cut
    // short" cases.
    const std::vector<std::uint8_t> whole = tallix_test::LittleEndianBytes(tallix_test::WordsOf(varied.Encode()));
    // A trigger channel (AI4, differential) without its trigger, and no
    // trigger or pacer control, in 11 bytes: the last word lost its high byte.
    std::vector<std::uint8_t> eleven = tallix_test::LittleEndianBytes({0x0001, 0x0001, 0x0001, 0x0102, 0x2040, 0x0140});
    eleven.pop_back();

    // shown lists fragments the printout must contain after reading; writtenBack is set only for
    // the whole image, whose first save must match its input.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // Shown once read: what a save keeps.
        std::vector<std::string> shown;
        // Saved as it was read.
        bool writtenBack = false;
    } cases[] = {
        {"eleven bytes", eleven, {"autoReArm=0", "pacerEdge=0", "ai: chan=4 label=\"AI4\" enabled=0 mct=0"}},
        {"empty", {}, {"autoReArm=0", "pacerEdge=0"}},
        {"an automatic re-arm", tallix_test::LittleEndianBytes({0x0001, 0x0901, 0x0009}), {"autoReArm=0"}},
        {"an internal pacer with a clock edge", tallix_test::LittleEndianBytes({0x0001, 0x0701, 0xFF08}),
         {"pacerEdge=0"}},
        {"event masks without pattern events",
         tallix_test::LittleEndianBytes({0x0001, 0x0E03, 0x0000, 0x1234, 0x5678}), {"onMask=0 patternMask=0"}},
        {"a counter word of no mode", tallix_test::LittleEndianBytes({0x0001, 0x1401, 0xC0FE}), {}},
        {"a whole image cut short", std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 8),
         {}},
        {"undamaged", whole, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vtx::test::TempTree folder;
        const std::string path = folder.Path("x.set");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                    static_cast<std::streamsize>(c.bytes.size()));
        // Opening a damaged file still yields a record; the damage is repaired into what the
        // printout shows.
        const auto read = Config::Open(path);
        ASSERT_TRUE(read);
        const std::string shown = tallix_settings::SettingsPrinter::Print(*read);
        for (const std::string& part : c.shown)
            EXPECT_NE(shown.find(part), std::string::npos) << part << "\n" << shown;

        ASSERT_TRUE(read->Save());
        const std::string saved = folder.Read("x.set");
        // Only the undamaged image must save to its original bytes; damaged inputs are compared
        // with their first save instead.
        if (c.writtenBack) {
            EXPECT_EQ(saved, std::string(whole.begin(), whole.end()));
        }
        // A reopened record prints the same as the first, and its save writes the first save's
        // bytes, so one save is enough to reach a stable image.
        const auto again = Config::Open(path);
        ASSERT_TRUE(again);
        EXPECT_EQ(tallix_settings::SettingsPrinter::Print(*again), shown);
        ASSERT_TRUE(again->Save());
        EXPECT_EQ(folder.Read("x.set"), saved);
        const auto third = Config::Open(path);
        ASSERT_TRUE(third);
        EXPECT_EQ(tallix_settings::SettingsPrinter::Print(*third), shown);
    }
}
