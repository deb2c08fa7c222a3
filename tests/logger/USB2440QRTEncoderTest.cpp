/*
 * Checks USB2440QRTEncoder, which turns a USB2440QRTConfig record into an image of 16-bit words
 * and reads such an image back into a record. The helpers at the top rebuild expected images entry
 * by entry. An entry is mostly a header word whose high byte is a key and whose low byte counts
 * the data words after it, and 0xFA entries carry a further key in the high byte of their first
 * data word. Encoding tests compare whole images from these helpers; decoding tests feed
 * hand-made, damaged or cut-off word lists through MakeImage and check both the byte offset Decode
 * returns and the record's fields; round-trip tests encode, decode and encode again. Every case
 * builds its own records, so no state passes between tests.
 */
#include "ImageTestWords.h"
#include "RandomRecord.h"

#include "logger/USB2440QRTConfig.h"
#include "logger/ImageText.h"
#include "logger/USB2440QRTEncoder.h"

#include <gtest/gtest.h>

#include <bit>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace vtx;
using vtx::qrt7700::USB2440QRTConfig;
using vtx::qrt7700::USB2440QRTEncoder;
using namespace tallix_test;

namespace {

// Builds a fresh encoder over the record and takes the image it already holds after construction,
// converted to words by WordsOf; ImageIsBuiltOnceAndEncodeRebuildsIt shows that no Encode() call
// is needed for this.
Words EncodeWords(USB2440QRTConfig& config)
{
    return WordsOf(USB2440QRTEncoder(config).Image());
}

// Split a 32-bit value into its 16-bit halves. Images store the low half first, so 0x00012345
// becomes the pair 0x2345, 0x0001, as in the post-scan count entry of MultiChannelImage.
uint16_t Hi(uint32_t v) { return static_cast<uint16_t>(v >> 16); }
uint16_t Lo(uint32_t v) { return static_cast<uint16_t>(v & 0xFFFF); }

// A scan-list entry is header 0x0102 (key 0x01, two data words) followed by the channel word, low
// half first; the default channel 0 word 0x01404000 gives 0x0102, 0x4000, 0x0140.
Words ScanEntry(uint32_t channelWord)
{
    return {0x0102, Lo(channelWord), Hi(channelWord)};
}

// The four entries of counter i: modulo, configuration, free run, debounce.
Words CounterEntries(uint16_t i, uint32_t modulo, uint16_t config, uint16_t freeRun, uint32_t debounce)
{
    // Shifting the index into the key byte gives each counter its own four keys: counter 2 uses
    // 0x1202, 0x1601, 0x1E01 and 0x1A02, which is why DecodesControlWords feeds 0x1601 and reads
    // CIList()[2]. Modulo and debounce take two words each, the other two settings one.
    const auto shift = static_cast<uint16_t>(i << 8);
    return {static_cast<uint16_t>(0x1002 + shift), Lo(modulo), Hi(modulo),
            static_cast<uint16_t>(0x1401 + shift), config,
            static_cast<uint16_t>(0x1C01 + shift), freeRun,
            static_cast<uint16_t>(0x1802 + shift), Lo(debounce), Hi(debounce)};
}

// What a counter left at its default settings writes: modulo all ones, configuration word 0x0001,
// no free run and a zero debounce value.
Words DisabledCounter(uint16_t i)
{
    return CounterEntries(i, 0xFFFFFFFF, 0x0001, 0, 0);
}

std::string Label(const char* prefix, int i)
{
    return prefix + std::to_string(i);
}

// The label text each item carries in a fresh record, AI0 to AI15, CTR0 to CTR3 and DI0; the image
// builders overwrite only the entries their record renames.
struct Labels {
    std::string ai[16];
    std::string ci[4];
    std::string di = "DI0";
    Labels()
    {
        for (int i = 0; i < 16; ++i)
            ai[i] = Label("AI", i);
        for (int i = 0; i < 4; ++i)
            ci[i] = Label("CTR", i);
    }
};

// Analog labels go out under keys 0x03 to 0x12, counter labels under 0x53 to 0x56 and the port
// label under 0x63, in that order; all twenty-one are written even when they hold the default
// text.
Words LabelEntries(const Labels& labels)
{
    Words words;
    for (int i = 0; i < 16; ++i)
        words = Join({words, TextEntry(static_cast<uint8_t>(0x03 + i), labels.ai[i])});
    for (int i = 0; i < 4; ++i)
        words = Join({words, TextEntry(static_cast<uint8_t>(0x53 + i), labels.ci[i])});
    return Join({words, TextEntry(0x63, labels.di)});
}

// Codes as a fresh record writes them: zero units and counter formats, port format 4 and
// time-stamp code 2. The records below show Volts as unit 1, mVolts as 2, Hexadecimal as 4, Binary
// as 8, Bitwise as 16, DateAndTime as time stamp 4 and None as 0.
struct Codes {
    uint8_t units[16] = {};
    uint8_t ciFormat[4] = {};
    uint8_t diFormat = 4;
    uint8_t timeStamp = 2;
};

// Each code is a one-word 0xFA entry whose data word holds a key in the high byte and the code in
// the low byte: units of analog channel i use key 0x73 + i, so channel 3 in volts is 0xFA01,
// 0x7601; counter formats use 0x93 + i, the port 0xA3 and the time stamp 0xB2.
Words CodeEntries(const Codes& codes)
{
    Words words;
    for (int i = 0; i < 16; ++i)
        words = Join({words, {0xFA01, static_cast<uint16_t>(((0x73 + i) << 8) | codes.units[i])}});
    for (int i = 0; i < 4; ++i)
        words = Join({words, {0xFA01, static_cast<uint16_t>(((0x93 + i) << 8) | codes.ciFormat[i])}});
    return Join({words, {0xFA01, static_cast<uint16_t>(0xA300 | codes.diFormat)},
                 {0xFA01, static_cast<uint16_t>(0xB200 | codes.timeStamp)}});
}

// Analog channel word: channel code, enabled (bit 14), differential (bit 22), range (bits 24-27).
uint32_t AnalogWord(uint32_t chan, bool enabled, bool differential, uint32_t range)
{
    // Worked example: channel 3, enabled, differential, range 1 gives 0x30 | 0x4000 | 0x400000 |
    // 0x1000000 = 0x01404030, the halves 0x4030 and 0x0140 that the default spot check expects.
    // The images here use range 0 for the 30 V channels, 2 for 5 V and 3 for 1 V. Bit 0 is never
    // set, which keeps these words apart from counter and port words: code 16 without it names an
    // analog channel, with it counter 0.
    return (chan << 4) | (enabled ? 1u << 14 : 0) | (differential ? 1u << 22 : 0) | (range << 24);
}

// Marks the last entry of a scan list: default channel 7 writes 0x4070 | 0x4 = 0x4074.
constexpr uint32_t kLast = 1u << 2;
// Marks a channel that takes part in the multi-channel trigger; the 0x0B03 trigger entries are
// paired with the marked channels in scan-list order, a disabled one included.
constexpr uint32_t kMct = 1u << 13;

// A record with one of everything that the image carries: model 250, a
// multi-channel AND trigger over channels 2 and 5, a +-30 V channel, an
// encoder counter and a period counter, the port in bitwise format,
// external pacing, every log option but auto restart, pattern events.
void MakeMultiChannelRecord(USB2440QRTConfig& config)
{
    config.GUID("{0a1b2c3d-0000-4111-8222-123456789abc}");
    config.Name("Hello");
    config.Description("Line 1\nLine 2");
    config.TimeStamp(eTimeStampType::DateAndTime);
    config.AutoOverwrite(true);
    config.HourlyFolders(true);
    config.AutoRestart(false);
    config.StartOnPowerUp(true);
    config.UseRelay(true);

    // Of channels 0 to 7, which a fresh record enables, this leaves 0 to 3 on; channel 5 still
    // reaches the image through its trigger mark, with its enabled bit clear, and a decoded record
    // leaves it out of the scan list.
    auto& ai = config.AIList();
    for (int i = 4; i < 8; ++i)
        ai[i]->enabled = false;
    ai[2]->mct = true;
    ai[2]->range = eVRange::Bip5Volts;
    ai[3]->units = eAIUnits::Volts;
    ai[5]->mct = true;
    ai[5]->mode = eAIMode::SingleEnded;
    ai[5]->range = eVRange::Bip30Volts;
    // Channel 12 gets no mode and is written single-ended, with range code 3 for its 1 V range.
    ai[12]->enabled = true;
    ai[12]->range = eVRange::Bip1Volts;
    ai[12]->units = eAIUnits::mVolts;
    ai[12]->label = "Pressure";

    const auto trig = config.DAQTrig();
    trig->trigType = eTrigType::MultiChannelAnalog;
    trig->mctLogic = eMCTLogic::AND;
    trig->trigEdge = eTrigEdge::Falling;
    auto& mct = config.MCTList();
    // Threshold, hysteresis and type go out as one 0x0B03 entry per marked channel, channel 2's
    // first; BelowThreshold is written as type 1 and RisingEdgeWithLatch as 6.
    mct[2]->thresh = 0x9000;
    mct[2]->hyst = 0x8800;
    mct[2]->type = static_cast<uint16_t>(eMCTType::BelowThreshold);
    mct[5]->thresh = 0x7000;
    mct[5]->hyst = 0x7100;
    mct[5]->type = static_cast<uint16_t>(eMCTType::RisingEdgeWithLatch);

    const auto scan = config.DAQScan();
    scan->pacerUnits = eDAQPacing::External;
    scan->pacerEdge = eDAQEdge::Falling;
    // Written as 4 in the 0x0801 entry; decoding adds one back, which is how 0xFFFF wraps to 0 in
    // the crafted pacer case.
    scan->extPacerDivisor = 5;
    scan->preScanCount = 500;
    scan->postScanCount = 0x100012345; // only the low 32 bits are stored

    const auto events = config.EventConfig();
    events->onPattern = true;
    events->onDigChange = true;
    events->onTrigger = false;
    // Both masks reach the 0x0E03 entry because pattern events are on;
    // WhatTheImageCannotCarryComesBackNormalised shows a mask without them coming back as zero.
    events->digPattern.patternMask = 0x00F0;
    events->digPattern.onMask = 0x0FF0;

    auto& ci = config.CIList();
    // Counter 1 keeps the two-word value a fresh record has, so the scan list gets its low and
    // high entries, codes 2 and 3 (0x4021 and 0x4031).
    ci[1]->enabled = true;
    ci[1]->mode = eCIMode::Encoder;
    ci[1]->option = eCounterOption::_4X;
    ci[1]->zOption = eZMode::ClearOnZ;
    ci[1]->moduloMode = eModuloMode::RangeLimit;
    ci[1]->moduloN = 1000;
    ci[1]->deb_apply = true;
    ci[1]->deb_time = eDebounceTime::_3100us;
    ci[1]->deb_mode = eDebounceMode::BeforeStable;
    ci[1]->zEdge = eDebounceEdge::Falling;
    ci[1]->bEdge = eDebounceEdge::Falling;
    ci[1]->freeRun = true;
    ci[1]->format = eDIFormat::Hexadecimal;
    // Counter 2 only gets a label: it stays disabled and writes DisabledCounter(2), while the
    // label still goes out under key 0x55.
    ci[2]->label = "Wheel";
    ci[3]->enabled = true;
    ci[3]->mode = eCIMode::Period;
    ci[3]->option = eCounterOption::_X100;
    ci[3]->zOption = eZMode::GateOnZ;
    ci[3]->ticks = eTickSize::_200ns;
    ci[3]->moduloMode = eModuloMode::NoRecycle;
    ci[3]->moduloN = 0x00012345;
    // A one-word value gives counter 3 a single scan entry, code 6 (0x4061), with no high word.
    ci[3]->valueLen = 1;
    ci[3]->deb_time = eDebounceTime::_1500ns;
    ci[3]->aEdge = eDebounceEdge::Falling;
    ci[3]->format = eDIFormat::Binary;

    // The port is scan code 8 (0x4081) and, scanned last, carries kLast.
    config.DIList()[0]->enabled = true;
    config.DIList()[0]->format = eDIFormat::Bitwise;
    config.DIList()[0]->label = "Port";
}

// Ten scan entries: six analog (channels 0, 1, 2, 3, 5 and 12), counter 1's two words, counter 3
// and the port. A decoded record turns them into eight items, since disabled channel 5 is left out
// and counter 1's two words become one.
Words MultiChannelImage()
{
    Labels labels;
    labels.ai[12] = "Pressure";
    labels.ci[2] = "Wheel";
    labels.di = "Port";
    Codes codes;
    // Codes for the record above: Volts, mVolts, Hexadecimal, Binary, Bitwise and DateAndTime, in
    // that order.
    codes.units[3] = 1;
    codes.units[12] = 2;
    codes.ciFormat[1] = 4;
    codes.ciFormat[3] = 8;
    codes.diFormat = 16;
    codes.timeStamp = 4;
    // With external pacing the image carries a 0x0801 divisor entry and no 0x0302 or 0x0202 rate
    // entries; the name, notes, labels and codes close it.
    return Join({
        {0x0001},
        {0xF601, 250},
        {0xF801, 0x0006}, // a multi-channel trigger does not suit model 250
        TextEntry(0xB3, "{0a1b2c3d-0000-4111-8222-123456789abc}"),
        {0x0001, 10},
        ScanEntry(AnalogWord(0, true, true, 1)),
        ScanEntry(AnalogWord(1, true, true, 1)),
        ScanEntry(AnalogWord(2, true, true, 2) | kMct),
        ScanEntry(AnalogWord(3, true, true, 1)),
        ScanEntry(AnalogWord(5, false, false, 0) | kMct),
        ScanEntry(AnalogWord(12, true, false, 3)),
        ScanEntry(0x4021), // counter 1, low word
        ScanEntry(0x4031), // counter 1, high word
        ScanEntry(0x4061), // counter 3
        ScanEntry(0x4081 | kLast), // the port
        {0x0601, 0x1F0F},
        {0x0B03, 0x9000, 0x8800, 1},
        {0x0B03, 0x7000, 0x7100, 6},
        {0x0901, 0x0235},
        {0x0701, 0x0002},
        {0x0801, 4},
        {0x0502, 500, 0},
        {0x0402, 0x2345, 0x0001},
        {0x3001, 0x001D},
        {0x0E03, 0x002A, 0x00F0, 0x0FF0},
        DisabledCounter(0),
        CounterEntries(1, 1000, 0x1115, 1, 0xFC00DCFC),
        DisabledCounter(2),
        // Model 250 keeps its counters' debounce filters on.
        CounterEntries(3, 0x00012345, 0x4492, 0, 0x9100B101),
        TextEntry(0x01, "Hello"),
        TextEntry(0x02, "Line 1\nLine 2"),
        LabelEntries(labels),
        CodeEntries(codes),
    });
}

// 600 bytes cycling through a to z, more than two 253-byte text entries hold, so SingleAnalogImage
// expects the notes in three entries of 253, 253 and 94 bytes.
std::string LongNotes()
{
    std::string notes;
    for (int i = 0; i < 600; ++i)
        notes.push_back(static_cast<char>('a' + i % 26));
    return notes;
}

// A single-channel analog trigger on the +-30 V range, internal pacing with
// the pacer output on, a rate that does not fit 32 bits, a differential
// channel above 7 (only an image can make one), long notes.
void MakeSingleAnalogRecord(USB2440QRTConfig& config)
{
    // The literal is split before e because a hex escape takes every hex digit that follows it,
    // and e is one.
    config.Name("Gr\xC3\xB6\xC3\x9F" "e");
    config.Description(LongNotes());
    auto& ai = config.AIList();
    // Turns off all eight channels a fresh record enables, so the scan list holds only 9 and 10
    // and its count is 2.
    for (int i = 0; i < 8; ++i)
        ai[i]->enabled = false;
    ai[9]->enabled = true;
    ai[9]->range = eVRange::Bip30Volts;
    ai[10]->enabled = true;
    ai[10]->mode = eAIMode::Differential;
    ai[3]->mct = false;

    const auto trig = config.DAQTrig();
    // A single-channel trigger writes trigB then trigA in a 0x0A02 entry, and level adds 0x0002 to
    // the trigger word, giving 0x0013 with the single-analog type 0x0010 and enable bit 0x0001.
    trig->trigType = eTrigType::SingleAnalog;
    trig->satChan.lowV = false;
    trig->satChan.level = true;
    trig->satChan.trigA = 0x0100;
    trig->satChan.trigB = 0x0F00;

    const auto scan = config.DAQScan();
    // The pacer output becomes bit 0x0008 of the 0x0701 word.
    scan->sourcePacer = true;
    scan->preScanCount = 100;
    // 3 Hz gives the pre-pacer count 16666666 and 0 Hz the saturated 0xFFFFFFFF, as listed in
    // PacerCountsSaturate.
    scan->prePacerRate = 3.0;
    scan->postPacerRate = 0.0;
}

// Internal pacing: both rate counts appear and no divisor entry does. The empty GUID still writes
// its text entry, and the notes take three 0x02 entries.
Words SingleAnalogImage()
{
    const std::string notes = LongNotes();
    return Join({
        {0x0001},
        {0xF601, 239},
        {0xF801, 0x0006}, // the +-30 V trigger range does not suit model 250
        TextEntry(0xB3, ""),
        {0x0001, 2},
        ScanEntry(AnalogWord(9, true, false, 0)),
        ScanEntry(AnalogWord(10, true, true, 1) | kLast),
        {0x0601, 0x0400}, // channel 10 only: a range bit 18 does not exist
        {0x0901, 0x0013},
        {0x0A02, 0x0F00, 0x0100},
        {0x0701, 0x0008},
        {0x0302, Lo(16666666), Hi(16666666)},
        {0x0202, 0xFFFF, 0xFFFF},
        {0x0502, 100, 0},
        {0x0402, 10000, 0},
        {0x3001, 0x0002},
        {0x0E03, 0x0030, 0, 0},
        DisabledCounter(0),
        DisabledCounter(1),
        DisabledCounter(2),
        DisabledCounter(3),
        TextEntry(0x01, "Gr\xC3\xB6\xC3\x9F" "e"),
        TextEntry(0x02, notes.substr(0, 253)),
        TextEntry(0x02, notes.substr(253, 253)),
        TextEntry(0x02, notes.substr(506)),
        LabelEntries(Labels()),
        CodeEntries(Codes()),
    });
}

// A digital-pattern trigger on model 252 with external pacing on the rising
// edge, an external divisor of 0 and a counter with a 16-bit value.
void MakePatternRecord(USB2440QRTConfig& config)
{
    config.GUID("{ffffffff-ffff-4fff-bfff-ffffffffffff}");
    config.TimeStamp(eTimeStampType::None);
    const auto trig = config.DAQTrig();
    trig->trigType = eTrigType::DigitalPattern;
    trig->digPattern.onMask = 0x8001;
    trig->digPattern.patternMask = 0x0001;
    const auto scan = config.DAQScan();
    scan->pacerUnits = eDAQPacing::External;
    // A divisor of 0 is written as 0, not as a wrapped 0xFFFF.
    scan->extPacerDivisor = 0;
    auto& ci = config.CIList();
    ci[0]->enabled = true;
    // A one-word counter 0 adds a single scan entry 0x4001, which as the last entry carries kLast.
    ci[0]->valueLen = 1;
    ci[0]->mode = eCIMode::UpDownCounter;
    ci[0]->option = eCounterOption::AutoReset;
    ci[0]->zOption = eZMode::DecrementOnZ;
    ci[0]->deb_apply = true;
    // Modulo 0 is written as two zero words in counter 0's first entry.
    ci[0]->moduloN = 0;
}

Words PatternImage()
{
    Codes codes;
    codes.timeStamp = 0;
    // Count 9: the eight analog channels a fresh record scans, then counter 0.
    Words image = Join({
        {0x0001},
        {0xF601, 252},
        {0xF801, 0x0006}, // a pattern trigger does not suit model 250
        TextEntry(0xB3, "{ffffffff-ffff-4fff-bfff-ffffffffffff}"),
        {0x0001, 9},
    });
    // None of these carries kLast, since counter 0 follows.
    for (uint32_t chan = 0; chan < 8; ++chan)
        image = Join({image, ScanEntry(AnalogWord(chan, true, true, 1))});
    // The pattern trigger writes patternMask then onMask in a 0x0C02 entry; 0x0241 holds the
    // pattern type 0x0040 and enable bit 0x0001, and 0x0102 in the pacer word is external pacing
    // on the rising edge.
    return Join({
        image,
        ScanEntry(0x4001 | kLast),
        {0x0601, 0xFFFF},
        {0x0901, 0x0241},
        {0x0C02, 0x0001, 0x8001},
        {0x0701, 0x0102},
        {0x0801, 0},
        {0x0502, 0, 0},
        {0x0402, 10000, 0},
        {0x3001, 0x0002},
        {0x0E03, 0x0030, 0, 0},
        // up/down counter with auto reset and decrement on Z: 0x21 | 0x08 | 0x100;
        // A and Z debounce on, B (used by up/down) debounce on.
        CounterEntries(0, 0, 0x0129, 0, 0x90009090),
        DisabledCounter(1),
        DisabledCounter(2),
        DisabledCounter(3),
        TextEntry(0x01, ""),
        LabelEntries(Labels()),
        CodeEntries(codes),
    });
}

} // namespace

