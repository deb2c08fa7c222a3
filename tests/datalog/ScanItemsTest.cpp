/*
 * Checks how SetupScanItems turns a settings scan list into column groups. Each analog, counter or
 * digital entry is built with a helper and set up alone, and the one item it yields is compared
 * field by field with the expected group. ScanSize and ScanCount are then checked against the
 * words the items take. A log is set up more than once to show that each call replaces the list
 * rather than adding to it.
 */
#include "datalog/USB2440QRTDataLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vtx::qrt7700;
using Config = USB2440QRTConfig;

namespace {

// Range and units are plain ints so that codes outside the enums can be passed.
Config::ScanEntry Analog(int chan, vtx::eAIMode mode, int range, int units, const std::string& label = "a")
{
    auto channel = std::make_shared<Config::_AICHAN_>();
    channel->chan = chan;
    channel->label = label;
    channel->mode = mode;
    channel->range = static_cast<vtx::eVRange>(range);
    channel->units = static_cast<vtx::eAIUnits>(units);
    return channel;
}

// Mode and format are cast from ints so that unlisted codes such as 9 or 0x21 can be tried.
Config::ScanEntry Counter(int chan, int mode, int valueLen, int format, const std::string& label = "c")
{
    auto channel = std::make_shared<Config::_CICHAN_>();
    channel->chan = chan;
    channel->label = label;
    channel->mode = static_cast<vtx::eCIMode>(mode);
    channel->valueLen = valueLen;
    channel->format = static_cast<vtx::eDIFormat>(format);
    return channel;
}

// Only the label and format are set; no channel number is given.
Config::ScanEntry Digital(int format, const std::string& label)
{
    auto channel = std::make_shared<Config::_DICHAN_>();
    channel->label = label;
    channel->format = static_cast<vtx::eDIFormat>(format);
    return channel;
}

// Sixteen texts made from the bit numbers, joined by ", ".
std::string Sixteen(const std::string& before, const std::string& after)
{
    // Sixteen("DI0:", "") gives "DI0:0, DI0:1, ..., DI0:15".
    std::string text;
    for (int bit = 0; bit < 16; ++bit)
        text += (bit ? ", " : "") + before + std::to_string(bit) + after;
    return text;
}

// Mirrors the fields of a built column group that the test compares.
struct Expected {
    std::uint16_t words;
    std::int32_t kind;
    double slope;
    double offset;
    double maxValue;
    double minValue;
    std::string label;
    std::string format;
    std::string descriptor;
};

using vtx::eAIMode;
// The top of a 16-bit count, used as the maximum for analog counts and digital ports; kMaxCounter
// is the 32-bit top used for counters.
constexpr double kMaxCount = 65535.0;
constexpr double kMaxCounter = 4294967295.0;

TEST(ScanItemsTest, EachEntryBecomesItsColumnGroup)
{
    // Range 1 with units 1 spans -10 to +10 V with 32768 counts per half, so slope is 10/32768 and
    // offset -10. Units 0 keep raw counts with slope 1 and offset 0. Unknown codes give slope 0,
    // so every count scales to 0.
    const struct {
        Config::ScanEntry entry;
        Expected expected;
    } cases[] = {
        {Analog(0, eAIMode::SingleEnded, 1, 1, "volts"),
         {1, 1, 10.0 / 32768, -10.0, 10.0, -10.0, "volts", ", %.5f", "AI0Se10V(Volts)"}},
        {Analog(3, eAIMode::Differential, 0, 2),
         {1, 2, 30000.0 / 32768, -30000.0, 30000.0, -30000.0, "a", ", %.5f", "AI3Diff30V(mVolts)"}},
        {Analog(15, eAIMode::SingleEnded, 3, 0),
         {1, 0, 1.0, 0.0, kMaxCount, 0.0, "a", ", %d", "AI15Se1V(Counts)"}},
        {Analog(2, eAIMode::SingleEnded, 2, 1), {1, 1, 5.0 / 32768, -5.0, 5.0, -5.0, "a", ", %.5f", "AI2Se5V(Volts)"}},
        // Unknown codes: no range text, "Unknown" units, scaled (to nothing) as a voltage.
        {Analog(5, eAIMode::SingleEnded, 7, 9), {1, 1, 0.0, 0.0, 0.0, 0.0, "a", ", %.5f", "AI5Se(Unknown)"}},
        {Counter(0, 1, 2, 0, "count"), {2, 0, 1.0, 0.0, kMaxCounter, 0.0, "count", ",%d ", "CTR0Ctr"}},
        {Counter(1, 0x21, 1, 4), {1, 4, 1.0, 0.0, kMaxCounter, 0.0, "c", ",0X%08X ", "CTR1Ud"}},
        {Counter(2, 2, 1, 0), {1, 0, 1.0, 0.0, kMaxCounter, 0.0, "c", ",%d ", "CTR2Prd"}},
        {Counter(3, 3, 1, 0), {1, 0, 1.0, 0.0, kMaxCounter, 0.0, "c", ",%d ", "CTR3Pw"}},
        {Counter(0, 4, 1, 0), {1, 0, 1.0, 0.0, kMaxCounter, 0.0, "c", ",%d ", "CTR0Tm"}},
        {Counter(0, 5, 1, 0), {1, 0, 1.0, 0.0, kMaxCounter, 0.0, "c", ",%d ", "CTR0Enc"}},
        // A counter is written as a number whatever its format or mode code.
        {Counter(2, 9, 1, 8), {1, 0, 1.0, 0.0, kMaxCounter, 0.0, "c", ",%d ", "CTR2"}},
        {Counter(2, 1, 1, 16), {1, 0, 1.0, 0.0, kMaxCounter, 0.0, "c", ",%d ", "CTR2Ctr"}},
        {Digital(0, "port"), {1, 0, 1.0, 0.0, kMaxCount, 0.0, "port", ", %d", "DI0"}},
        {Digital(4, "port"), {1, 4, 1.0, 0.0, kMaxCount, 0.0, "port", ", 0x%08x", "DI0"}},
        {Digital(8, "port"), {1, 8, 1.0, 0.0, kMaxCount, 0.0, "port", ", %s", "DI0"}},
        {Digital(16, "door"),
         {1, 16, 1.0, 0.0, kMaxCount, 0.0, Sixteen("door[", "]"),
          ", %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c", Sixteen("DI0:", "")}},
        {Digital(3, "port"), {1, 0, 1.0, 0.0, kMaxCount, 0.0, "", ", %d", "DI0"}},
    };
    for (const auto& c : cases) {
        USB2440QRTDataLog log;
        log.SetupScanItems({c.entry});
        // Each entry gives exactly one item; the bitwise digital entry still yields a single group
        // that carries sixteen labels and descriptors.
        ASSERT_EQ(log.ScanItemsEnd() - log.ScanItemsStart(), 1);
        const auto& item = *log.ScanItemsStart();
        const Expected& e = c.expected;
        SCOPED_TRACE(e.descriptor);
        EXPECT_EQ(item.descriptor, e.descriptor);
        EXPECT_EQ(item.label, e.label);
        EXPECT_EQ(item.format, e.format);
        EXPECT_EQ(item.words, e.words);
        EXPECT_EQ(item.kind, e.kind);
        EXPECT_DOUBLE_EQ(item.slope, e.slope);
        EXPECT_DOUBLE_EQ(item.offset, e.offset);
        EXPECT_DOUBLE_EQ(item.maxValue, e.maxValue);
        EXPECT_DOUBLE_EQ(item.minValue, e.minValue);
        // Two bytes per word: a two-word counter makes ScanSize 4.
        EXPECT_EQ(log.ScanSize(), 2u * e.words);
    }
}

TEST(ScanItemsTest, VoltsSpanTheRangeFromItsNegativeEnd)
{
    USB2440QRTDataLog log;
    log.SetupScanItems({Analog(0, eAIMode::SingleEnded, 1, 1)});
    const auto& item = *log.ScanItemsStart();
    // Count 0 is the range's negative end, 32768 its middle, and 65535 one step under +10 V.
    const auto value = [&](double count) { return count * item.slope + item.offset; };
    EXPECT_DOUBLE_EQ(value(0), -10.0);
    EXPECT_DOUBLE_EQ(value(32768), 0.0);
    EXPECT_NEAR(value(65535), 9.99969, 5e-6);
}

TEST(ScanItemsTest, ScanSizeCountsWordsAndTheListIsRebuilt)
{
    USB2440QRTDataLog log;
    log.SetupScanItems({Analog(0, eAIMode::SingleEnded, 1, 1), Counter(0, 1, 2, 0), Digital(4, "p")});
    // 1 + 2 + 1 words = 4 words = 8 bytes.
    EXPECT_EQ(log.ScanSize(), 8u);
    EXPECT_EQ(log.ScanItemsEnd() - log.ScanItemsStart(), 3);

    log.SetupScanItems({Counter(1, 1, 1, 0)});
    EXPECT_EQ(log.ScanSize(), 2u);
    EXPECT_EQ(log.ScanItemsStart()->descriptor, "CTR1Ctr");

    // An empty list clears every item and sets the scan size to zero.
    log.SetupScanItems({});
    EXPECT_EQ(log.ScanSize(), 0u);
    EXPECT_EQ(log.ScanItemsStart(), log.ScanItemsEnd());
}

TEST(ScanItemsTest, OnlyWholeScansCount)
{
    USB2440QRTDataLog log;
    log.DataStart(100);
    // With no scan items the scan size is zero, and ScanCount gives 0 whatever the file size.
    EXPECT_EQ(log.ScanCount(1000), 0u);  // no scan items: no scans
    log.SetupScanItems({Analog(0, eAIMode::SingleEnded, 1, 1), Counter(0, 1, 2, 0)});
    const struct {
        std::uint64_t fileBytes;
        std::uint64_t scans;
    } cases[] = {{0, 0}, {99, 0}, {100, 0}, {105, 0}, {106, 1}, {111, 1}, {112, 2}, {100 + 6ull * 5'000'000'000, 5'000'000'000}};
    for (const auto& c : cases)
        EXPECT_EQ(log.ScanCount(c.fileBytes), c.scans) << c.fileBytes;
}

} // namespace
