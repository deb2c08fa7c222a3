/*
 * Turns a DatDescription into the 16-bit header words of a data file, with RawWordWriter laying
 * out each tagged entry. Check walks the description first and returns the first field that cannot
 * be encoded, so Words can rely on text lengths, byte-sized codes and even padding being in range.
 * Words emits entries in a fixed order: identity, the scan list with its count patched in
 * afterwards, ranges, trigger, pacing, scan counts, options, counters, texts and codes, then the
 * optional logger-only entries, padding and terminator. The helpers in the anonymous namespace
 * each pack one field of that layout.
 */
#include "mkdat/HeaderBuilder.h"

#include "mkdat/RawWordWriter.h"

#include <cmath>

namespace mkdat {

namespace {

constexpr int MultiChannelAnalog = 3;
// Base clock for pacer counts: a rate r becomes round(PacerClock / r - 1).
constexpr double PacerClock = 50000000.0;

uint16_t Bit(bool set, int bit)
{
    return set ? static_cast<uint16_t>(1u << bit) : 0;
}

// Rounds 50000000 / rate - 1 to the nearest whole count, so a rate of 1000 gives 49999. Rates at
// or above the clock, and NaN, fail the count > 0 test and give 0. Counts past 32 bits saturate at
// 0xFFFFFFFF.
uint32_t PacerCount(double rate)
{
    const double count = std::floor(PacerClock / rate - 1.0 + 0.5);
    if (!(count > 0.0))
        return 0;
    return count >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(count);
}

// Source code placed from bit 4 of the trigger entry: trigger type 2 gives 1 and type 5 gives 4.
// The multi-channel analog type gives 3 when mctAnd is set and 2 otherwise. Any other type gives
// 0.
uint16_t TriggerSource(const DatDescription& d)
{
    switch (d.trigType) {
    case 2: return 1;
    case MultiChannelAnalog: return d.mctAnd ? 3 : 2;
    case 5: return 4;
    default: return 0;
    }
}

uint16_t CounterConfig(const CounterChannel& c)
{
    const int word = c.mode | (c.option & ~7) | c.moduloMode | (c.zOption & ~7) | (c.ticks & ~2);
    return static_cast<uint16_t>(word);
}

// Packs three per-input bytes: B in bits 0-7, A in bits 8-15 and Z in bits 24-31, with bits 16-23
// left zero. Each byte holds the 4-bit debounce time, bit 4 when debounce applies to that input,
// bit 5 for its falling edge, bit 6 for debounceBeforeStable and bit 7 when the input is in use. A
// is always in use, B only in modes 33, 5 and 4, and Z when zOption is non-zero or in mode 4. A
// disabled counter gives 0.
uint32_t CounterDebounce(const CounterChannel& c)
{
    if (!c.enabled)
        return 0;
    const bool twoInputs = c.mode == 33 || c.mode == 5 || c.mode == 4;
    const bool usesZ = c.zOption != 0 || c.mode == 4;
    // Only the low nibble of debounceTime is kept, which is why Check limits it to 15.
    const uint32_t time = static_cast<uint32_t>(c.debounceTime) & 0xF;
    const uint32_t b = time | (c.debounce && twoInputs) << 4 | uint32_t(c.bFalling) << 5
                       | uint32_t(c.debounceBeforeStable) << 6 | uint32_t(twoInputs) << 7;
    const uint32_t a = time | uint32_t(c.debounce) << 4 | uint32_t(c.aFalling) << 5
                       | uint32_t(c.debounceBeforeStable) << 6 | 1u << 7;
    const uint32_t z = time | (c.debounce && usesZ) << 4 | uint32_t(c.zFalling) << 5
                       | uint32_t(c.debounceBeforeStable) << 6 | uint32_t(usesZ) << 7;
    return b | a << 8 | z << 24;
}

// Returns an empty text when value lies in 0..max, otherwise the message Check reports.
std::string Fits(const std::string& what, int value, int max)
{
    if (value < 0 || value > max)
        return what + " does not fit the file (0 to " + std::to_string(max) + ")";
    return {};
}

} // namespace

HeaderBuilder::HeaderBuilder(const DatDescription& description)
    : m_desc(description)
{
}

// Every rule is evaluated and collected in the order below, but only the first non-empty message
// is returned, so several problems surface one run at a time.
std::string HeaderBuilder::Check() const
{
    const DatDescription& d = m_desc;
    const auto textFits = [](const std::string& what, const std::string& text) -> std::string {
        if (text.size() > RawWordWriter::MaxText)
            return what + " is longer than " + std::to_string(RawWordWriter::MaxText) + " bytes";
        return {};
    };
    std::vector<std::string> problems;
    problems.push_back(textFits("the GUID", d.guid));
    problems.push_back(textFits("the settings name", d.name));
    problems.push_back(textFits("the port label", d.digital.label));
    problems.push_back(Fits("the port format", d.digital.format, 255));
    problems.push_back(Fits("the time-stamp type", d.timeStamp, 255));
    for (const AnalogChannel& a : d.analog) {
        problems.push_back(textFits("analog label " + a.label, a.label));
        problems.push_back(Fits("analog range", a.range, 15));
        problems.push_back(Fits("analog units", a.units, 255));
    }
    for (const CounterChannel& c : d.counters) {
        problems.push_back(textFits("counter label " + c.label, c.label));
        problems.push_back(Fits("counter format", c.format, 255));
        problems.push_back(Fits("counter debounce time", c.debounceTime, 15));
        // Each counter code must fit a 16-bit word because CounterConfig narrows their combination
        // to uint16_t.
        for (int field : {c.mode, c.option, c.zOption, c.ticks, c.moduloMode})
            problems.push_back(Fits("counter configuration code", field, 0xFFFF));
    }
    // Words copies at most 12 serial bytes into six words, so longer text could not be
    // represented.
    if (d.serialNo && d.serialNo->size() > 12)
        problems.push_back("the serial number is longer than 12 bytes");
    // Padding is given in bytes but written as whole words, since Words passes headerPadBytes / 2
    // to Padding.
    if (d.headerPadBytes % 2 != 0)
        problems.push_back("header padding must be a whole number of words");
    // The negated comparisons also reject NaN rates.
    if (!(d.prePacerRate > 0.0) || !(d.postPacerRate > 0.0))
        problems.push_back("scan rates must be positive");
    for (const std::string& problem : problems)
        if (!problem.empty())
            return problem;
    return {};
}

// Assumes analog holds at least 16 channels and counters at least 4, since both are indexed
// directly.
std::vector<uint16_t> HeaderBuilder::Words() const
{
    const DatDescription& d = m_desc;
    const bool mctTrigger = d.trigType == MultiChannelAnalog;
    RawWordWriter w;

    // The optional lead word shifts every later index, which is why positions below are taken from
    // Size() instead of being fixed.
    if (d.leadWord)
        w.Word(0x0001);
    w.Entry(0xF6, {d.deviceType});
    w.Entry(0xF8, {d.compatibility});
    w.Text(0xB3, d.guid);

    // Index of the data word of the count entry written next (its header sits at Size()). The zero
    // placeholder is overwritten once the scan list is known.
    const std::size_t countAt = w.Size() + 1;
    w.Entry(0x00, {0});
    uint16_t entries = 0;
    std::size_t lastEntry = 0;
    // Records the index of the low data word of each scan-list entry so the last one can be
    // flagged after the loops.
    const auto scanEntry = [&](uint32_t channelWord) {
        lastEntry = w.Size() + 1;
        w.Entry32(0x01, channelWord);
        ++entries;
    };
    uint16_t rangeBits = 0;
    for (int chan = 0; chan < 16; ++chan) {
        const AnalogChannel& a = d.analog[chan];
        if (!a.enabled && !a.mct)
            continue;
        // Channel word: channel number from bit 4, bit 13 when the channel feeds a multi-channel
        // analog trigger, bit 14 when enabled, bit 22 for differential and the range from bit 24.
        // A channel that is only an MCT source is listed with bit 14 clear.
        scanEntry(uint32_t(chan) << 4 | uint32_t(a.mct && mctTrigger) << 13 | uint32_t(a.enabled) << 14
                  | uint32_t(a.differential) << 22 | uint32_t(a.range) << 24);
        // Clears then sets one bit of the range mask, so a later channel writing the same bit
        // wins. Bits at 16 or above are dropped.
        const auto setRangeBit = [&](int bit) {
            if (bit < 16)
                rangeBits = static_cast<uint16_t>((rangeBits & ~(1u << bit)) | Bit(a.range != 0, bit));
        };
        setRangeBit(chan);
        // A differential channel also marks chan + 8. Channel 2 with a non-zero range sets bits 2
        // and 10, and channel 10, if listed, later rewrites bit 10 with its own range.
        if (a.differential)
            setRangeBit(chan + 8);
    }
    for (int chan = 0; chan < 4; ++chan) {
        const CounterChannel& c = d.counters[chan];
        if (!c.enabled)
            continue;
        // Counter entries carry bit 0 and channel code 2 * chan. A two-word counter adds a second
        // entry with code 2 * chan + 1, so counter 1 gives codes 2 and 3.
        scanEntry(1u | uint32_t(2 * chan) << 4 | 1u << 14);
        if (c.twoWords)
            scanEntry(1u | uint32_t(2 * chan + 1) << 4 | 1u << 14);
    }
    // The digital port comes last in the list, with channel code 8.
    if (d.digital.enabled)
        scanEntry(1u | 8u << 4 | 1u << 14);
    // Bit 2 of the last entry's low word marks the end of the scan list. With no entries nothing
    // is flagged.
    if (entries > 0)
        w.At(lastEntry) |= 1u << 2;
    // An explicit scanListCount overrides the counted entries, so the stored count can differ from
    // the list written.
    w.At(countAt) = d.scanListCount.value_or(entries);
    w.Entry(0x06, {rangeBits});

    // One 0x0B entry (threshold, hysteresis, type) per MCT channel in channel order, written only
    // when the trigger is multi-channel analog.
    if (mctTrigger)
        for (const AnalogChannel& a : d.analog)
            if (a.mct)
                w.Entry(0x0B, {a.mctThresh, a.mctHyst, a.mctType});

    // Trigger word: bit 0 when any trigger type is set, bit 1 for level-sensitive, bit 2 for
    // falling edge, the source from bit 4 and bit 9 for low voltage.
    w.Entry(0x09, {static_cast<uint16_t>(Bit(d.trigType != 0, 0) | Bit(d.trigLevelSensitive, 1)
                                         | Bit(d.trigFalling, 2) | TriggerSource(d) << 4
                                         | Bit(d.trigLowV, 9))});
    // Type 2 adds its two levels with B before A. Type 5 adds the pattern mask, then the on mask.
    if (d.trigType == 2)
        w.Entry(0x0A, {d.trigB, d.trigA});
    else if (d.trigType == 5)
        w.Entry(0x0C, {d.trigPatternMask, d.trigOnMask});

    // External pacing writes a clock word with bit 1 and the rising-edge flag at bit 8, plus the
    // divisor less one (0 stays 0). Internal pacing instead writes the source-pacer bit and the
    // pre, then post, pacer counts.
    if (d.externalPacing) {
        w.Entry(0x07, {static_cast<uint16_t>(1u << 1 | uint32_t(d.risingEdgeExtClock) << 8)});
        w.Entry(0x08, {static_cast<uint16_t>(d.extPacerDivisor == 0 ? 0 : d.extPacerDivisor - 1)});
    } else {
        w.Entry(0x07, {Bit(d.sourcePacer, 3)});
        w.Entry32(0x03, PacerCount(d.prePacerRate));
        w.Entry32(0x02, PacerCount(d.postPacerRate));
    }
    // The pre-scan count, tag 0x05, is written before the post-scan count, tag 0x04.
    w.Entry32(0x05, d.preScanCount);
    w.Entry32(0x04, d.postScanCount);

    w.Entry(0x30, {static_cast<uint16_t>(Bit(d.startOnPower, 0) | Bit(d.autoRestart, 1) | Bit(d.autoOverwrite, 2)
                                         | Bit(d.useRelay, 3) | Bit(d.hourlyFolders, 4))});
    // Event masks are written as zero unless pattern events are on, whatever the description
    // holds.
    w.Entry(0x0E, {static_cast<uint16_t>(Bit(d.onPattern, 1) | Bit(d.onDigChange, 3) | Bit(d.onTrigger, 4)
                                         | Bit(d.onButtonPress, 5)),
                   d.onPattern ? d.eventPatternMask : uint16_t(0), d.onPattern ? d.eventOnMask : uint16_t(0)});

    // Per counter the four entries are interleaved as modulo, configuration, free-run, debounce,
    // and all four counters are written whether enabled or not.
    for (int i = 0; i < 4; ++i) {
        const CounterChannel& c = d.counters[i];
        w.Entry32(static_cast<uint8_t>(0x10 + i), c.moduloN);
        w.Entry(static_cast<uint8_t>(0x14 + i), {CounterConfig(c)});
        w.Entry(static_cast<uint8_t>(0x1C + i), {c.freeRun ? uint16_t(1) : uint16_t(0)});
        w.Entry32(static_cast<uint8_t>(0x18 + i), CounterDebounce(c));
    }

    w.Text(0x01, d.name);
    // Notes longer than MaxText are split into consecutive 0x02 text entries of up to MaxText
    // bytes each. Empty notes produce no entry.
    for (std::size_t at = 0; at < d.notes.size(); at += RawWordWriter::MaxText)
        w.Text(0x02, std::string_view(d.notes).substr(at, RawWordWriter::MaxText));
    // Labels, units and formats are written for every channel, enabled or not. Their keys start at
    // 0x03, 0x53, 0x73 and 0x93 for channel 0.
    for (int i = 0; i < 16; ++i)
        w.Text(static_cast<uint8_t>(0x03 + i), d.analog[i].label);
    for (int i = 0; i < 4; ++i)
        w.Text(static_cast<uint8_t>(0x53 + i), d.counters[i].label);
    w.Text(0x63, d.digital.label);
    for (int i = 0; i < 16; ++i)
        w.Code(static_cast<uint8_t>(0x73 + i), static_cast<uint8_t>(d.analog[i].units));
    for (int i = 0; i < 4; ++i)
        w.Code(static_cast<uint8_t>(0x93 + i), static_cast<uint8_t>(d.counters[i].format));
    w.Code(0xA3, static_cast<uint8_t>(d.digital.format));
    w.Code(0xB2, static_cast<uint8_t>(d.timeStamp));

    if (d.productId)
        w.Entry(0xFB, {*d.productId});
    // 0xFC06 is the raw header of a six-word entry. The serial bytes, zero-padded to 12, go two
    // per word with the first byte low.
    if (d.serialNo) {
        uint8_t bytes[12] = {};
        for (std::size_t i = 0; i < d.serialNo->size() && i < 12; ++i)
            bytes[i] = static_cast<uint8_t>((*d.serialNo)[i]);
        w.Word(0xFC06);
        for (int i = 0; i < 12; i += 2)
            w.Word(static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    if (d.triggerOffsetMs)
        w.Entry32(0x31, *d.triggerOffsetMs);
    // One slope and one offset per pair: all slopes in one 0x20 entry and all offsets in one 0x21
    // entry.
    if (d.cal30V) {
        std::vector<float> slopes, offsets;
        for (const CalPair& pair : *d.cal30V) {
            slopes.push_back(pair.slope);
            offsets.push_back(pair.offset);
        }
        w.Floats(0x20, slopes);
        w.Floats(0x21, offsets);
    }
    // The 10 V, 5 V and 1 V calibrations each take a slope/offset tag pair (0x22/0x23, 0x24/0x25,
    // 0x26/0x27), and absent ones are skipped.
    const std::optional<CalPair>* const shared[] = {&d.cal10V, &d.cal5V, &d.cal1V};
    for (int i = 0; i < 3; ++i) {
        if (!*shared[i])
            continue;
        w.Floats(static_cast<uint8_t>(0x22 + 2 * i), {(*shared[i])->slope});
        w.Floats(static_cast<uint8_t>(0x23 + 2 * i), {(*shared[i])->offset});
    }

    // Extra words and padding come after every entry, just before the terminator. The padding
    // fills exactly headerPadBytes / 2 words with 0x40 entries.
    for (uint16_t word : d.extraWords)
        w.Word(word);
    w.Padding(0x40, d.headerPadBytes / 2);
    if (!d.omitTerminator)
        w.Word(d.terminator);
    return w.Words();
}

} // namespace mkdat