TEST(USB2440QRTEncoderTest, NewRecordGivesTheDefaultImage)
{
    // Product id 0x00EF (239) for USB2440QRT, the 0xF8 word 0x0007, an empty GUID text and eight
    // scan entries.
    USB2440QRTConfig config(USB2440QRT);
    Words expected = Join({
        {0x0001},
        {0xF601, 0x00EF},
        {0xF801, 0x0007},
        TextEntry(0xB3, ""),
        {0x0001, 0x0008},
    });
    // Only channel 7, the last of the list, carries kLast.
    for (uint32_t chan = 0; chan < 8; ++chan)
        expected = Join({expected, ScanEntry(AnalogWord(chan, true, true, 1) | (chan == 7 ? kLast : 0))});
    // Default counts: both pacer entries hold 0x1387 = 4999, that is 10000 Hz, and the post-scan
    // count is 0x2710 = 10000. No notes entry appears, and the name entry is spelt out as 0xFA02,
    // 0x0101, 0x0000 where the other images use TextEntry(0x01, ...).
    expected = Join({
        expected,
        {0x0601, 0xFFFF},
        {0x0901, 0x0200},
        {0x0701, 0x0000},
        {0x0302, 0x1387, 0x0000},
        {0x0202, 0x1387, 0x0000},
        {0x0502, 0x0000, 0x0000},
        {0x0402, 0x2710, 0x0000},
        {0x3001, 0x0002},
        {0x0E03, 0x0030, 0x0000, 0x0000},
        DisabledCounter(0),
        DisabledCounter(1),
        DisabledCounter(2),
        DisabledCounter(3),
        {0xFA02, 0x0101, 0x0000},
        LabelEntries(Labels()),
        CodeEntries(Codes()),
    });

    const Words image = EncodeWords(config);
    EXPECT_TRUE(SameImage(image, expected));
    // Spot checks in the literal form the logger reads.
    ASSERT_GE(image.size(), 34u);
    // Channel 3's entry starts at word 19 and channel 7's four entries later, at 19 + 4 × 3 = 31;
    // these are literal words, checked without the helpers.
    EXPECT_EQ(Words(image.begin() + 19, image.begin() + 22), (Words{0x0102, 0x4030, 0x0140}));
    EXPECT_EQ(Words(image.begin() + 31, image.begin() + 34), (Words{0x0102, 0x4074, 0x0140}));
}

