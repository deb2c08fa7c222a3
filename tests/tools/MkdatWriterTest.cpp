/*
 * Checks DatFileWriter and EventFileWriter against hand-assembled output. Expected headers are
 * written as 16-bit words, joined section by section with Join and turned into on-disk bytes with
 * LittleEndian before they are compared with Bytes(). Layout() gives the scan size, scan count,
 * data start and file size the writer settled on, and HeaderWords() gives the header alone to the
 * tests that inspect or damage it. A refused description shows a non-empty Error(), and
 * RefusesWhatTheFileCannotHold requires Bytes() to be empty then as well.
 */
#include "mkdat/DatFileWriter.h"
#include "mkdat/EventFileWriter.h"
#include "VariedRecording.h"

#include <gtest/gtest.h>

#include <cstring>

using mkdat::DatDescription;
using mkdat::DatFileWriter;
using mkdat::EventFileWriter;

namespace {

using Words = std::vector<uint16_t>;

// Labels of a record whose labels were left alone: AI0-AI15, CTR0-CTR3, DI0.
const Words DefaultLabels = {
    0xFA05, 0x0304, 0x4941, 0x0030, 0x0000, 0x0000,
    0xFA05, 0x0404, 0x4941, 0x0031, 0x0000, 0x0000,
    0xFA05, 0x0504, 0x4941, 0x0032, 0x0000, 0x0000,
    0xFA05, 0x0604, 0x4941, 0x0033, 0x0000, 0x0000,
    0xFA05, 0x0704, 0x4941, 0x0034, 0x0000, 0x0000,
    0xFA05, 0x0804, 0x4941, 0x0035, 0x0000, 0x0000,
    0xFA05, 0x0904, 0x4941, 0x0036, 0x0000, 0x0000,
    0xFA05, 0x0A04, 0x4941, 0x0037, 0x0000, 0x0000,
    0xFA05, 0x0B04, 0x4941, 0x0038, 0x0000, 0x0000,
    0xFA05, 0x0C04, 0x4941, 0x0039, 0x0000, 0x0000,
    0xFA06, 0x0D05, 0x4941, 0x3031, 0x0000, 0x0000, 0x0000,
    0xFA06, 0x0E05, 0x4941, 0x3131, 0x0000, 0x0000, 0x0000,
    0xFA06, 0x0F05, 0x4941, 0x3231, 0x0000, 0x0000, 0x0000,
    0xFA06, 0x1005, 0x4941, 0x3331, 0x0000, 0x0000, 0x0000,
    0xFA06, 0x1105, 0x4941, 0x3431, 0x0000, 0x0000, 0x0000,
    0xFA06, 0x1205, 0x4941, 0x3531, 0x0000, 0x0000, 0x0000,
    0xFA06, 0x5305, 0x5443, 0x3052, 0x0000, 0x0000, 0x0000,
    0xFA06, 0x5405, 0x5443, 0x3152, 0x0000, 0x0000, 0x0000,
    0xFA06, 0x5505, 0x5443, 0x3252, 0x0000, 0x0000, 0x0000,
    0xFA06, 0x5605, 0x5443, 0x3352, 0x0000, 0x0000, 0x0000,
    0xFA05, 0x6304, 0x4944, 0x0030, 0x0000, 0x0000,
};

// Concatenates the parts in the order given, so an expected file reads top to bottom in the order
// the record is laid out.
Words Join(std::initializer_list<Words> parts)
{
    Words all;
    for (const Words& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Low byte first, so the word 0xF601 becomes the bytes 0x01, 0xF6, as the start array of the first
// test shows.
std::vector<uint8_t> LittleEndian(const Words& words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

// The record's defaults with a short GUID, two bytes of notes, a short
// serial number, a trigger offset and three scans.
DatDescription SmallDefault()
{
    DatDescription d;
    d.guid = "{G}";
    d.notes = "ab";
    d.serialNo = "SN42";
    d.triggerOffsetMs = 5000;
    // A postScanCount of 3 yields the three scans Layout() reports in the first test.
    d.postScanCount = 3;
    return d;
}

} // namespace

TEST(MkdatWriterTest, WritesADefaultRecordingByteForByte)
{
    // The final data block is the ramp pattern: every word of scan n holds n, eight words to a
    // 16-byte scan.
    const Words expected = Join({
        {0x0001,                                   // lead word
         0xF601, 0x00EF, 0xF801, 0x0007,           // device type, compatibility
         0xFA05, 0xB304, 0x477B, 0x007D, 0x0000, 0x0000,  // GUID "{G}"
         0x0001, 0x0008,                           // eight scan-list entries
         0x0102, 0x4000, 0x0140, 0x0102, 0x4010, 0x0140, 0x0102, 0x4020, 0x0140, 0x0102, 0x4030, 0x0140,
         0x0102, 0x4040, 0x0140, 0x0102, 0x4050, 0x0140, 0x0102, 0x4060, 0x0140, 0x0102, 0x4074, 0x0140,
         0x0601, 0xFFFF,                           // range bits
         0x0901, 0x0200,                           // trigger control
         0x0701, 0x0000,                           // pacer control
         0x0302, 0x1387, 0x0000, 0x0202, 0x1387, 0x0000,  // pacer counts at 10 kHz
         0x0502, 0x0000, 0x0000, 0x0402, 0x0003, 0x0000,  // scan counts
         0x3001, 0x0002,                           // log control
         0x0E03, 0x0030, 0x0000, 0x0000,           // events
         0x1002, 0xFFFF, 0xFFFF, 0x1401, 0x0001, 0x1C01, 0x0000, 0x1802, 0x0000, 0x0000,
         0x1102, 0xFFFF, 0xFFFF, 0x1501, 0x0001, 0x1D01, 0x0000, 0x1902, 0x0000, 0x0000,
         0x1202, 0xFFFF, 0xFFFF, 0x1601, 0x0001, 0x1E01, 0x0000, 0x1A02, 0x0000, 0x0000,
         0x1302, 0xFFFF, 0xFFFF, 0x1701, 0x0001, 0x1F01, 0x0000, 0x1B02, 0x0000, 0x0000,
         0xFA02, 0x0101, 0x0000,                   // empty name
         0xFA04, 0x0203, 0x6261, 0x0000, 0x0000},  // notes "ab"
        DefaultLabels,
        {0xFA01, 0x7300, 0xFA01, 0x7400, 0xFA01, 0x7500, 0xFA01, 0x7600,
         0xFA01, 0x7700, 0xFA01, 0x7800, 0xFA01, 0x7900, 0xFA01, 0x7A00,
         0xFA01, 0x7B00, 0xFA01, 0x7C00, 0xFA01, 0x7D00, 0xFA01, 0x7E00,
         0xFA01, 0x7F00, 0xFA01, 0x8000, 0xFA01, 0x8100, 0xFA01, 0x8200,
         0xFA01, 0x9300, 0xFA01, 0x9400, 0xFA01, 0x9500, 0xFA01, 0x9600,
         0xFA01, 0xA304, 0xFA01, 0xB202,
         0xFB01, 0x00EF,                           // product id
         0xFC06, 0x4E53, 0x3234, 0x0000, 0x0000, 0x0000, 0x0000,  // serial "SN42"
         0x3102, 0x1388, 0x0000,                   // trigger offset 5000 ms
         0xFF00},                                  // terminator
        {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2},  // ramp, three scans
    });

    const DatFileWriter writer(SmallDefault());
    ASSERT_EQ(writer.Error(), "");
    const std::vector<uint8_t> bytes = writer.Bytes();
    EXPECT_EQ(bytes, LittleEndian(expected));
    // Low byte first on disk.
    const uint8_t start[] = {0x01, 0x00, 0x01, 0xF6, 0xEF, 0x00, 0x01, 0xF8, 0x07, 0x00};
    // Guards the memcmp against reading past a shorter vector.
    ASSERT_GE(bytes.size(), sizeof start);
    EXPECT_EQ(std::memcmp(bytes.data(), start, sizeof start), 0);

    const mkdat::DatLayout& layout = writer.Layout();
    EXPECT_EQ(layout.scanBytes, 16u);
    EXPECT_EQ(layout.scans, 3u);
    // Three scans of 16 bytes are the last 48 bytes, so the data starts 48 bytes before the file
    // ends.
    EXPECT_EQ(layout.dataStart, bytes.size() - 48);
    EXPECT_EQ(layout.fileSize, bytes.size());
}

TEST(MkdatWriterTest, WritesEveryKindOfEntryByteForByte)
{
    // Each table starts with its entry word and holds two words per analog channel. Channel 3
    // differs because Varied() calibrates only channel 3 of the 30V table, and every other channel
    // keeps the default pair.
    Words slopes = {0x2020}, offsets = {0x2120};
    for (int chan = 0; chan < 16; ++chan) {
        // The explicit uint16_t is needed because the conditional yields int, which cannot narrow
        // inside the braced list.
        slopes.insert(slopes.end(), {0x0000, uint16_t(chan == 3 ? 0x3F00 : 0x3F80)});
        offsets.insert(offsets.end(), {0x0000, uint16_t(chan == 3 ? 0xC000 : 0x0000)});
    }
    const Words expected = Join({
        {0xF601, 0x00FA, 0xF801, 0x0007,
         0xFA05, 0xB304, 0x477B, 0x007D, 0x0000, 0x0000,
         0x0001, 0x0007,
         0x0102, 0x6000, 0x0000,                   // AI0: enabled, MCT, single-ended, +-30 V
         0x0102, 0x4090, 0x0300,                   // AI9: +-1 V
         0x0102, 0x20C0, 0x0200,                   // AI12: MCT only, +-5 V
         0x0102, 0x4021, 0x0000,                   // counter 1, one word
         0x0102, 0x4041, 0x0000, 0x0102, 0x4051, 0x0000,  // counter 2, two words
         0x0102, 0x4085, 0x0000,                   // port, last entry
         0x0601, 0x1200,
         0x0B03, 0x9000, 0x8800, 0x0001, 0x0B03, 0x8000, 0x8000, 0x0004,
         0x0901, 0x0231,
         0x0701, 0x0002, 0x0801, 0x0003,           // external, falling edge, divisor 4
         0x0502, 0x0064, 0x0000, 0x0402, 0x0032, 0x0000,
         0x3001, 0x0009,
         0x0E03, 0x000A, 0x00F0, 0x00FF,
         0x1002, 0xFFFF, 0xFFFF, 0x1401, 0x0001, 0x1C01, 0x0000, 0x1802, 0x0000, 0x0000,
         0x1102, 0xFFFF, 0xFFFF, 0x1501, 0x408A, 0x1D01, 0x0000, 0x1902, 0xF343, 0xD300,
         0x1202, 0x03E8, 0x0000, 0x1601, 0x1115, 0x1E01, 0x0001, 0x1A02, 0x80A0, 0xA000,
         0x1302, 0xFFFF, 0xFFFF, 0x1701, 0x0001, 0x1F01, 0x0000, 0x1B02, 0x0000, 0x0000,
         0xFA07, 0x0106, 0x7552, 0x206E, 0x0037, 0x0000, 0x0000, 0x0000},  // name "Run 7"
        DefaultLabels,
        {0xFA01, 0x7301, 0xFA01, 0x7400, 0xFA01, 0x7500, 0xFA01, 0x7600,
         0xFA01, 0x7700, 0xFA01, 0x7800, 0xFA01, 0x7900, 0xFA01, 0x7A00,
         0xFA01, 0x7B00, 0xFA01, 0x7C02, 0xFA01, 0x7D00, 0xFA01, 0x7E00,
         0xFA01, 0x7F00, 0xFA01, 0x8000, 0xFA01, 0x8100, 0xFA01, 0x8200,
         0xFA01, 0x9300, 0xFA01, 0x9404, 0xFA01, 0x9500, 0xFA01, 0x9600,
         0xFA01, 0xA310, 0xFA01, 0xB208,
         0xFB01, 0x00FB,
         0xFC06, 0x4241, 0x4443, 0x4645, 0x4847, 0x4A49, 0x4C4B,
         0x3102, 0x2345, 0x0001},
        slopes,
        offsets,
        {0x2202, 0x0000, 0x4000, 0x2302, 0x0000, 0x3E80,
         0xFF12},
        {0x5678, 0x5678, 0x5678, 0x5678, 0x1234, 0x5678},  // one whole scan
    });

    DatDescription d = mkdat_test::Varied();
    // Six data words per scan, the block marked as one whole scan.
    const uint64_t scanBytes = 12;
    // Varied() asks for two scans. This keeps the header, the first scan and the first three bytes
    // of the second, so the file ends mid-scan.
    d.truncateTo = 2 * expected.size() + 3;  // and three bytes of the second scan
    const DatFileWriter writer(d);
    ASSERT_EQ(writer.Error(), "");
    std::vector<uint8_t> bytes = LittleEndian(expected);
    // Those three bytes are the word 0x5678 low byte first, then the low byte of the next word.
    bytes.insert(bytes.end(), {0x78, 0x56, 0x78});
    EXPECT_EQ(writer.Bytes(), bytes);
    EXPECT_EQ(writer.Layout().scanBytes, scanBytes);
    // The header ends one whole scan before the end of expected.
    EXPECT_EQ(writer.Layout().dataStart, 2 * expected.size() - scanBytes);
    EXPECT_EQ(writer.Layout().fileSize, bytes.size());
}

TEST(MkdatWriterTest, WritesEventRecordsPackedLittleEndian)
{
    DatDescription d;
    d.eventLeadWord = 0xABCD;
    // Each record packs a 16-bit word, a 32-bit value and a 16-bit word, all low byte first. For
    // example, 1500 is 0x05DC and so DC 05 00 00, and 70000 is 0x00011170 and so 70 11 01 00.
    d.events = {{0x00F0, 1500, 1}, {0, 70000, 2}, {0, 0x12345678, 4}};
    // Three tail bytes follow the last record; they are the final three bytes of expected.
    d.eventTailBytes = 3;
    const std::vector<uint8_t> expected = {
        0xCD, 0xAB,
        0xF0, 0x00, 0xDC, 0x05, 0x00, 0x00, 0x01, 0x00,
        0x00, 0x00, 0x70, 0x11, 0x01, 0x00, 0x02, 0x00,
        0x00, 0x00, 0x78, 0x56, 0x34, 0x12, 0x04, 0x00,
        0x00, 0x00, 0x10,
    };
    EXPECT_EQ(EventFileWriter(d).Bytes(), expected);

    d.eventTailBytes = 8;
    // Eight tail bytes are refused.
    EXPECT_NE(EventFileWriter(d).Error(), "");
}

TEST(MkdatWriterTest, TargetSizeFixesTheScanCount)
{
    DatDescription d;
    // The data start of a default description is its header size.
    const uint64_t header = DatFileWriter(d).Layout().dataStart;
    // The extra fifteen bytes cannot hold another 16-byte scan, so they are dropped: ten scans and
    // a file of header + 160 bytes.
    d.targetSize = header + 10 * 16 + 15;  // room for ten whole scans of 16 bytes
    const DatFileWriter writer(d);
    EXPECT_EQ(writer.Layout().scans, 10u);
    EXPECT_EQ(writer.Bytes().size(), header + 160);

    // A target smaller than the header alone is refused.
    d.targetSize = header - 1;
    EXPECT_NE(DatFileWriter(d).Error(), "");
    d.targetSize = 1 << 20;
    for (auto& a : d.analog)
        a.enabled = false;
    EXPECT_NE(DatFileWriter(d).Error(), "") << "no channel to fill the size with";
}

TEST(MkdatWriterTest, PatternsFillScansAsDocumented)
{
    // Only AI4 and counter 0 stay on, so a scan is three words (six bytes): the analog word and
    // the counter's two words.
    DatDescription d;
    for (auto& a : d.analog)
        a.enabled = false;
    d.analog[4].enabled = true;
    d.counters[0].enabled = true;  // 32-bit: two words
    // 65538 scans carry the ramp past 16 bits and into the counter's second word.
    d.scans = 65538;
    const auto scanWords = [](const std::vector<uint8_t>& bytes, uint64_t dataStart, uint64_t scan) {
        // Reassembles the three words of one scan from their little-endian bytes.
        const uint8_t* p = bytes.data() + dataStart + 6 * scan;
        return Words{uint16_t(p[0] | p[1] << 8), uint16_t(p[2] | p[3] << 8), uint16_t(p[4] | p[5] << 8)};
    };

    const DatFileWriter ramp(d);
    const std::vector<uint8_t> rampBytes = ramp.Bytes();
    const uint64_t start = ramp.Layout().dataStart;
    // Scan 1 gives {1, 1, 0} and scan 65535 fills both low words. Scan 65537 is 0x10001, so both
    // low words wrap to 1 and the counter's high word becomes 1.
    EXPECT_EQ(scanWords(rampBytes, start, 1), (Words{1, 1, 0}));
    EXPECT_EQ(scanWords(rampBytes, start, 65535), (Words{0xFFFF, 0xFFFF, 0}));
    EXPECT_EQ(scanWords(rampBytes, start, 65537), (Words{1, 1, 1}));

    d.pattern = mkdat::ScanPattern::Random;
    d.seed = 7;
    const std::vector<uint8_t> random = DatFileWriter(d).Bytes();
    // Equal seeds must give equal bytes, and a different seed must give different bytes.
    EXPECT_EQ(DatFileWriter(d).Bytes(), random) << "a seed names the same data";
    d.seed = 8;
    EXPECT_NE(DatFileWriter(d).Bytes(), random);
    EXPECT_NE(scanWords(random, start, 5), scanWords(random, start, 6));
}

TEST(MkdatWriterTest, DamagesTheFileAsAsked)
{
    const DatDescription base = SmallDefault();
    const Words header = DatFileWriter(base).HeaderWords();
    // The base header ends in the default terminator word.
    ASSERT_EQ(header.back(), 0xFF00);

    DatDescription d = base;
    d.omitTerminator = true;
    Words words = DatFileWriter(d).HeaderWords();
    // Leaving out the terminator drops only the last word, and the data then starts right after
    // the shortened header.
    EXPECT_EQ(words, Words(header.begin(), header.end() - 1));
    EXPECT_EQ(DatFileWriter(d).Layout().dataStart, 2 * words.size());

    d = base;
    // Words 11 and 12 are the scan-list count entry, after the lead word, four device words and
    // six GUID words. Only the count changes to 300, and the header keeps its size.
    d.scanListCount = 300;
    words = DatFileWriter(d).HeaderWords();
    ASSERT_EQ(words.size(), header.size());
    EXPECT_EQ(words[11], 0x0001);
    EXPECT_EQ(words[12], 300);

    d = base;
    // 16384 pad bytes are 8192 words, and the terminator still comes last.
    d.headerPadBytes = 16384;
    words = DatFileWriter(d).HeaderWords();
    EXPECT_EQ(words.size(), header.size() + 8192);
    EXPECT_EQ(words.back(), 0xFF00);
    // Checks the padding, which starts where the terminator stood, for any word with the high byte
    // 0xFF.
    for (std::size_t i = header.size() - 1; i < words.size() - 1; ++i)
        EXPECT_NE(words[i] >> 8, 0xFF) << "no terminator inside the padding";

    d = base;
    // An odd length is accepted and cuts the last word in half.
    d.truncateTo = 101;
    EXPECT_EQ(DatFileWriter(d).Bytes().size(), 101u);
    // Truncating to the full size cuts nothing and must be refused.
    d.truncateTo = DatFileWriter(base).Layout().fileSize;
    EXPECT_NE(DatFileWriter(d).Error(), "") << "a truncation that cuts nothing is a mistake";
}

TEST(MkdatWriterTest, RefusesWhatTheFileCannotHold)
{
    // A change counts as refused only when Error() is set and Bytes() is empty. Captureless
    // lambdas convert to the function-pointer parameter.
    const auto refused = [](void (*change)(DatDescription&)) {
        DatDescription d;
        change(d);
        return !DatFileWriter(d).Error().empty() && DatFileWriter(d).Bytes().empty();
    };
    // A 254-character name is refused, while 253 characters pass in the last case.
    EXPECT_TRUE(refused([](DatDescription& d) { d.name = std::string(254, 'n'); }));
    EXPECT_TRUE(refused([](DatDescription& d) { d.analog[3].label = std::string(300, 'l'); }));
    // A thirteen-character serial is refused, while Varied()'s twelve characters pass.
    EXPECT_TRUE(refused([](DatDescription& d) { d.serialNo = "1234567890123"; }));
    EXPECT_TRUE(refused([](DatDescription& d) { d.analog[0].range = 16; }));
    EXPECT_TRUE(refused([](DatDescription& d) { d.counters[1].format = 256; }));
    EXPECT_TRUE(refused([](DatDescription& d) { d.postPacerRate = 0; }));
    EXPECT_FALSE(refused([](DatDescription& d) { d.name = std::string(253, 'n'); }));
}

TEST(MkdatWriterTest, CutsLongNotesIntoChunks)
{
    DatDescription d;
    d.notes = std::string(600, 'x');
    const Words words = DatFileWriter(d).HeaderWords();
    std::vector<std::size_t> chunks;
    // Collects the low byte of the second word of every entry whose two words have the high bytes
    // 0xFA and 0x02. In the default record, the notes "ab" give 0x03 there, the character count
    // plus one, so the chunks hold 253 + 253 + 94 = 600 characters.
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] >> 8 == 0xFA && words[i + 1] >> 8 == 0x02)
            chunks.push_back(words[i + 1] & 0xFF);
    EXPECT_EQ(chunks, (std::vector<std::size_t>{254, 254, 95}));
}
