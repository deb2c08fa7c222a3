/*
 * Turns a USB2440QRT settings record into the logger's settings image, a list of 16-bit words, and
 * reads such an image back into the same record. Encode writes a lead word and then entries, each
 * a header word whose high byte is the tag and whose low byte is the count of data words after it.
 * Encode rebuilds m_words from the record one section at a time, in a fixed order, and Image
 * copies those words out. Decode walks the entries and hands each one, by its header, to an Update
 * method that writes into the record. It returns the byte offset where decoding stopped. The scan
 * list and the multi-channel trigger entries share state: the channels flagged in the scan list
 * are paired, in order, with the trigger entries that follow it.
 */
#include "logger/USB2440QRTEncoder.h"

#include "logger/ImageText.h"
#include "logger/USB2440QRTConfig.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace vtx::qrt7700 {

namespace {

// Tags and whole header words of the image.
constexpr uint16_t kLeadWord = 0x0001;
// Same value as kLeadWord; Decode skips a leading 0x0001, so the lead word is not read as a
// scan-count header with the next word as its count.
constexpr uint16_t kScanCount = 0x0001;
constexpr uint16_t kScanEntry = 0x0102;
constexpr uint16_t kRangeBits = 0x0601;
constexpr uint16_t kPacerControl = 0x0701;
constexpr uint16_t kExtDivisor = 0x0801;
constexpr uint16_t kTrigControl = 0x0901;
constexpr uint16_t kTrigLevels = 0x0A02;
constexpr uint16_t kMctEntry = 0x0B03;
constexpr uint16_t kTrigPattern = 0x0C02;
constexpr uint16_t kEvents = 0x0E03;
constexpr uint16_t kPostPacer = 0x0202;
constexpr uint16_t kPrePacer = 0x0302;
constexpr uint16_t kPostScans = 0x0402;
constexpr uint16_t kPreScans = 0x0502;
constexpr uint16_t kCounterModulo = 0x1002;   // + counter << 8
constexpr uint16_t kCounterConfig = 0x1401;   // + counter << 8
constexpr uint16_t kCounterDebounce = 0x1802; // + counter << 8
constexpr uint16_t kCounterFreeRun = 0x1C01;  // + counter << 8
// Low byte 0x20: 32 data words, one 32-bit float (low word first) for each of the 16 analog
// channels.
constexpr uint16_t kCalSlopes30V = 0x2020;
constexpr uint16_t kCalOffsets30V = 0x2120;
constexpr uint16_t kLogControl = 0x3001;
constexpr uint16_t kTriggerOffset = 0x3102;
constexpr uint16_t kDeviceType = 0xF601;
constexpr uint16_t kCompatibility = 0xF801;
constexpr uint16_t kProductId = 0xFB01;
// Six data words, two characters in each.
constexpr uint16_t kSerialNo = 0xFC06;
constexpr uint8_t kScanExtraTag = 0xFD;
constexpr uint8_t kEndTag = 0xFF;
constexpr uint16_t kCodeHeader = 0xFA01;

// Keys of text entries and codes of code entries (high byte of the key word).
constexpr uint8_t kNameKey = 0x01;
constexpr uint8_t kNotesKey = 0x02;
constexpr uint8_t kAnalogLabelKey = 0x03;
constexpr uint8_t kCounterLabelKey = 0x53;
constexpr uint8_t kDigitalLabelKey = 0x63;
constexpr uint8_t kAnalogUnitsCode = 0x73;
constexpr uint8_t kCounterFormatCode = 0x93;
constexpr uint8_t kDigitalFormatCode = 0xA3;
constexpr uint8_t kTimeStampCode = 0xB2;
constexpr uint8_t kGuidKey = 0xB3;

constexpr int kAnalogChannels = 16;
constexpr std::size_t kPairDistance = 8;  // channel i and i + 8 share a ±30 V input
constexpr uint32_t kDigitalChannelCode = 8;

constexpr double kPacerClock = USB2440QRTEncoder::PacerClock;

uint8_t High(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t Low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
uint16_t LowWord(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
uint16_t HighWord(uint32_t value) { return static_cast<uint16_t>(value >> 16); }
// Low word first: Value32(0x4030, 0x0200) is 0x02004030.
uint32_t Value32(uint16_t low, uint16_t high) { return static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16); }
bool Bit(uint32_t value, int bit) { return ((value >> bit) & 1u) != 0; }
template <typename E> uint32_t Code(E e) { return static_cast<uint32_t>(e); }

// Rates that give no count in 32 bits (zero, negative, NaN, or slower than
// one scan in 2^32 clock periods) take the slowest count; rates above the
// clock take 0.
uint32_t PacerCount(double rate)
{
    if (!(rate > 0.0))
        return std::numeric_limits<uint32_t>::max();
    // Rounds to the nearest count of clock periods, less one. A rate of kPacerClock / 100 gives
    // 99.5 and so count 99, which PacerRate turns back into kPacerClock / 100.
    const double count = kPacerClock / rate - 1.0 + 0.5;
    if (!(count < 4294967296.0))
        return std::numeric_limits<uint32_t>::max();
    if (count < 0.0)
        return 0;
    return static_cast<uint32_t>(count);
}

double PacerRate(uint32_t count)
{
    // The inverse of PacerCount: count n means n + 1 clock periods per scan.
    return kPacerClock / (static_cast<double>(count) + 1.0);
}

float Float32(uint16_t low, uint16_t high)
{
    // Reinterprets the 32 bits as a float, low word first, with no numeric conversion.
    return std::bit_cast<float>(Value32(low, high));
}

// 2 * words + 2, kept within 32 bits for absurdly long images.
uint32_t ByteOffsetAfter(std::size_t word)
{
    const uint64_t bytes = 2 * static_cast<uint64_t>(word) + 2;
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
}

bool IsScanEntry(std::span<const uint16_t> image, std::size_t p)
{
    // A scan-list entry needs its header and both data words inside the image; the size test is a
    // subtraction after p < size, so it cannot underflow.
    return p < image.size() && image.size() - p >= 3 && image[p] == kScanEntry;
}

// Loggers may follow a scan-list entry with an entry of tag FD; it is passed
// over as if it were not there. One that runs past the image is left for the
// main loop, which ends decoding at it.
std::size_t SkipScanExtra(std::span<const uint16_t> image, std::size_t p)
{
    // Example: an FD03 header at p with at least three words after it returns p + 4; a header
    // whose count reaches past the end returns p unchanged.
    if (p < image.size() && High(image[p]) == kScanExtraTag && Low(image[p]) < image.size() - p)
        return p + 1 + Low(image[p]);
    return p;
}

// Bits 4 to 12 of a scan-list word: the channel for analog entries, 2 × counter (+1 for a high
// word) for counters, and 8 for digital.
uint32_t ChannelCode(uint32_t channelWord) { return (channelWord >> 4) & 0x1FF; }

} // namespace

// Holds a reference to the record, so the record must outlive the encoder; every Setup and Update
// method reads or writes it directly.
USB2440QRTEncoder::USB2440QRTEncoder(USB2440QRTConfig& config)
    : m_config(config)
{
}

std::string USB2440QRTEncoder::SerialNo() const
{
    // The stored characters end at the first NUL; when there is none, the whole array is used.
    const auto end = std::find(m_serialNo.begin(), m_serialNo.end(), '\0');
    return std::string(m_serialNo.begin(), end);
}

// ---- Encoding --------------------------------------------------------------

void USB2440QRTEncoder::Encode()
{
    // Clearing first makes each call rebuild the image from the record as it is now. The section
    // order below is the order in which the entries appear in the image.
    m_words.clear();
    m_words.reserve(512);
    SetupStartup();
    SetupScanList();
    SetupMCTList();
    SetupTrigger();
    SetupDAQScan();
    SetupLogControl();
    SetupEvents();
    SetupCounters();
    SetupStringTable();
    SetupFormatTable();
}

std::shared_ptr<Config::_Image_> USB2440QRTEncoder::Image()
{
    // Encodes only when no words are held. After the record changes, Encode must be called first
    // or the earlier image comes back; SaveImage in the device config does this.
    if (m_words.empty())
        Encode();
    // The image gets its own copy of the words, so a later Encode does not change an image already
    // handed out.
    std::shared_ptr<uint16_t[]> words(new uint16_t[m_words.size()]);
    std::copy(m_words.begin(), m_words.end(), words.get());
    auto image = std::make_shared<Config::_Image_>();
    image->wordCount = static_cast<uint32_t>(m_words.size());
    image->buffer = std::move(words);
    return image;
}

void USB2440QRTEncoder::Add(std::initializer_list<uint16_t> entry)
{
    m_words.insert(m_words.end(), entry);
}

void USB2440QRTEncoder::SetupStartup()
{
    // Startup section: the lead word, the device type, the compatibility word, then the record's
    // GUID as a text entry.
    Add({kLeadWord});
    Add({kDeviceType, LowWord(Code(m_config.DeviceType()))});
    Add({kCompatibility, m_config.CheckCompatibility()});
    BuildStringComment(kGuidKey, m_config.GUID());
}

void USB2440QRTEncoder::SetupScanList()
{
    // Trigger-channel bits are written only for a multi-channel analog trigger, to match
    // SetupMCTList, which writes trigger entries only in that case.
    const bool multiChannel = m_config.DAQTrig()->trigType == eTrigType::MultiChannelAnalog;
    // Index of the count data word. It is written as 0 and filled in once the entries have been
    // counted.
    const std::size_t countWord = m_words.size() + 1;
    Add({kScanCount, 0});
    std::size_t written = 0;
    auto addEntry = [this, &written](uint32_t channelWord) {
        Add({kScanEntry, LowWord(channelWord), HighWord(channelWord)});
        ++written;
    };

    uint16_t rangeBits = 0;
    auto assignRangeBit = [&rangeBits](int32_t bit, bool value) {
        // A differential channel 8 to 15 would need a bit above the word; it gets none.
        if (bit < 0 || bit >= 16)
            return;
        const auto mask = static_cast<uint16_t>(1u << bit);
        rangeBits = static_cast<uint16_t>(value ? rangeBits | mask : rangeBits & ~mask);
    };

    for (const auto& ai : m_config.AIList()) {
        // A channel goes into the list when it is scanned or when it is used only as a trigger
        // channel; a trigger-only channel has bit 14 clear.
        if (!ai->enabled && !ai->mct)
            continue;
        const bool differential = ai->mode == eAIMode::Differential;
        // Example: channel 3, enabled, single-ended, range code 2 gives (3 << 4) | (1 << 14) | (2
        // << 24) = 0x02004030, written as low word 0x4030 and then high word 0x0200.
        uint32_t word = (static_cast<uint32_t>(ai->chan) & 0x1FF) << 4;
        if (ai->mct && multiChannel)
            word |= 1u << 13;
        if (ai->enabled)
            word |= 1u << 14;
        if (differential)
            word |= 1u << 22;
        word |= (Code(ai->range) & 0xF) << 24;
        addEntry(word);

        // A channel's bit is set when it is not on ±30 V and cleared when it is. A differential
        // channel also sets bit chan + 8, so differential channel 2 on ±30 V clears bits 2 and 10.
        const bool notThirtyVolts = ai->range != eVRange::Bip30Volts;
        assignRangeBit(ai->chan, notThirtyVolts);
        if (differential)
            assignRangeBit(ai->chan + 8, notThirtyVolts);
    }
    for (const auto& ci : m_config.CIList()) {
        if (!ci->enabled)
            continue;
        // Counter entries have bit 0 set, which tells the decoder they are not analog. Counter 2
        // gives code 4 and a low word of 0x4041; a 32-bit counter adds a second entry with code 5
        // for its high word.
        const uint32_t code = (2 * static_cast<uint32_t>(ci->chan)) & 0x1FF;
        addEntry(1u | (code << 4) | (1u << 14));
        if (ci->valueLen > 1)
            addEntry(1u | (((code + 1) & 0x1FF) << 4) | (1u << 14));
    }
    for (const auto& di : m_config.DIList()) {
        // Every enabled digital record adds an entry with code 8; the decoder gives each such
        // entry to the first digital record.
        if (di->enabled)
            addEntry(1u | (kDigitalChannelCode << 4) | (1u << 14));
    }

    // The last entry's low word sits two words from the end, just before its high word. Bit 2 lies
    // outside the type bits 0–1 and the channel bits 4–12, so decoding ignores it.
    if (written > 0)
        m_words[m_words.size() - 2] |= 1u << 2; // marks the last scan-list entry (its low word)
    // The count can only be written once all three lists have been walked; only its low 16 bits
    // are kept.
    m_words[countWord] = static_cast<uint16_t>(written);
    Add({kRangeBits, rangeBits});
}

void USB2440QRTEncoder::SetupMCTList()
{
    // Trigger entries are decoded in order against channels flagged with bit 13 in the scan list.
    // That bit is set only for multi-channel triggers, so these entries are written only then.
    if (m_config.DAQTrig()->trigType != eTrigType::MultiChannelAnalog)
        return;
    for (const auto& mct : m_config.MCTList()) {
        if (mct->enabled)
            Add({kMctEntry, mct->thresh, mct->hyst, mct->type});
    }
}

void USB2440QRTEncoder::SetupTrigger()
{
    const auto trig = m_config.DAQTrig();
    uint16_t source = 0;
    // Source code in bits 4 and up: single analog 1, multi-channel 2 (OR) or 3 (AND), digital
    // pattern 4, and 0 for every other type.
    switch (trig->trigType) {
    case eTrigType::SingleAnalog: source = 1; break;
    case eTrigType::MultiChannelAnalog: source = trig->mctLogic == eMCTLogic::AND ? 3 : 2; break;
    case eTrigType::DigitalPattern: source = 4; break;
    default: source = 0; break;
    }
    uint16_t word = static_cast<uint16_t>(source << 4);
    // Bit 0 marks a triggered acquisition. UpdateTriggerControl reads a clear bit 0 as Immediate
    // whatever the source, and reads source 0 with bit 0 set as Digital.
    if (trig->trigType != eTrigType::Immediate)
        word |= 1u << 0;
    if (trig->satChan.level)
        word |= 1u << 1;
    if (trig->trigEdge == eTrigEdge::Falling)
        word |= 1u << 2;
    if (trig->satChan.lowV)
        word |= 1u << 9;
    Add({kTrigControl, word});

    // Levels go B then A; the decoder reads them back in the same order.
    if (trig->trigType == eTrigType::SingleAnalog)
        Add({kTrigLevels, trig->satChan.trigB, trig->satChan.trigA});
    else if (trig->trigType == eTrigType::DigitalPattern)
        Add({kTrigPattern, trig->digPattern.patternMask, trig->digPattern.onMask});
}

void USB2440QRTEncoder::SetupDAQScan()
{
    const auto scan = m_config.DAQScan();
    const bool external = scan->pacerUnits == eDAQPacing::External;
    uint16_t control = 0;
    // External pacing sets bit 1 (UpdatePacerControl takes bit 1 or 2 as external), plus bit 8 for
    // a rising edge; an internal source pacer sets bit 3.
    if (external) {
        control |= 1u << 1;
        if (scan->pacerEdge == eDAQEdge::Rising)
            control |= 1u << 8;
    } else if (scan->sourcePacer) {
        control |= 1u << 3;
    }
    Add({kPacerControl, control});

    if (external) {
        // The divisor is stored less one and UpdatePacerRate adds the one back, so divisor 4 is
        // written as 3. A divisor of 0 is written as 0 and reads back as 1.
        const uint16_t divisor = scan->extPacerDivisor == 0 ? 0 : static_cast<uint16_t>(scan->extPacerDivisor - 1);
        Add({kExtDivisor, divisor});
    } else {
        // Internal pacing stores both rates as clock counts, 32 bits each, low word first;
        // external pacing stores neither rate.
        const uint32_t pre = PacerCount(scan->prePacerRate);
        const uint32_t post = PacerCount(scan->postPacerRate);
        Add({kPrePacer, LowWord(pre), HighWord(pre)});
        Add({kPostPacer, LowWord(post), HighWord(post)});
    }

    const bool triggered = m_config.DAQTrig()->trigType != eTrigType::Immediate;
    // An untriggered acquisition has no pre-trigger part, so its pre-scan count is written as 0.
    const auto preScans = triggered ? static_cast<uint32_t>(scan->preScanCount) : 0u;
    const auto postScans = static_cast<uint32_t>(scan->postScanCount);
    Add({kPreScans, LowWord(preScans), HighWord(preScans)});
    Add({kPostScans, LowWord(postScans), HighWord(postScans)});
}

void USB2440QRTEncoder::SetupLogControl()
{
    uint16_t word = 0;
    // Bits 0 to 4, in the order UpdateLogControl reads them.
    if (m_config.StartOnPowerUp())
        word |= 1u << 0;
    if (m_config.AutoRestart())
        word |= 1u << 1;
    if (m_config.AutoOverwrite())
        word |= 1u << 2;
    if (m_config.UseRelay())
        word |= 1u << 3;
    if (m_config.HourlyFolders())
        word |= 1u << 4;
    Add({kLogControl, word});
}

void USB2440QRTEncoder::SetupEvents()
{
    const auto events = m_config.EventConfig();
    uint16_t word = 0;
    if (events->onPattern)
        word |= 1u << 1;
    if (events->onDigChange)
        word |= 1u << 3;
    if (events->onTrigger)
        word |= 1u << 4;
    if (events->onButtonPress)
        word |= 1u << 5;
    // The masks are written as 0 when pattern events are off; UpdateEvents then leaves the
    // record's masks as they were.
    const uint16_t patternMask = events->onPattern ? events->digPattern.patternMask : 0;
    const uint16_t onMask = events->onPattern ? events->digPattern.onMask : 0;
    Add({kEvents, word, patternMask, onMask});
}

void USB2440QRTEncoder::SetupCounters()
{
    uint16_t i = 0;
    for (const auto& ci : m_config.CIList()) {
        // The counter's position in the list, not its channel number, goes into the tag's high
        // byte: the second counter's modulo entry has header 0x1102.
        const auto shift = static_cast<uint16_t>(i << 8);

        const uint32_t config = Code(ci->mode) | (Code(ci->option) & ~7u) | Code(ci->moduloMode)
                                | (Code(ci->zOption) & ~7u) | (Code(ci->ticks) & ~2u);

        // One byte per input: debounce time, filter on, falling edge, mode,
        // input in use. A disabled counter debounces nothing.
        uint32_t debounce = 0;
        if (ci->enabled) {
            auto input = [&ci](bool used, eDebounceEdge edge) {
                uint32_t byte = Code(ci->deb_time) & 0xF;
                if (used && ci->deb_apply)
                    byte |= 1u << 4;
                if (edge == eDebounceEdge::Falling)
                    byte |= 1u << 5;
                if (ci->deb_mode == eDebounceMode::BeforeStable)
                    byte |= 1u << 6;
                if (used)
                    byte |= 1u << 7;
                return byte;
            };
            // Input B is in use only in up-down, encoder and timing modes; Z only when a Z option
            // is chosen or in timing mode; A always.
            const bool usesB = ci->mode == eCIMode::UpDownCounter || ci->mode == eCIMode::Encoder
                               || ci->mode == eCIMode::Timing;
            const bool usesZ = ci->zOption != eZMode::IgnoreZ || ci->mode == eCIMode::Timing;
            // Bytes: B in bits 0–7, A in bits 8–15, Z in bits 24–31, and byte 2 left 0.
            // UpdateCounterDebounce takes the time, filter and mode from A's byte, so A's bit 4
            // lands on bit 12 and its falling-edge bit lands on bit 13.
            debounce = input(usesB, ci->bEdge) | (input(true, ci->aEdge) << 8) | (input(usesZ, ci->zEdge) << 24);
        }

        // Four entries per counter: modulo (32 bits), configuration (low 16 bits), free-run flag
        // and debounce (32 bits).
        Add({static_cast<uint16_t>(kCounterModulo + shift), LowWord(ci->moduloN), HighWord(ci->moduloN)});
        Add({static_cast<uint16_t>(kCounterConfig + shift), LowWord(config)});
        Add({static_cast<uint16_t>(kCounterFreeRun + shift), static_cast<uint16_t>(ci->freeRun ? 1 : 0)});
        Add({static_cast<uint16_t>(kCounterDebounce + shift), LowWord(debounce), HighWord(debounce)});
        ++i;
    }
}

void USB2440QRTEncoder::BuildStringComment(uint8_t key, std::string_view text)
{
    // Text entries are built by ImageText under the given key; on decode, the key picks which
    // field ParseComment fills.
    ImageText::AppendEntry(m_words, key, text);
}

void USB2440QRTEncoder::SetupStringTable()
{
    BuildStringComment(kNameKey, m_config.Name());
    const std::string notes = m_config.Description();
    // ImageText splits the notes into chunks, each written as its own entry under the same key;
    // ParseComment appends them back together in image order.
    for (std::string_view chunk : ImageText::Chunks(notes))
        BuildStringComment(kNotesKey, chunk);
    // Label keys are the base plus the channel number: analog channel 5's label has key byte 0x08.
    for (const auto& ai : m_config.AIList())
        BuildStringComment(static_cast<uint8_t>(kAnalogLabelKey + ai->chan), ai->label);
    for (const auto& ci : m_config.CIList())
        BuildStringComment(static_cast<uint8_t>(kCounterLabelKey + ci->chan), ci->label);
    for (const auto& di : m_config.DIList())
        BuildStringComment(static_cast<uint8_t>(kDigitalLabelKey + di->chan), di->label);
}

void USB2440QRTEncoder::SetupFormatTable()
{
    // A code entry has one data word, with the code in the high byte and the value in the low
    // byte; only the low 8 bits of each are kept.
    auto addCode = [this](int code, uint32_t value) {
        Add({kCodeHeader, static_cast<uint16_t>(((code & 0xFF) << 8) | (value & 0xFF))});
    };
    int c = 0;
    // Analog and counter codes step by list position; digital entries all share one code, and the
    // time-stamp code comes last.
    for (const auto& ai : m_config.AIList())
        addCode(kAnalogUnitsCode + c++, Code(ai->units));
    c = 0;
    for (const auto& ci : m_config.CIList())
        addCode(kCounterFormatCode + c++, Code(ci->format));
    for (const auto& di : m_config.DIList())
        addCode(kDigitalFormatCode, Code(di->format));
    addCode(kTimeStampCode, Code(m_config.TimeStamp()));
}

// ---- Decoding --------------------------------------------------------------

uint32_t USB2440QRTEncoder::Decode(const std::shared_ptr<Config::_Image_>& image)
{
    Words words;
    // A null image or null buffer decodes as empty: no entries are read and the returned offset is
    // ByteOffsetAfter(0), which is 2.
    if (image && image->buffer)
        words = Words(image->buffer.get(), image->wordCount);

    std::size_t p = 0;
    if (!words.empty() && words[0] == kLeadWord)
        p = 1;
    // Trigger pairing and notes start empty for each image, so decoding into the same record twice
    // neither carries trigger entries over nor appends the notes twice.
    ResetMCTList();
    m_notes.clear();
    const uint32_t end = DecodeEntries(words, p);
    // The notes are set even when the image has none, which clears the description.
    m_config.Description(m_notes);
    return end;
}

uint32_t USB2440QRTEncoder::DecodeEntries(Words words, std::size_t p)
{
    while (p < words.size()) {
        // An entry whose data would run past the image is not decoded.
        if (Low(words[p]) > words.size() - p - 1)
            return ByteOffsetAfter(p);
        p = DecodeEntry(words, p);
        // An 0xFF tag ends the image; the offset returned is the end tag's, not the image's end.
        if (p < words.size() && High(words[p]) == kEndTag)
            return ByteOffsetAfter(p);
    }
    return ByteOffsetAfter(words.size());
}

std::size_t USB2440QRTEncoder::DecodeEntry(Words image, std::size_t p)
{
    const uint16_t header = image[p];
    // The main loop has already checked that these data words lie inside the image.
    const Words data = image.subspan(p + 1, Low(header));
    const std::size_t next = p + 1 + data.size();
    const uint8_t tag = High(header);

    // Every entry with ImageText's tag goes to ParseComment, whatever its key.
    if (tag == ImageText::Tag) {
        ParseComment(data);
        return next;
    }
    switch (header) {
    // The scan list reads the entries after its count word itself and returns the position after
    // the last of them, not the position after the count word.
    case kScanCount: return UpdateScanList(image, p);
    case kMctEntry: UpdateMCTList(data); break;
    case kTrigControl: UpdateTriggerControl(data[0]); break;
    case kTrigLevels:
        m_config.DAQTrig()->satChan.trigB = data[0];
        m_config.DAQTrig()->satChan.trigA = data[1];
        break;
    case kTrigPattern:
        m_config.DAQTrig()->digPattern.patternMask = data[0];
        m_config.DAQTrig()->digPattern.onMask = data[1];
        break;
    case kPacerControl: UpdatePacerControl(data[0]); break;
    case kExtDivisor:
    case kPrePacer:
    case kPostPacer: UpdatePacerRate(header, data); break;
    case kPreScans:
    case kPostScans: UpdateScanCount(header, data); break;
    case kLogControl: UpdateLogControl(data[0]); break;
    case kEvents: UpdateEvents(data); break;
    case kTriggerOffset: m_triggerOffset = Value32(data[0], data[1]); break;
    case kProductId:
        // The product id sets the device type directly and is kept in m_pid, where the device type
        // entry checks it.
        m_pid = data[0];
        m_config.DeviceType(static_cast<eDeviceType>(data[0]));
        break;
    case kDeviceType:
        // A product id read from the logger itself outranks the stored type.
        if (m_pid != 238 && m_pid != 239 && m_pid != 250 && m_pid != 251 && m_pid != 252)
            m_config.DeviceType(static_cast<eDeviceType>(data[0]));
        break;
    case kSerialNo:
        // Characters come two per data word, low byte first: character 3 is the high byte of word
        // 1.
        for (std::size_t i = 0; i < m_serialNo.size(); ++i)
            m_serialNo[i] = static_cast<char>(i % 2 == 0 ? Low(data[i / 2]) : High(data[i / 2]));
        break;
    case kCalSlopes30V:
    case kCalOffsets30V:
    // Tags 0x22 to 0x27 hold one float each, in two data words.
    case 0x2202: case 0x2302: case 0x2402: case 0x2502: case 0x2602: case 0x2702:
        UpdateCalFactor(header, data);
        break;
    default:
        if (tag >= 0x10 && tag < 0x20) {
            // The counter index is the tag's two low bits, and masking them out gives the group:
            // header 0x1102 is group 0x1002, the modulo of counter 1.
            const std::size_t counter = tag & 0x03;
            const uint16_t group = header & 0xFCFF;
            if (group == kCounterModulo)
                UpdateCounterModulo(counter, data);
            else if (group == kCounterConfig)
                UpdateCounterConfig(counter, data[0]);
            else if (group == kCounterFreeRun)
                UpdateCounterQuadOption(counter, data[0]);
            else if (group == kCounterDebounce)
                UpdateCounterDebounce(counter, data);
        }
        break;
    }
    return next;
}

std::size_t USB2440QRTEncoder::UpdateScanList(Words image, std::size_t p)
{
    const uint16_t count = image[p + 1];
    // Trigger entries pair with the channels of the list they follow, so a
    // second list starts the pairing afresh.
    m_mctChannels.clear();
    m_mctAssigned = 0;
    auto& scanList = m_config.ScanList();
    scanList.clear();
    // Every channel starts disabled, so a channel missing from the list ends up off.
    for (const auto& ai : m_config.AIList()) {
        ai->enabled = false;
        ai->mct = false;
    }
    for (const auto& ci : m_config.CIList())
        ci->enabled = false;
    for (const auto& di : m_config.DIList())
        di->enabled = false;

    auto& aiList = m_config.AIList();
    auto& ciList = m_config.CIList();
    auto& diList = m_config.DIList();

    // Marks the analog channels whose entry is in the image, for ThirtyVoltPairs.
    std::vector<bool> carried(aiList.size(), false);
    p += 2;
    // A count larger than the entries present ends the list at the first
    // word that is not a scan-list entry; decoding goes on from there.
    for (uint32_t i = 0; i < count && IsScanEntry(image, p); ++i) {
        const uint32_t word = Value32(image[p + 1], image[p + 2]);
        const uint32_t code = ChannelCode(word);
        // p moves past the three words and any following FD entry before the word is used, so a
        // skipped entry below still advances.
        p = SkipScanExtra(image, p + 3);

        // Bits 0–1 clear mark an analog entry, as SetupScanList writes them.
        if ((word & 0x3) == 0) {
            if (code >= aiList.size())
                continue;
            carried[code] = true;
            const auto& ai = aiList[code];
            ai->enabled = Bit(word, 14);
            ai->mct = Bit(word, 13);
            // Either bit 22 or bit 23 counts as differential.
            ai->mode = (word & (0x3u << 22)) != 0 ? eAIMode::Differential : eAIMode::SingleEnded;
            ai->range = static_cast<eVRange>((word >> 24) & 0xF);
            if (ai->mct)
                m_mctChannels.push_back(code);
            if (ai->enabled)
                scanList.push_back(ai);
        } else if (code == kDigitalChannelCode) {
            if (Bit(word, 14) && !diList.empty()) {
                diList.front()->enabled = true;
                scanList.push_back(diList.front());
            }
        } else {
            // Codes 2n and 2n + 1 both map to counter n, so a high-word entry that stands alone
            // still finds its counter.
            const std::size_t counter = (code / 2) % 8;
            if (counter >= ciList.size())
                continue;
            const auto& ci = ciList[counter];
            if (Bit(word, 14)) {
                ci->enabled = true;
                ci->valueLen = 1;
                scanList.push_back(ci);
            }
            // The high word of a 32-bit counter follows as an entry of its own.
            if (code % 2 == 0 && i + 1 < count && IsScanEntry(image, p)
                && (ChannelCode(Value32(image[p + 1], image[p + 2])) & ~1u) == code) {
                ci->valueLen = 2;
                // The paired entry counts toward the scan-list count.
                ++i;
                p = SkipScanExtra(image, p + 3);
            }
        }
    }
    ThirtyVoltPairs(carried);
    return p;
}

void USB2440QRTEncoder::ThirtyVoltPairs(const std::vector<bool>& carried)
{
    // The image holds the ranges of the scanned channels only. A ±30 V input
    // takes both channels of its pair (i and i + 8), so a partner the image
    // leaves out is ±30 V as well, as it was when the settings were made.
    auto& aiList = m_config.AIList();
    // Example: channel 3 is in the image at ±30 V and channel 11 is not, so channel 11 is set to
    // ±30 V as well.
    for (std::size_t i = 0; i < kPairDistance && i + kPairDistance < aiList.size(); ++i) {
        const std::size_t partner = i + kPairDistance;
        if (carried[i] && !carried[partner] && aiList[i]->range == eVRange::Bip30Volts)
            aiList[partner]->range = eVRange::Bip30Volts;
        else if (carried[partner] && !carried[i] && aiList[partner]->range == eVRange::Bip30Volts)
            aiList[i]->range = eVRange::Bip30Volts;
    }
}

void USB2440QRTEncoder::ResetMCTList()
{
    m_mctAssigned = 0;
    m_mctChannels.clear();
    for (const auto& mct : m_config.MCTList())
        mct->enabled = false;
}

void USB2440QRTEncoder::UpdateMCTList(Words data)
{
    // Trigger entries beyond the number of flagged channels are ignored.
    if (m_mctAssigned >= m_mctChannels.size())
        return;
    // The n-th trigger entry goes to the n-th channel flagged with bit 13, indexing the trigger
    // list by channel number, so the scan list has to come before these entries.
    const std::size_t channel = m_mctChannels[m_mctAssigned++];
    auto& list = m_config.MCTList();
    if (channel >= list.size())
        return;
    const auto& mct = list[channel];
    mct->enabled = true;
    mct->thresh = data[0];
    mct->hyst = data[1];
    mct->type = data[2];
}

void USB2440QRTEncoder::UpdateTriggerControl(uint16_t word)
{
    const auto trig = m_config.DAQTrig();
    trig->enabled = Bit(word, 0);
    trig->autoReArm = Bit(word, 3);
    trig->satChan.level = Bit(word, 1);
    trig->trigEdge = Bit(word, 2) ? eTrigEdge::Falling : eTrigEdge::Rising;
    trig->satChan.lowV = Bit(word, 9);
    // OR, unless source 3 says AND.
    trig->mctLogic = eMCTLogic::OR;
    eTrigType type = eTrigType::Immediate;
    switch ((word >> 4) & 0x1F) {
    case 0: type = eTrigType::Digital; break;
    case 1: type = eTrigType::SingleAnalog; break;
    case 2: type = eTrigType::MultiChannelAnalog; break;
    case 3:
        type = eTrigType::MultiChannelAnalog;
        trig->mctLogic = eMCTLogic::AND;
        break;
    case 4: type = eTrigType::DigitalPattern; break;
    default: break;
    }
    // Source 0 with bit 0 set reads as Digital; an unknown source leaves Immediate.
    trig->trigType = trig->enabled ? type : eTrigType::Immediate;
}

void USB2440QRTEncoder::UpdatePacerControl(uint16_t word)
{
    const auto scan = m_config.DAQScan();
    // Bit 1 or 2 means external pacing. A non-external word switches External back to Hz and
    // leaves any other internal unit as it was.
    if ((word & 0x0006) != 0)
        scan->pacerUnits = eDAQPacing::External;
    else if (scan->pacerUnits == eDAQPacing::External)
        scan->pacerUnits = eDAQPacing::Hz;
    // Set only when, among bits 3 to 7, just bit 3 is on.
    scan->sourcePacer = ((word >> 3) & 0x1F) == 1;
    // Any bit from 8 up reads as a rising edge.
    scan->pacerEdge = (word >> 8) != 0 ? eDAQEdge::Rising : eDAQEdge::Falling;
}

void USB2440QRTEncoder::UpdatePacerRate(uint16_t header, Words data)
{
    const auto scan = m_config.DAQScan();
    if (header == kExtDivisor)
        scan->extPacerDivisor = static_cast<uint16_t>(data[0] + 1);
    else if (header == kPrePacer)
        scan->prePacerRate = PacerRate(Value32(data[0], data[1]));
    else
        scan->postPacerRate = PacerRate(Value32(data[0], data[1]));
}

void USB2440QRTEncoder::UpdateScanCount(uint16_t header, Words data)
{
    const auto scan = m_config.DAQScan();
    // Counts are 32-bit unsigned in the image, so they are never negative here.
    const int64_t count = Value32(data[0], data[1]);
    if (header == kPreScans)
        scan->preScanCount = count;
    else
        scan->postScanCount = count;
}

void USB2440QRTEncoder::UpdateLogControl(uint16_t word)
{
    m_config.StartOnPowerUp(Bit(word, 0));
    m_config.AutoRestart(Bit(word, 1));
    m_config.AutoOverwrite(Bit(word, 2));
    m_config.UseRelay(Bit(word, 3));
    m_config.HourlyFolders(Bit(word, 4));
}

void USB2440QRTEncoder::UpdateEvents(Words data)
{
    const auto events = m_config.EventConfig();
    const uint16_t word = data[0];
    events->onButtonPress = Bit(word, 5);
    events->onDigChange = Bit(word, 3);
    events->onTrigger = Bit(word, 4);
    events->onPattern = Bit(word, 1);
    if (events->onPattern) {
        events->digPattern.patternMask = data[1];
        events->digPattern.onMask = data[2];
    }
}

void USB2440QRTEncoder::UpdateCounterModulo(std::size_t counter, Words data)
{
    auto& list = m_config.CIList();
    if (counter < list.size())
        list[counter]->moduloN = Value32(data[0], data[1]);
}

void USB2440QRTEncoder::UpdateCounterConfig(std::size_t counter, uint16_t word)
{
    auto& list = m_config.CIList();
    if (counter >= list.size())
        return;
    const auto& ci = list[counter];
    // Z option precedence: bit 7 gates, then bit 8 picks the mode's own option where allowed, then
    // bit 6 latches; otherwise Z is ignored.
    auto zOption = [word](bool decrementOrClear, bool latch, eZMode eighth) {
        if (Bit(word, 7))
            return eZMode::GateOnZ;
        if (decrementOrClear && Bit(word, 8))
            return eighth;
        if (latch && Bit(word, 6))
            return eZMode::LatchOnZ;
        return eZMode::IgnoreZ;
    };
    const auto ticks = static_cast<eTickSize>((word & 0xC000) | 2);

    // The modulo mode is set for every configuration word. The low three bits pick the counter
    // mode, and the values 0, 6 and 7 leave the rest of the counter unchanged.
    ci->moduloMode = static_cast<eModuloMode>(word & 0x1400);
    switch (word & 0x7) {
    case 1:
        ci->mode = static_cast<eCIMode>(word & 0x21);
        ci->option = static_cast<eCounterOption>(word & 0x09);
        ci->ticks = eTickSize::_20ns;
        ci->zOption = zOption(true, true, eZMode::DecrementOnZ);
        break;
    case 2:
        ci->mode = eCIMode::Period;
        ci->option = static_cast<eCounterOption>(word & 0x1A);
        ci->ticks = ticks;
        ci->zOption = zOption(false, false, eZMode::IgnoreZ);
        break;
    case 3:
        ci->mode = eCIMode::PulseWidth;
        ci->option = static_cast<eCounterOption>(0);
        ci->ticks = ticks;
        ci->zOption = zOption(false, false, eZMode::IgnoreZ);
        break;
    case 4:
        ci->mode = eCIMode::Timing;
        ci->option = static_cast<eCounterOption>(0);
        ci->ticks = ticks;
        ci->zOption = eZMode::IgnoreZ;
        break;
    case 5:
        ci->mode = eCIMode::Encoder;
        ci->option = static_cast<eCounterOption>(word & 0x1D);
        ci->ticks = eTickSize::_20ns;
        ci->zOption = zOption(true, true, eZMode::ClearOnZ);
        break;
    default:
        break;
    }
}

void USB2440QRTEncoder::UpdateCounterQuadOption(std::size_t counter, uint16_t word)
{
    auto& list = m_config.CIList();
    if (counter < list.size())
        list[counter]->freeRun = Bit(word, 0);
}

void USB2440QRTEncoder::UpdateCounterDebounce(std::size_t counter, Words data)
{
    auto& list = m_config.CIList();
    if (counter >= list.size())
        return;
    const auto& ci = list[counter];
    const uint32_t word = Value32(data[0], data[1]);
    // The filter flag, time and mode come from input A's byte; the edges come from bit 5 of each
    // input's byte (B byte 0, A byte 1, Z byte 3).
    ci->deb_apply = Bit(word, 12);
    ci->deb_time = static_cast<eDebounceTime>((word >> 8) & 0xF);
    ci->aEdge = Bit(word, 13) ? eDebounceEdge::Falling : eDebounceEdge::Rising;
    ci->bEdge = Bit(word, 5) ? eDebounceEdge::Falling : eDebounceEdge::Rising;
    ci->deb_mode = Bit(word, 14) ? eDebounceMode::BeforeStable : eDebounceMode::AfterStable;
    ci->zEdge = Bit(word, 29) ? eDebounceEdge::Falling : eDebounceEdge::Rising;
}

void USB2440QRTEncoder::UpdateCalFactor(uint16_t header, Words data)
{
    // Factors that are not finite numbers would spoil every converted value;
    // the neutral pair stands in for them.
    auto store = [this](uint16_t key, bool slope, float value) {
        _CAL_& cal = m_calFactors[key];
        if (slope)
            cal.slope = std::isfinite(value) ? value : 1.0;
        else
            cal.offset = std::isfinite(value) ? value : 0.0;
    };
    if (header == kCalSlopes30V || header == kCalOffsets30V) {
        // The 32 data words hold 16 floats, one per channel, each stored under key channel × 256:
        // channel 2 goes under 512.
        for (uint16_t i = 0; i < kAnalogChannels; ++i)
            store(static_cast<uint16_t>(i * 256), header == kCalSlopes30V, Float32(data[2 * i], data[2 * i + 1]));
        return;
    }
    const uint8_t tag = High(header);
    // Tags 0x22 and 0x23 give key 1, 0x24 and 0x25 key 2, 0x26 and 0x27 key 3; the even tag of
    // each pair is the slope and the odd one is the offset.
    const auto key = static_cast<uint16_t>((tag - 0x22) / 2 + 1);
    store(key, tag % 2 == 0, Float32(data[0], data[1]));
}

void USB2440QRTEncoder::ParseComment(Words data)
{
    // An entry without a key word sets nothing.
    if (data.empty())
        return;
    const uint16_t key = data[0];
    const uint8_t hi = High(key);
    const uint8_t lo = Low(key);
    auto text = [data] { return ImageText::Read(data.subspan(1)); };
    // The record at a position of a list, or none past its end.
    auto at = [](auto& list, std::size_t position) {
        return position < list.size() ? list[position] : nullptr;
    };

    // Any low byte under key byte 0x01 names the record; notes chunks under 0x02 are appended in
    // image order.
    if (key >= 0x0101 && key <= 0x01FF) {
        m_config.Name(text());
    } else if (key >= 0x0201 && key <= 0x02FF) {
        m_notes += text();
    } else if (key >= 0x0301 && key <= 0x52FF) {
        // Labels go by the key's high byte minus the base, which gives the channel's position in
        // the list; a position past the end of the list is dropped.
        if (const auto ai = at(m_config.AIList(), hi - kAnalogLabelKey))
            ai->label = text();
    } else if (key >= 0x5301 && key < 0x6300) {
        if (const auto ci = at(m_config.CIList(), hi - kCounterLabelKey))
            ci->label = text();
    } else if (hi == kDigitalLabelKey) {
        if (const auto di = at(m_config.DIList(), 0))
            di->label = text();
    } else if (hi >= kAnalogUnitsCode && hi < kCounterFormatCode) {
        if (const auto ai = at(m_config.AIList(), hi - kAnalogUnitsCode))
            ai->units = static_cast<eAIUnits>(lo);
    } else if (hi >= kCounterFormatCode && hi < kDigitalFormatCode) {
        if (const auto ci = at(m_config.CIList(), hi - kCounterFormatCode))
            ci->format = static_cast<eDIFormat>(lo);
    } else if (hi == kDigitalFormatCode) {
        if (const auto di = at(m_config.DIList(), 0))
            di->format = static_cast<eDIFormat>(lo);
    } else if (hi == kTimeStampCode) {
        m_config.TimeStamp(static_cast<eTimeStampType>(lo));
    } else if (hi == kGuidKey) {
        m_config.GUID(text());
    } else if (key == kDeviceType && m_pid == 0 && data.size() >= 2) {
        m_config.DeviceType(static_cast<eDeviceType>(data[1]));
    }
}

} // namespace vtx::qrt7700