TEST(USB2440QRTEncoderTest, VariedRecordsGiveTheirWholeImages)
{
    {
        SCOPED_TRACE("multi-channel trigger");
        // Each record is built for the device type its image expects: QRT_7725 writes product id
        // 250 and QRT_7729 writes 252.
        USB2440QRTConfig config(QRT_7725);
        MakeMultiChannelRecord(config);
        EXPECT_TRUE(SameImage(EncodeWords(config), MultiChannelImage()));
    }
    {
        SCOPED_TRACE("single-channel analog trigger");
        USB2440QRTConfig config(USB2440QRT);
        MakeSingleAnalogRecord(config);
        EXPECT_TRUE(SameImage(EncodeWords(config), SingleAnalogImage()));
    }
    {
        SCOPED_TRACE("digital pattern trigger");
        USB2440QRTConfig config(QRT_7729);
        MakePatternRecord(config);
        EXPECT_TRUE(SameImage(EncodeWords(config), PatternImage()));
    }
}

TEST(USB2440QRTEncoderTest, ImageIsBuiltOnceAndEncodeRebuildsIt)
{
    USB2440QRTConfig config(USB2440QRT);
    // The constructor builds the image; changing the record afterwards leaves Image() as it was
    // until Encode() runs, after which it matches a fresh encoder's image.
    USB2440QRTEncoder encoder(config);
    const Words first = WordsOf(encoder.Image());
    config.Name("Changed");
    EXPECT_EQ(WordsOf(encoder.Image()), first);
    encoder.Encode();
    const Words rebuilt = WordsOf(encoder.Image());
    EXPECT_NE(rebuilt, first);
    EXPECT_EQ(rebuilt, EncodeWords(config));
}

TEST(USB2440QRTEncoderTest, TextsLongerThanAnEntryAreCutAtACharacter)
{
    USB2440QRTConfig config(USB2440QRT);
    // 252 ASCII bytes plus a two-byte character make 254 bytes, one over the 253 an entry holds;
    // the cut drops the whole character rather than half of it.
    std::string name(252, 'n');
    name += "\xC3\xA9";
    config.Name(name);
    // Plain ASCII is cut at exactly 253 bytes.
    config.GUID(std::string(300, 'g'));
    // 251 bytes plus a three-byte character make 254; cutting at 253 would split the character, so
    // the label comes back as the 251 bytes alone.
    config.AIList()[4]->label = std::string(251, 'x') + "\xE2\x82\xAC";

    USB2440QRTConfig decoded(USB2440QRT);
    // A second encoder over a fresh record decodes the first one's image, so what comes back is
    // only what the image carries.
    USB2440QRTEncoder(decoded).Decode(USB2440QRTEncoder(config).Image());
    EXPECT_EQ(decoded.Name(), std::string(252, 'n'));
    EXPECT_EQ(decoded.GUID(), std::string(253, 'g'));
    EXPECT_EQ(decoded.AIList()[4]->label, std::string(251, 'x'));
    // The rest of the image is intact.
    EXPECT_EQ(decoded.AIList()[5]->label, "AI5");
    EXPECT_EQ(decoded.TimeStamp(), eTimeStampType::TimeOfDay);
}

TEST(USB2440QRTEncoderTest, PacerCountsSaturate)
{
    struct Case { double rate; uint32_t count; };
    // Counts follow 50000000 / rate − 1 to the nearest whole number: 10000 Hz gives 4999 and 3 Hz
    // gives 16666666. At 50 MHz the count is 0, and faster or infinite rates stay at 0. Below
    // about 0.0117 Hz the count passes 32 bits and saturates at 0xFFFFFFFF, as do zero, negative
    // and NaN rates.
    const Case cases[] = {
        {10000.0, 4999},
        {3.0, 16666666},
        {50000000.0, 0},
        {1.0e12, 0},
        {std::numeric_limits<double>::infinity(), 0},
        {0.0117, 4273504273},
        {0.0116, 0xFFFFFFFF},
        {0.0, 0xFFFFFFFF},
        {-1.0, 0xFFFFFFFF},
        {std::nan(""), 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        USB2440QRTConfig config(USB2440QRT);
        // Only the post-pacer rate changes; its count sits in the 0x0202 entry.
        config.DAQScan()->postPacerRate = c.rate;
        const Words image = EncodeWords(config);
        const auto at = std::find(image.begin(), image.end(), uint16_t{0x0202});
        // Catches both a missing header (at == end) and a header without its two data words.
        ASSERT_LE(at + 3, image.end());
        EXPECT_EQ(Words(at + 1, at + 3), (Words{Lo(c.count), Hi(c.count)}));
    }
}

// ---- Decoding ----------------------------------------------------------------

namespace {

// Decoding that runs to the end of the image returns its length in bytes + 2.
constexpr uint32_t kToEnd = 0;

// One crafted image, the offset Decode must return for it and checks on what it left behind.
struct DecodeCase {
    const char* name;
    Words image;
    uint32_t end; // kToEnd or the byte offset just past the word where decoding stopped
    // Gets the encoder too, since the product id, serial number, trigger offset and calibration
    // factors are read from the encoder, not the record.
    std::function<void(USB2440QRTConfig&, const USB2440QRTEncoder&)> check;
};

void RunDecodeCases(const std::vector<DecodeCase>& cases)
{
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh USB2440QRT record, so fields the image does not touch keep
        // their defaults and a check can tell them apart from decoded ones.
        USB2440QRTConfig config(USB2440QRT);
        USB2440QRTEncoder encoder(config);
        const uint32_t end = c.end == kToEnd ? 2 * static_cast<uint32_t>(c.image.size()) + 2 : c.end;
        EXPECT_EQ(encoder.Decode(MakeImage(c.image)), end);
        c.check(config, encoder);
    }
}

// Split a float's bit pattern into words, low first: 1.0f (0x3F800000) gives 0x0000, 0x3F80.
uint16_t FloatLo(float f) { return Lo(std::bit_cast<uint32_t>(f)); }
uint16_t FloatHi(float f) { return Hi(std::bit_cast<uint32_t>(f)); }

} // namespace

TEST(USB2440QRTEncoderTest, DecodesCraftedImages)
{
    // Key 0x20 with 0x20 = 32 data words: sixteen floats 1 + i/64, each exact in float, so the
    // checks can compare with ==.
    Words calibration = {0x2020};
    for (int i = 0; i < 16; ++i)
        calibration = Join({calibration, {FloatLo(1.0f + i / 64.0f), FloatHi(1.0f + i / 64.0f)}});

    // The FF7E case stops at byte 4, just past that word, so the 0x3001 after it never clears
    // AutoRestart. Without an end word the 100-word image returns 2 × 100 + 2 = 202; the empty
    // image returns 2 and leaves the default device type. A 0xFA entry whose data word starts with
    // 0xF6 sets the device type as a plain 0xF601 entry does.
    RunDecodeCases({
        {"stops at an end word after an entry",
         {0x0001, 0x3001, 0x0001, 0xFF00, 0x3001, 0x0010},
         8,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // Decoding stops just past 0xFF00, at byte 8, so the first 0x3001 turns on start on
             // power up with 0x0001, while the second 0x3001 is never read and hourly folders
             // stays off.
             EXPECT_TRUE(c.StartOnPowerUp());
             EXPECT_FALSE(c.HourlyFolders());
         }},
        {"any word with high byte FF ends it",
         {0x4000, 0xFF7E, 0x3001, 0x0000},
         4,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) { EXPECT_TRUE(c.AutoRestart()); }},
        {"runs to the end without an end word",
         Join({{0x0001}, Words(99, 0x4000)}),
         202,
         [](USB2440QRTConfig&, const USB2440QRTEncoder&) {}},
        {"an empty image",
         {},
         2,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) { EXPECT_EQ(c.DeviceType(), USB2440QRT); }},
        {"a header with the wrong count is skipped by its count",
         {0x0001, 0x0902, 0x0001, 0x0000, 0x0701, 0x0002},
         14,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // 0x0902 claims two data words where the trigger word has one, so the entry is passed
             // over whole, the trigger stays immediate and off, and the 0x0701 entry after it
             // still sets external pacing.
             EXPECT_EQ(c.DAQTrig()->trigType, eTrigType::Immediate);
             EXPECT_FALSE(c.DAQTrig()->enabled);
             EXPECT_EQ(c.DAQScan()->pacerUnits, eDAQPacing::External);
         }},
        {"product id outranks the device type entry, before it",
         {0xFB01, 250, 0xF601, 239},
         10,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder& e) {
             // The 0xFB product id decides the device type in whichever order the two entries
             // come; PID() reports the 250 it read.
             EXPECT_EQ(c.DeviceType(), QRT_7725);
             EXPECT_EQ(e.PID(), 250);
         }},
        {"product id outranks the device type entry, after it",
         {0xF601, 239, 0xFB01, 250},
         10,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) { EXPECT_EQ(c.DeviceType(), QRT_7725); }},
        {"an unknown product id leaves the device type entry in charge",
         {0xFB01, 7, 0xF601, 251},
         10,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder& e) {
             // Product id 7 names no device, so the 0xF601 value 251 decides; PID() still reports
             // 7.
             EXPECT_EQ(c.DeviceType(), QRT_7727);
             EXPECT_EQ(e.PID(), 7);
         }},
        {"device type in a text entry, without product id",
         {0xFA02, 0xF601, 252},
         8,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) { EXPECT_EQ(c.DeviceType(), QRT_7729); }},
        {"serial number, trigger offset and calibration of a data file",
         Join({{0x0001, 0xFC06, 0x3231, 0x3433, 0x0035, 0x3939, 0x3939, 0x3939},
               {0x3102, 0x5678, 0x1234},
               calibration,
               {0x2302, FloatLo(-0.5f), FloatHi(-0.5f)},
               {0x2602, FloatLo(0.25f), FloatHi(0.25f)},
               {0xFF00, 0xBEEF}}),
         2 * 50 + 2,
         [](USB2440QRTConfig&, const USB2440QRTEncoder& e) {
             // The serial entry holds twelve bytes; the zero high byte of its third word ends the
             // text, so the three words after it add nothing.
             EXPECT_EQ(e.SerialNo(), "12345");
             // Low word first: 0x5678, 0x1234 gives 0x12345678.
             EXPECT_EQ(e.TriggerOffset(), 0x12345678u);
             const auto cal = e.CalFactors();
             // Sixteen keys come from the 0x20 table and two from the 0x23 and 0x26 entries.
             ASSERT_EQ(cal.size(), 18u);
             EXPECT_EQ(cal.at(0).slope, 1.0);
             // Table entry i lands on key i × 256 as a slope, with offset 0.
             EXPECT_EQ(cal.at(15 * 256).slope, 1.0 + 15 / 64.0);
             EXPECT_EQ(cal.at(15 * 256).offset, 0.0);
             // The 0x23 entry sets only key 1's offset, leaving its slope at 1.0, and the 0x26
             // entry sets only key 3's slope.
             EXPECT_EQ(cal.at(1).offset, -0.5);
             EXPECT_EQ(cal.at(1).slope, 1.0);
             EXPECT_EQ(cal.at(3).slope, 0.25);
             EXPECT_EQ(cal.at(3).offset, 0.0);
         }},
        {"a serial number of all twelve bytes",
         {0xFC06, 0x4241, 0x4443, 0x4645, 0x4847, 0x4A49, 0x4C4B},
         16,
         [](USB2440QRTConfig&, const USB2440QRTEncoder& e) { EXPECT_EQ(e.SerialNo(), "ABCDEFGHIJKL"); }},
        {"calibration factors that are not numbers fall back to the neutral pair",
         {0x2202, FloatLo(NAN), FloatHi(NAN), 0x2302, FloatLo(INFINITY), FloatHi(INFINITY),
          0x2402, FloatLo(2.0f), FloatHi(2.0f)},
         20,
         [](USB2440QRTConfig&, const USB2440QRTEncoder& e) {
             const auto cal = e.CalFactors();
             // The 0x22 slope is NaN and the 0x23 offset infinite, both for key 1, which ends with
             // slope 1 and offset 0; the finite 0x24 value becomes key 2's slope.
             EXPECT_EQ(cal.at(1).slope, 1.0);
             EXPECT_EQ(cal.at(1).offset, 0.0);
             EXPECT_EQ(cal.at(2).slope, 2.0);
         }},
        {"the slowest pacer count gives a finite rate; divisor 0xFFFF + 1 wraps",
         {0x0302, 0xFFFF, 0xFFFF, 0x0202, 0x0000, 0x0000, 0x0801, 0xFFFF, 0x0502, 0xFFFF, 0xFFFF},
         24,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // Rate = 50000000 / (count + 1): count 0xFFFFFFFF gives 50000000 / 2^32, about 0.0116
             // Hz, and count 0 gives 50000000 Hz. The divisor word 0xFFFF plus one wraps to 0 in
             // 16 bits, and the pre-scan count is taken whole. Eleven words end at 2 × 11 + 2 =
             // 24.
             EXPECT_EQ(c.DAQScan()->prePacerRate, 50000000.0 / 4294967296.0);
             EXPECT_EQ(c.DAQScan()->postPacerRate, 50000000.0);
             EXPECT_EQ(c.DAQScan()->extPacerDivisor, 0);
             EXPECT_EQ(c.DAQScan()->preScanCount, 0xFFFFFFFF);
         }},
        {"an entry that runs past the end is not decoded",
         {0x0001, 0x3001, 0x0000, 0x0E03, 0x0002, 0x0001},
         8,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // The 0x0E03 header promises three words and only two remain, so decoding stops just
             // past the header at byte 8; the 0x3001 before it was applied, the events were not.
             EXPECT_FALSE(c.AutoRestart());
             EXPECT_FALSE(c.EventConfig()->onPattern);
         }},
        {"a text entry without a key word changes nothing",
         {0xFA00, 0x3001, 0x0000},
         8,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // 0xFA00 has no data word to hold a key, so it changes nothing and the 0x3001 after
             // it still applies.
             EXPECT_EQ(c.Name(), "");
             EXPECT_FALSE(c.AutoRestart());
         }},
        {"text without a zero byte ends with its entry",
         {0xFA03, 0x0103, 0x4241, 0x4443, 0xFA01, 0xB208},
         14,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // Key 0x01 in the first data word makes this the name; the two words after it give
             // four characters and no zero byte, so the text ends with the entry, and the next
             // entry's code 8 selects SortableDateAndTime.
             EXPECT_EQ(c.Name(), "ABCD");
             EXPECT_EQ(c.TimeStamp(), eTimeStampType::SortableDateAndTime);
         }},
        {"labels, units and formats past the lists are ignored",
         Join({TextEntry(0x03 + 15, "last"), TextEntry(0x03 + 16, "beyond"), TextEntry(0x53 + 3, "c3"),
               TextEntry(0x53 + 4, "c4"), {0xFA01, 0x8201, 0xFA01, 0x8302, 0xFA01, 0x9608, 0xFA01, 0x9710}}),
         kToEnd,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // Key 0x03 + 16 would be a seventeenth analog label and 0x53 + 4 a fifth counter
             // label; neither grows the lists. Of the codes, 0x8201 gives channel 15 unit 1
             // (Volts) and 0x9608 gives counter 3 format 8 (Binary), while 0x8302 and 0x9710 point
             // past the lists.
             EXPECT_EQ(c.AIList()[15]->label, "last");
             EXPECT_EQ(c.AIList().size(), 16u);
             EXPECT_EQ(c.CIList()[3]->label, "c3");
             EXPECT_EQ(c.AIList()[15]->units, eAIUnits::Volts);
             EXPECT_EQ(c.CIList()[3]->format, eDIFormat::Binary);
         }},
    });
}

TEST(USB2440QRTEncoderTest, DecodesScanListsIncludingDamagedOnes)
{
    RunDecodeCases({
        {"an FD entry after scan-list entries is passed over and not counted",
         Join({{0x0001, 0x0001, 4},
               ScanEntry(AnalogWord(4, true, false, 2)),
               {0xFD02, 0x1111, 0x2222},
               ScanEntry(0x4021),
               {0xFD00},
               ScanEntry(0x4031),
               ScanEntry(0x4081 | kLast),
               {0x0601, 0x0000}}),
         kToEnd,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // The 0xFD02 entry with its two words and the bare 0xFD00 are skipped and not counted
             // against the count of 4. The three items are channel 4, counter 1 with codes 2 and 3
             // joined into a two-word value, and the port; channel 0 being off shows that decoding
             // drops the channels a fresh record had on.
             ASSERT_EQ(c.ScanList().size(), 3u);
             EXPECT_TRUE(c.AIList()[4]->enabled);
             // Differential bit clear and range 2 give single-ended 5 V.
             EXPECT_EQ(c.AIList()[4]->mode, eAIMode::SingleEnded);
             EXPECT_EQ(c.AIList()[4]->range, eVRange::Bip5Volts);
             EXPECT_FALSE(c.AIList()[0]->enabled);
             EXPECT_TRUE(c.CIList()[1]->enabled);
             EXPECT_EQ(c.CIList()[1]->valueLen, 2);
             EXPECT_TRUE(c.DIList()[0]->enabled);
         }},
        {"a second scan list pairs trigger entries with its own channels",
         Join({{0x0001, 0x0001, 1},
               ScanEntry(AnalogWord(0, true, false, 1) | kMct | kLast),
               {0x0001, 1},
               ScanEntry(AnalogWord(2, true, false, 1) | kMct | kLast),
               {0x0B03, 0x9000, 0x8800, 1}}),
         kToEnd,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // The second 0x0001 header starts a new list that replaces the first, so the one
             // trigger entry pairs with channel 2, marked there, and not with channel 0.
             ASSERT_EQ(c.ScanList().size(), 1u);
             EXPECT_FALSE(c.MCTList()[0]->enabled);
             EXPECT_TRUE(c.MCTList()[2]->enabled);
             EXPECT_EQ(c.MCTList()[2]->thresh, 0x9000);
         }},
        {"a count larger than the entries present ends the list at the next entry",
         Join({{0x0001, 0x0001, 5}, ScanEntry(AnalogWord(1, true, true, 3)), {0x0901, 0x0003}}),
         2 * 8 + 2,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // The word after the single scan entry is the 0x0901 header, which ends the list
             // early; its value 0x0003 is a digital trigger (type bits zero, enable bit set) with
             // level bit 0x0002, and the image is decoded to its end, 2 × 8 + 2.
             ASSERT_EQ(c.ScanList().size(), 1u);
             EXPECT_EQ(c.AIList()[1]->mode, eAIMode::Differential);
             EXPECT_EQ(c.DAQTrig()->trigType, eTrigType::Digital);
             EXPECT_TRUE(c.DAQTrig()->satChan.level);
         }},
        {"a scan-list entry cut off by the end of the image",
         {0x0001, 0x0001, 2, 0x0102, 0x4000, 0x0140, 0x0102, 0x4010},
         2 * 6 + 2,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // The second scan header has only one of its two data words, so decoding stops just
             // past that header at byte 14 with only channel 0 in the list.
             ASSERT_EQ(c.ScanList().size(), 1u);
             EXPECT_TRUE(c.AIList()[0]->enabled);
             EXPECT_FALSE(c.AIList()[1]->enabled);
         }},
        {"the high word of a counter is not looked for past the count",
         Join({{0x0001, 0x0001, 2}, ScanEntry(0x4001), ScanEntry(0x4041), {0x0001, 1}, ScanEntry(0x4021),
               ScanEntry(0x4031)}),
         kToEnd,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // The second list replaces the first; its counter has a count of one entry.
             ASSERT_EQ(c.ScanList().size(), 1u);
             // Counters 0 and 2 of the first list are dropped with it, and the ScanEntry(0x4031)
             // after the count is not taken as counter 1's high word.
             EXPECT_FALSE(c.CIList()[0]->enabled);
             EXPECT_TRUE(c.CIList()[1]->enabled);
             EXPECT_EQ(c.CIList()[1]->valueLen, 1);
         }},
        {"the high word of a counter is not looked for past the image",
         Join({{0x0001, 0x0001, 2}, ScanEntry(0x4001)}),
         kToEnd,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             ASSERT_EQ(c.ScanList().size(), 1u);
             // The count promises a second entry, but the image ends after counter 0's low word,
             // so the value stays one word.
             EXPECT_EQ(c.CIList()[0]->valueLen, 1);
         }},
        {"channel codes past the lists are ignored",
         Join({{0x0001, 0x0001, 4}, ScanEntry(AnalogWord(16, true, true, 1)),
               ScanEntry(AnalogWord(511, true, false, 1)), ScanEntry(0x4091), ScanEntry(0x4101)}),
         kToEnd,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // AnalogWord codes 16 and 511 name analog channels past the sixteen; they are ignored
             // rather than added, and every channel ends up off.
             EXPECT_EQ(c.AIList().size(), 16u);
             for (const auto& ai : c.AIList())
                 EXPECT_FALSE(ai->enabled);
             // Code 9 names counter 4, which does not exist; code 16 names counter (16 / 2) mod 8 = 0.
             ASSERT_EQ(c.ScanList().size(), 1u);
             EXPECT_TRUE(c.CIList()[0]->enabled);
         }},
        {"counter code 16 and its high word 17",
         Join({{0x0001, 0x0001, 2}, ScanEntry(0x4101), ScanEntry(0x4111)}),
         kToEnd,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             ASSERT_EQ(c.ScanList().size(), 1u);
             // Code 16 maps to counter 0 and 17 to its high word, giving a two-word value.
             EXPECT_EQ(c.CIList()[0]->valueLen, 2);
         }},
        {"multi-channel entries pair with the marked channels in order; extra ones are ignored",
         Join({{0x0001, 0x0001, 3},
               ScanEntry(AnalogWord(6, true, false, 1) | kMct),
               ScanEntry(AnalogWord(2, false, false, 0) | kMct),
               ScanEntry(AnalogWord(3, true, false, 1)),
               {0x0B03, 0x1000, 0x2000, 5, 0x0B03, 0x3000, 0x4000, 2, 0x0B03, 0x5000, 0x6000, 7},
               {0x0901, 0x0021}}),
         kToEnd,
         [](USB2440QRTConfig& c, const USB2440QRTEncoder&) {
             // The marked channels in list order are 6 then 2, and the three 0x0B03 entries pair
             // in that order: the first gives channel 6 threshold 0x1000 and type 5, the second
             // gives channel 2 hysteresis 0x4000, and the third has no channel left. Disabled
             // channel 2 takes its trigger entry but stays out of the two-item scan list; 0x0021
             // is an enabled multi-channel trigger with OR logic.
             auto& mct = c.MCTList();
             EXPECT_TRUE(mct[6]->enabled);
             EXPECT_EQ(mct[6]->thresh, 0x1000);
             EXPECT_EQ(mct[6]->type, 5);
             EXPECT_TRUE(mct[2]->enabled);
             EXPECT_EQ(mct[2]->hyst, 0x4000);
             EXPECT_FALSE(mct[3]->enabled);
             EXPECT_TRUE(c.AIList()[2]->mct);
             EXPECT_FALSE(c.AIList()[2]->enabled);
             EXPECT_EQ(c.ScanList().size(), 2u);
             EXPECT_EQ(c.DAQTrig()->trigType, eTrigType::MultiChannelAnalog);
         }},
    });
}

namespace {

// The shortest of three decodes of an image holding `size` bytes of notes,
// each checked to give the notes back.
double NotesDecodeSeconds(std::size_t size)
{
    USB2440QRTConfig written(USB2440QRT);
    std::string notes(size, 'n');
    // Mostly one letter with a different letter every 997 bytes, so chunks that came back shifted
    // or out of order would not compare equal.
    for (std::size_t i = 0; i < notes.size(); i += 997)
        notes[i] = static_cast<char>('a' + i % 26);
    written.Description(notes);
    const auto image = USB2440QRTEncoder(written).Image();

    // Any real run is shorter than this starting value.
    double shortest = 1e9;
    for (int run = 0; run < 3; ++run) {
        USB2440QRTConfig read(USB2440QRT);
        const auto start = std::chrono::steady_clock::now();
        // Only the decode is timed; the image is built once above.
        USB2440QRTEncoder(read).Decode(image);
        shortest = std::min(shortest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_TRUE(read.Description() == notes);
    }
    return shortest;
}

} // namespace

TEST(USB2440QRTEncoderTest, LongNotesDecodeInLinearTime)
{
    // Notes come in chunks of about 250 bytes. Appending each to the whole
    // text again made eight times the notes take about 64 times as long (16 MiB
    // took 15 s); collected once, it is about 8 times. The ratio holds on a
    // slow or loaded machine and under sanitizers, where a fixed bound does not;
    // the best of three runs each keeps a moment's load out of it.
    const auto best = [](std::size_t bytes) {
        // Three calls, each already the best of three, make nine decodes per size.
        return std::min({NotesDecodeSeconds(bytes), NotesDecodeSeconds(bytes), NotesDecodeSeconds(bytes)});
    };
    const double small = best(1 << 20);
    const double large = best(8 << 20);
    EXPECT_LT(large, 32 * small) << small << " s against " << large << " s";
}

TEST(USB2440QRTEncoderTest, DecodesControlWords)
{
    struct TriggerCase { uint16_t word; eTrigType type; eMCTLogic logic; bool enabled; };
    // Bit 0 enables the trigger and bits 4 to 6 pick its type: 0 digital, 1 single analog, 2 and 3
    // multi-channel with OR and AND logic, 4 pattern. Type 5 names none and reads as immediate
    // while still enabled; without bit 0, as in 0x0040, the type bits are ignored.
    const TriggerCase triggers[] = {
        {0x0000, eTrigType::Immediate, eMCTLogic::OR, false},
        {0x0001, eTrigType::Digital, eMCTLogic::OR, true},
        {0x0011, eTrigType::SingleAnalog, eMCTLogic::OR, true},
        {0x0021, eTrigType::MultiChannelAnalog, eMCTLogic::OR, true},
        {0x0031, eTrigType::MultiChannelAnalog, eMCTLogic::AND, true},
        {0x0041, eTrigType::DigitalPattern, eMCTLogic::OR, true},
        {0x0051, eTrigType::Immediate, eMCTLogic::OR, true},
        {0x0040, eTrigType::Immediate, eMCTLogic::OR, false},
    };
    for (const TriggerCase& t : triggers) {
        SCOPED_TRACE(t.word);
        USB2440QRTConfig config(USB2440QRT);
        USB2440QRTEncoder(config).Decode(MakeImage({0x0901, t.word}));
        EXPECT_EQ(config.DAQTrig()->trigType, t.type);
        EXPECT_EQ(config.DAQTrig()->mctLogic, t.logic);
        EXPECT_EQ(config.DAQTrig()->enabled, t.enabled);
    }

    struct CounterCase { uint16_t word; eCIMode mode; int32_t option; eTickSize ticks; eZMode z; eModuloMode modulo; };
    // Bit 0x1000 alone reads as RangeLimit (0x1041) and 0x0400 alone as NoRecycle (0xC45A); 0x1406
    // sets both and comes back as the unnamed value 0x1400.
    const CounterCase counters[] = {
        {0x0029, eCIMode::UpDownCounter, 9, eTickSize::_20ns, eZMode::IgnoreZ, eModuloMode::Rollover},
        {0xC1C1, eCIMode::Counter, 1, eTickSize::_20ns, eZMode::GateOnZ, eModuloMode::Rollover},
        {0x0141, eCIMode::Counter, 1, eTickSize::_20ns, eZMode::DecrementOnZ, eModuloMode::Rollover},
        {0x1041, eCIMode::Counter, 1, eTickSize::_20ns, eZMode::LatchOnZ, eModuloMode::RangeLimit},
        {0xC45A, eCIMode::Period, 26, eTickSize::_20us, eZMode::IgnoreZ, eModuloMode::NoRecycle},
        {0x8083, eCIMode::PulseWidth, 0, eTickSize::_2000ns, eZMode::GateOnZ, eModuloMode::Rollover},
        {0x41C4, eCIMode::Timing, 0, eTickSize::_200ns, eZMode::IgnoreZ, eModuloMode::Rollover},
        {0x0155, eCIMode::Encoder, 21, eTickSize::_20ns, eZMode::ClearOnZ, eModuloMode::Rollover},
        {0x004D, eCIMode::Encoder, 13, eTickSize::_20ns, eZMode::LatchOnZ, eModuloMode::Rollover},
        {0x1406, eCIMode::Counter, 1, eTickSize::_20ns, eZMode::IgnoreZ, static_cast<eModuloMode>(0x1400)},
    };
    for (const CounterCase& c : counters) {
        SCOPED_TRACE(c.word);
        USB2440QRTConfig config(USB2440QRT);
        USB2440QRTEncoder(config).Decode(MakeImage({0x1601, c.word}));
        // 0x1601 is counter 2's configuration key, so counter 2 is the one checked.
        const auto& ci = config.CIList()[2];
        EXPECT_EQ(ci->mode, c.mode);
        EXPECT_EQ(static_cast<int32_t>(ci->option), c.option);
        EXPECT_EQ(ci->ticks, c.ticks);
        EXPECT_EQ(ci->zOption, c.z);
        EXPECT_EQ(ci->moduloMode, c.modulo);
    }

    struct PacerCase { uint16_t word; eDAQPacing before; eDAQPacing units; bool source; eDAQEdge edge; };
    // 0x0002 and 0x0104 both read as external pacing, the second on the rising edge; 0x0008 turns
    // on the pacer output and changes a record that was external to Hz; 0x0010 leaves a kHz record
    // in kHz.
    const PacerCase pacers[] = {
        {0x0002, eDAQPacing::Hz, eDAQPacing::External, false, eDAQEdge::Falling},
        {0x0104, eDAQPacing::kHz, eDAQPacing::External, false, eDAQEdge::Rising},
        {0x0008, eDAQPacing::External, eDAQPacing::Hz, true, eDAQEdge::Falling},
        {0x0010, eDAQPacing::kHz, eDAQPacing::kHz, false, eDAQEdge::Falling},
    };
    for (const PacerCase& p : pacers) {
        SCOPED_TRACE(p.word);
        USB2440QRTConfig config(USB2440QRT);
        // Set before decoding because the unit that comes back depends on the one the record had.
        config.DAQScan()->pacerUnits = p.before;
        USB2440QRTEncoder(config).Decode(MakeImage({0x0701, p.word}));
        EXPECT_EQ(config.DAQScan()->pacerUnits, p.units);
        EXPECT_EQ(config.DAQScan()->sourcePacer, p.source);
        EXPECT_EQ(config.DAQScan()->pacerEdge, p.edge);
    }
}

TEST(USB2440QRTEncoderTest, DecodingIntoAUsedRecordReplacesWhatTheImageCarries)
{
    USB2440QRTConfig config(USB2440QRT);
    MakeMultiChannelRecord(config);
    // Decoding the record's own image first gives the eight-item scan list of
    // MakeMultiChannelRecord.
    USB2440QRTEncoder(config).Decode(USB2440QRTEncoder(config).Image());
    ASSERT_EQ(config.ScanList().size(), 8u);

    config.Name("kept");
    config.Description("dropped");
    config.DAQScan()->scanUnits = eDAQDuration::min;
    // An image holding only a one-entry scan list: code 5 (0x4051) is a counter 2 word, since 5 /
    // 2 = 2, and its high half 0x0000 leaves kLast clear.
    USB2440QRTEncoder(config).Decode(MakeImage({0x0001, 0x0001, 0x0001, 0x0102, 0x4051, 0x0000}));
    // The image has no name or notes entry, yet the name is kept and the notes are cleared;
    // everything scan-related from the earlier record is dropped, and scanUnits, which the image
    // does not carry, stays as set.
    EXPECT_EQ(config.Name(), "kept");
    EXPECT_EQ(config.Description(), "");
    ASSERT_EQ(config.ScanList().size(), 1u);
    EXPECT_TRUE(config.CIList()[2]->enabled);
    EXPECT_FALSE(config.CIList()[1]->enabled);
    EXPECT_FALSE(config.AIList()[0]->enabled);
    EXPECT_FALSE(config.AIList()[2]->mct);
    EXPECT_FALSE(config.MCTList()[2]->enabled);
    EXPECT_EQ(config.DAQScan()->scanUnits, eDAQDuration::min);
}

// ---- Round trips -------------------------------------------------------------

TEST(USB2440QRTEncoderTest, VariedRecordsSurviveEncodeDecodeEncode)
{
    using Maker = void (*)(USB2440QRTConfig&);
    // The fresh-record case uses a captureless lambda, which converts to the Maker function
    // pointer.
    const std::pair<eDeviceType, Maker> records[] = {
        {USB2440QRT, [](USB2440QRTConfig&) {}},
        {QRT_7725, MakeMultiChannelRecord},
        {USB2440QRT, MakeSingleAnalogRecord},
        {QRT_7729, MakePatternRecord},
    };
    for (const auto& [type, make] : records) {
        USB2440QRTConfig source(type);
        make(source);
        const Words image = EncodeWords(source);
        // Decoded into a USB2440QRT record, so the device type check shows the type comes from the
        // image.
        USB2440QRTConfig decoded(USB2440QRT);
        // The whole image must be consumed: 2 × words + 2.
        EXPECT_EQ(USB2440QRTEncoder(decoded).Decode(MakeImage(image)), 2 * image.size() + 2);
        EXPECT_TRUE(SameImage(EncodeWords(decoded), image));
        EXPECT_EQ(decoded.DeviceType(), type);
        EXPECT_EQ(decoded.Name(), source.Name());
        EXPECT_EQ(decoded.Description(), source.Description());
        EXPECT_EQ(decoded.GUID(), source.GUID());
    }
}

TEST(USB2440QRTEncoderTest, DecodedRecordGetsBackWhatTheImageCarries)
{
    USB2440QRTConfig source(QRT_7725);
    MakeMultiChannelRecord(source);
    USB2440QRTConfig c(USB2440QRT);
    USB2440QRTEncoder(c).Decode(USB2440QRTEncoder(source).Image());

    EXPECT_EQ(c.DeviceType(), QRT_7725);
    EXPECT_EQ(c.TimeStamp(), eTimeStampType::DateAndTime);
    EXPECT_TRUE(c.AutoOverwrite());
    EXPECT_TRUE(c.HourlyFolders());
    EXPECT_FALSE(c.AutoRestart());
    EXPECT_TRUE(c.StartOnPowerUp());
    EXPECT_TRUE(c.UseRelay());

    // Scan list: analog channels enabled as written, counters and port in order.
    ASSERT_EQ(c.ScanList().size(), 8u);
    // Index 4 is channel 12: channels 0 to 3 come first and disabled channel 5 is left out.
    EXPECT_EQ(std::get<USB2440QRTConfig::AIChanPtr>(c.ScanList()[4]), c.AIList()[12]);
    EXPECT_EQ(std::get<USB2440QRTConfig::CIChanPtr>(c.ScanList()[5]), c.CIList()[1]);
    EXPECT_EQ(std::get<USB2440QRTConfig::CIChanPtr>(c.ScanList()[6]), c.CIList()[3]);
    EXPECT_EQ(std::get<USB2440QRTConfig::DIChanPtr>(c.ScanList()[7]), c.DIList()[0]);
    EXPECT_FALSE(c.AIList()[5]->enabled);
    EXPECT_TRUE(c.AIList()[5]->mct);
    EXPECT_EQ(c.AIList()[5]->range, eVRange::Bip30Volts);
    EXPECT_EQ(c.AIList()[12]->units, eAIUnits::mVolts);
    EXPECT_EQ(c.AIList()[12]->label, "Pressure");

    const auto trig = c.DAQTrig();
    EXPECT_EQ(trig->trigType, eTrigType::MultiChannelAnalog);
    EXPECT_EQ(trig->mctLogic, eMCTLogic::AND);
    EXPECT_EQ(trig->trigEdge, eTrigEdge::Falling);
    EXPECT_TRUE(trig->enabled);
    EXPECT_FALSE(trig->autoReArm);
    auto& mct = c.MCTList();
    EXPECT_TRUE(mct[2]->enabled);
    EXPECT_EQ(mct[2]->thresh, 0x9000);
    EXPECT_TRUE(mct[5]->enabled);
    EXPECT_EQ(mct[5]->type, 6);
    EXPECT_FALSE(mct[0]->enabled);

    const auto scan = c.DAQScan();
    EXPECT_EQ(scan->pacerUnits, eDAQPacing::External);
    EXPECT_EQ(scan->pacerEdge, eDAQEdge::Falling);
    EXPECT_EQ(scan->extPacerDivisor, 5);
    EXPECT_EQ(scan->preScanCount, 500);
    // Only the low 32 bits of 0x100012345 were written.
    EXPECT_EQ(scan->postScanCount, 0x12345);
    EXPECT_FALSE(scan->sourcePacer);

    const auto events = c.EventConfig();
    EXPECT_TRUE(events->onPattern);
    EXPECT_TRUE(events->onDigChange);
    EXPECT_FALSE(events->onTrigger);
    EXPECT_EQ(events->digPattern.onMask, 0x0FF0);

    const auto& encoder = c.CIList()[1];
    EXPECT_EQ(encoder->mode, eCIMode::Encoder);
    EXPECT_EQ(encoder->option, eCounterOption::_4X);
    EXPECT_EQ(encoder->zOption, eZMode::ClearOnZ);
    EXPECT_EQ(encoder->ticks, eTickSize::_20ns);
    EXPECT_EQ(encoder->moduloMode, eModuloMode::RangeLimit);
    EXPECT_EQ(encoder->moduloN, 1000u);
    EXPECT_TRUE(encoder->deb_apply);
    EXPECT_EQ(encoder->deb_time, eDebounceTime::_3100us);
    EXPECT_EQ(encoder->deb_mode, eDebounceMode::BeforeStable);
    EXPECT_EQ(encoder->zEdge, eDebounceEdge::Falling);
    EXPECT_EQ(encoder->bEdge, eDebounceEdge::Falling);
    // aEdge was never set and comes back rising.
    EXPECT_EQ(encoder->aEdge, eDebounceEdge::Rising);
    EXPECT_EQ(encoder->valueLen, 2);
    EXPECT_TRUE(encoder->freeRun);
    EXPECT_EQ(encoder->format, eDIFormat::Hexadecimal);
    const auto& period = c.CIList()[3];
    EXPECT_EQ(period->option, eCounterOption::_X100);
    EXPECT_EQ(period->ticks, eTickSize::_200ns);
    EXPECT_EQ(period->zOption, eZMode::GateOnZ);
    EXPECT_EQ(period->valueLen, 1);
    EXPECT_EQ(period->aEdge, eDebounceEdge::Falling);
    EXPECT_EQ(c.CIList()[2]->label, "Wheel");
    // Counter 2 is not scanned and still reports a two-word value.
    EXPECT_EQ(c.CIList()[2]->valueLen, 2);
    EXPECT_EQ(c.DIList()[0]->format, eDIFormat::Bitwise);
}

TEST(USB2440QRTEncoderTest, WhatTheImageCannotCarryComesBackNormalised)
{
    USB2440QRTConfig source(USB2440QRT);
    source.AIList()[9]->mct = true; // no multi-channel trigger: written without its mark
    source.DAQTrig()->trigType = eTrigType::Digital;
    source.DAQTrig()->satChan.trigA = 0x0123;
    source.DAQTrig()->digPattern.onMask = 0x00FF;
    source.DAQScan()->preScanCount = 0x100000007;
    source.DAQScan()->pacerEdge = eDAQEdge::Rising;
    source.DAQScan()->pacerUnits = eDAQPacing::kHz;
    source.EventConfig()->digPattern.onMask = 0x0F0F;
    const auto& ci = source.CIList()[0];
    ci->mode = eCIMode::Timing;
    ci->option = eCounterOption::_X10;
    ci->deb_apply = true;
    ci->zEdge = eDebounceEdge::Falling; // disabled: not carried
    const auto& encoder = source.CIList()[1];
    encoder->mode = eCIMode::Encoder;
    encoder->option = eCounterOption::_2X;
    encoder->ticks = eTickSize::_20us;
    encoder->zOption = eZMode::DecrementOnZ; // bit 8 reads as clear on Z in encoder mode

    USB2440QRTConfig c(USB2440QRT);
    // The target starts in msec; with internal pacing the unit comes back as msec rather than the
    // source's kHz.
    c.DAQScan()->pacerUnits = eDAQPacing::msec;
    USB2440QRTEncoder(c).Decode(USB2440QRTEncoder(source).Image());
    EXPECT_FALSE(c.AIList()[9]->mct);
    EXPECT_FALSE(c.MCTList()[9]->enabled);
    // A digital trigger writes no 0x0A02 entry, so trigA comes back as 2048 rather than 0x0123,
    // and with no 0x0C02 entry the pattern mask comes back as 0.
    EXPECT_EQ(c.DAQTrig()->satChan.trigA, 2048);
    EXPECT_EQ(c.DAQTrig()->digPattern.onMask, 0);
    // Only the low 32 bits of 0x100000007 are written, leaving 7.
    EXPECT_EQ(c.DAQScan()->preScanCount, 7);
    // The rising edge set with internal pacing comes back falling.
    EXPECT_EQ(c.DAQScan()->pacerEdge, eDAQEdge::Falling);
    EXPECT_EQ(c.DAQScan()->pacerUnits, eDAQPacing::msec);
    EXPECT_EQ(c.EventConfig()->digPattern.onMask, 0);
    EXPECT_EQ(c.CIList()[0]->mode, eCIMode::Timing);
    // The _X10 option on a timing counter comes back as 0.
    EXPECT_EQ(static_cast<int32_t>(c.CIList()[0]->option), 0);
    EXPECT_FALSE(c.CIList()[0]->deb_apply);
    EXPECT_EQ(c.CIList()[0]->zEdge, eDebounceEdge::Rising);
    EXPECT_EQ(c.CIList()[1]->option, eCounterOption::_2X);
    // The 20 µs tick size does not survive encoder mode and comes back as 20 ns.
    EXPECT_EQ(c.CIList()[1]->ticks, eTickSize::_20ns);
    EXPECT_EQ(c.CIList()[1]->zOption, eZMode::ClearOnZ);
    // The default pre-pacer count 4999 decodes to 50000000 / 5000 = 10000 Hz.
    EXPECT_DOUBLE_EQ(c.DAQScan()->prePacerRate, 10000.0);
}

TEST(USB2440QRTEncoderTest, AnUnscannedPartnerOfAThirtyVoltChannelComesBackThirtyVolt)
{
    USB2440QRTConfig source(USB2440QRT);
    auto& ai = source.AIList();
    // All channels off, so only the ones enabled below are scanned.
    for (const auto& channel : ai)
        channel->enabled = false;
    // Pair 3/11 scanned on the low side, pair 6/14 on the high side; pair
    // 1/9 scans both at different ranges, pair 2/10 neither.
    for (int chan : {3, 11, 6, 14, 2, 10})
        ai[chan]->range = eVRange::Bip30Volts;
    ai[3]->enabled = true;
    ai[14]->enabled = true;
    ai[1]->enabled = ai[9]->enabled = true;
    ai[1]->range = eVRange::Bip30Volts;
    ai[9]->range = eVRange::Bip5Volts;

    USB2440QRTConfig c(USB2440QRT);
    USB2440QRTEncoder(c).Decode(USB2440QRTEncoder(source).Image());
    const auto& back = c.AIList();
    // Channels 11 and 6 were not scanned and come back at 30 V beside their scanned partners 3 and
    // 14; channels 1 and 9 keep their own ranges; pair 2/10, neither scanned, comes back at 10 V.
    for (int chan : {3, 11, 6, 14, 1})
        EXPECT_EQ(back[chan]->range, eVRange::Bip30Volts) << chan;
    EXPECT_EQ(back[9]->range, eVRange::Bip5Volts);
    EXPECT_EQ(back[2]->range, eVRange::Bip10Volts);
    EXPECT_EQ(back[10]->range, eVRange::Bip10Volts);
    // Re-encoding matches the source image, so the ranges lost on the unscanned pair leave no
    // trace in the words.
    EXPECT_EQ(EncodeWords(c), EncodeWords(source));
}

TEST(USB2440QRTEncoderTest, RandomRecordsReachAFixedPointAfterOneRound)
{
    // Fixed seed 7: the same 300 records on every run.
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        USB2440QRTConfig source(USB2440QRT);
        RandomizeRecord(source, rng);
        USB2440QRTConfig once(USB2440QRT);
        const Words first = EncodeWords(source);
        // The first decode must consume all of the first image.
        ASSERT_EQ(USB2440QRTEncoder(once).Decode(MakeImage(first)), 2 * first.size() + 2);
        const Words second = EncodeWords(once);
        USB2440QRTConfig twice(USB2440QRT);
        USB2440QRTEncoder(twice).Decode(MakeImage(second));
        // The first round may normalise what an image cannot carry; the second image must then
        // survive a further round unchanged.
        ASSERT_TRUE(SameImage(EncodeWords(twice), second));
        // Texts come back whole up to the entry limit.
        EXPECT_EQ(once.Description(), source.Description());
        // Notes are split over entries and come back whole; the name is one entry, so it is
        // compared with its cut form.
        EXPECT_EQ(once.Name(), std::string(vtx::qrt7700::ImageText::Cut(source.Name())));
    }
}

TEST(USB2440QRTEncoderTest, RecordEncodeAndDecodeUseTheCodec)
{
    USB2440QRTConfig source(QRT_7725);
    MakeMultiChannelRecord(source);
    // Encode builds a new image, and Image() returns that latest one.
    const Config::ImagePtr image = source.Encode();
    ASSERT_TRUE(image);
    EXPECT_EQ(source.Image(), image);
    EXPECT_TRUE(SameImage(WordsOf(image), MultiChannelImage()));
    EXPECT_NE(source.Encode(), image); // every call builds a new image

    USB2440QRTConfig decoded(USB2440QRT);
    // Marked dirty first, so the check below shows that a successful Decode clears the flag.
    decoded.SetDirty(true);
    EXPECT_TRUE(decoded.Decode(image));
    EXPECT_FALSE(decoded.IsDirty());
    EXPECT_EQ(decoded.Name(), "Hello");
    EXPECT_TRUE(SameImage(WordsOf(decoded.Encode()), MultiChannelImage()));
}
