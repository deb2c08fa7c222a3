/*
 * Writes .dat recordings with mkdat::DatFileWriter and checks what USB2440QRTDataLog decodes from
 * them. Make starts from a three-scan default DatDescription, lets a Change callback alter it,
 * writes it to a new file and returns a fresh item. With the item comes the writer's DatLayout,
 * whose data start, scan bytes and file size serve as expected values. A fixed file creation time
 * is installed around each test, so start times are checked as offsets from Created(). The tests
 * cover scan-list shapes, logger identity, calibration, time base, damaged and randomly corrupted
 * headers, a truncated last scan, collection into a data folder and the point at which settings
 * get decoded.
 */
#include "datalog/USB2440QRTDataLog.h"

#include "locations/ItemFactory.h"
#include "locations/Location.h"
#include "locations/LocationType.h"
#include "locations/PathBuilder.h"
#include "mkdat/DatFileWriter.h"
#include "mkdat/HeaderBuilder.h"
#include "platform/FileCreationTime.h"
#include "platform/PathText.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <cstdio>
#include <functional>
#include <random>

using vtx::FileCreationTime;
using vtx::qrt7700::USB2440QRTConfig;
using vtx::qrt7700::USB2440QRTDataLog;
using vtx::test::TempTree;
namespace fs = std::filesystem;

namespace {

// SetUp installs this as the creation time of every file.
constexpr time_t kCreated = 1273219200;  // 2010-05-07 08:00:00 UTC
// Ticks of 100 ns in one second.
constexpr std::int64_t kSecond = 10'000'000;

using Change = std::function<void(mkdat::DatDescription&)>;

class USB2440QRTDataLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // During the test, every creation-time lookup gives kCreated.
        FileCreationTime::Install(FileCreationTime::Fixed({kCreated, 0}));
    }
    // Removed so that later tests see real file times again.
    void TearDown() override { FileCreationTime::Install(nullptr); }

    struct Recording {
        std::shared_ptr<USB2440QRTDataLog> log;
        // What the writer laid out; the decoded offsets are compared with it.
        mkdat::DatLayout layout;
    };

    // Writes the described data file and makes a fresh item for it.
    Recording Make(const Change& change = {})
    {
        mkdat::DatDescription description;
        // Set before the change runs, so a case may override it.
        description.scans = 3;
        if (change)
            change(description);
        // A new name per call (log1.dat, log2.dat, ...), so items from earlier calls keep their
        // own files.
        const std::string path = m_tree.Path("log" + std::to_string(++m_files) + ".dat");
        const mkdat::DatFileWriter writer(description);
        // An empty error means the writer accepted the description.
        EXPECT_EQ(writer.Error(), "");
        std::string error;
        EXPECT_TRUE(writer.Write(path, error)) << error;
        auto log = std::make_shared<USB2440QRTDataLog>();
        // Only the path is set; decoding waits until a test asks.
        log->FileName(path);
        return {log, writer.Layout()};
    }

    static std::vector<std::string> Descriptors(const USB2440QRTDataLog& log)
    {
        std::vector<std::string> texts;
        for (auto item = log.ScanItemsStart(); item != log.ScanItemsEnd(); ++item)
            texts.push_back(item->descriptor);
        return texts;
    }
    static std::vector<std::string> Labels(const USB2440QRTDataLog& log)
    {
        std::vector<std::string> texts;
        for (auto item = log.ScanItemsStart(); item != log.ScanItemsEnd(); ++item)
            texts.push_back(item->label);
        return texts;
    }
    // kCreated as a tick count; StartDateTime is compared as an offset from it.
    static std::int64_t Created() { return *FileCreationTime::ToFileTime({kCreated, 0}); }

    TempTree m_tree;
    int m_files = 0;
};

void OnlyAnalog(mkdat::DatDescription& d, std::initializer_list<int> channels)
{
    // All analog channels are disabled first, so an empty list leaves none.
    for (auto& analog : d.analog)
        analog.enabled = false;
    for (const int chan : channels) {
        d.analog[chan].enabled = true;
        // Enabled channels become single-ended, as the "Se" descriptors show.
        d.analog[chan].differential = false;
    }
}

std::string Sixteen(const std::string& before, const std::string& after)
{
    std::string text;
    // E.g. Sixteen("door[", "]") gives "door[0], door[1], ..., door[15]", with no separator before
    // the first.
    for (int bit = 0; bit < 16; ++bit)
        text += (bit ? ", " : "") + before + std::to_string(bit) + after;
    return text;
}

TEST_F(USB2440QRTDataLogTest, HeadersOfManyShapesDecode)
{
    using Texts = std::vector<std::string>;
    // The default description: eight differential channels in counts, one word each, 16 bytes per
    // scan.
    const Texts newRecord = {"AI0Diff10V(Counts)", "AI1Diff10V(Counts)", "AI2Diff10V(Counts)", "AI3Diff10V(Counts)",
                             "AI4Diff10V(Counts)", "AI5Diff10V(Counts)", "AI6Diff10V(Counts)", "AI7Diff10V(Counts)"};
    const struct {
        const char* shape;
        Change change;
        Texts descriptors;
        Texts labels;
        std::uint32_t scanSize;
    } cases[] = {
        {"new record", {}, newRecord, {"AI0", "AI1", "AI2", "AI3", "AI4", "AI5", "AI6", "AI7"}, 16},
        {"no lead word, another end word, long notes",
         [](auto& d) {
             // Only header parts outside the channels change, so the scan list must decode as the
             // default one.
             d.leadWord = false;
             d.terminator = 0xFFAB;
             d.notes = std::string(600, 'n');
         },
         newRecord, {"AI0", "AI1", "AI2", "AI3", "AI4", "AI5", "AI6", "AI7"}, 16},
        {"analog, 16- and 32-bit counters, bitwise port",
         [](auto& d) {
             OnlyAnalog(d, {0, 9});
             d.analog[0].range = 0;
             d.analog[0].units = 1;
             d.analog[9].range = 3;
             d.analog[9].units = 2;
             d.analog[9].label = "probe";
             // Not in the scan list, so it must add no column.
             d.analog[12].mct = true;  // triggers only, not scanned
             d.counters[1] = {"wheel", true, 2, 10, 0, 0x4002};
             d.counters[1].twoWords = false;
             d.counters[1].format = 4;
             d.counters[2].enabled = true;
             d.counters[2].mode = 5;
             d.counters[2].option = 21;
             // Format 16 splits the port into sixteen bit columns, yet the scan is 12 bytes, so
             // those bits do not each add a word.
             d.digital = {"door", true, 16};
         },
         {"AI0Se30V(Volts)", "AI9Se1V(mVolts)", "CTR1Prd", "CTR2Enc", Sixteen("DI0:", "")},
         {"AI0", "probe", "wheel", "CTR2", Sixteen("door[", "]")}, 12},
        {"every channel",
         [](auto& d) {
             OnlyAnalog(d, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
             for (auto& counter : d.counters)
                 counter.enabled = true;
             // Mode 33 is written as "CTR3Ud".
             d.counters[3].mode = 33;
             // 16 analog words + 4 counters × 2 words + 1 port word = 25 words = 50 bytes.
             d.digital = {"port", true, 0};
         },
         {"AI0Se10V(Counts)",  "AI1Se10V(Counts)",  "AI2Se10V(Counts)",  "AI3Se10V(Counts)",  "AI4Se10V(Counts)",
          "AI5Se10V(Counts)",  "AI6Se10V(Counts)",  "AI7Se10V(Counts)",  "AI8Se10V(Counts)",  "AI9Se10V(Counts)",
          "AI10Se10V(Counts)", "AI11Se10V(Counts)", "AI12Se10V(Counts)", "AI13Se10V(Counts)", "AI14Se10V(Counts)",
          "AI15Se10V(Counts)", "CTR0Ctr",           "CTR1Ctr",           "CTR2Ctr",           "CTR3Ud",
          "DI0"},
         {"AI0", "AI1", "AI2", "AI3", "AI4", "AI5", "AI6", "AI7", "AI8", "AI9", "AI10", "AI11", "AI12", "AI13", "AI14",
          "AI15", "CTR0", "CTR1", "CTR2", "CTR3", "port"},
         50},
        {"nothing scanned", [](auto& d) { OnlyAnalog(d, {}); }, {}, {}, 0},
        {"codes no logger writes",
         [](auto& d) {
             OnlyAnalog(d, {0});
             // Units 7, counter format 8 and port format 3 are codes outside the known lists. The
             // units become "(Unknown)", the counter and port keep plain descriptors, and the port
             // loses its label; 1 + 2 + 1 words = 8 bytes.
             d.analog[0].units = 7;
             d.counters[0].enabled = true;
             d.counters[0].format = 8;
             d.digital = {"port", true, 3};
         },
         {"AI0Se10V(Unknown)", "CTR0Ctr", "DI0"}, {"AI0", "CTR0", ""}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const Recording recording = Make(c.change);
        USB2440QRTDataLog& log = *recording.log;
        ASSERT_TRUE(log.GetConfig());
        EXPECT_EQ(log.DataStart(), recording.layout.dataStart);
        EXPECT_EQ(log.ScanSize(), c.scanSize);
        EXPECT_EQ(log.ScanSize(), recording.layout.scanBytes);
        EXPECT_EQ(Descriptors(log), c.descriptors);
        EXPECT_EQ(Labels(log), c.labels);
        EXPECT_EQ(log.FileSize(), recording.layout.fileSize);
        // Three scans are written, and they count only when a scan has bytes.
        EXPECT_EQ(log.ScanCount(recording.layout.fileSize), c.scanSize ? 3u : 0u);
    }
}

TEST_F(USB2440QRTDataLogTest, IdentityOfTheRecordingLogger)
{
    // The product id, not the header's device type 250, picks type and name. 251 and 252 are the
    // named loggers, 238 and 240 are known types with no name, and no id gives PID 0 and
    // "Unknown". Serial texts are kept as written, "../up" included.
    const struct {
        std::optional<std::uint16_t> pid;
        std::optional<std::string> serial;
        std::uint32_t expectedPid;
        vtx::eDeviceType deviceType;
        std::string deviceName;
        std::string serialNo;
    } cases[] = {
        {251, "ABCDEFGHIJKL", 251, vtx::QRT_7727, "ZT-QRT-7727", "ABCDEFGHIJKL"},
        {252, "QRT-7", 252, vtx::QRT_7729, "ZT-QRT-7729", "QRT-7"},
        {238, "x", 238, vtx::VAR2440OZAR, "", "x"},
        {240, "../up", 240, vtx::USB2440QRT, "", "../up"},
        {std::nullopt, std::nullopt, 0, vtx::USB2440QRT, "Unknown", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedPid);
        const Recording recording = Make([&](auto& d) {
            d.deviceType = 250;
            d.productId = c.pid;
            d.serialNo = c.serial;
        });
        USB2440QRTDataLog& log = *recording.log;
        // Before GetConfig nothing has been decoded, so the name is empty, not "Unknown".
        EXPECT_EQ(log.DeviceName(), "");  // nothing decoded, nothing cached
        ASSERT_TRUE(log.GetConfig());
        EXPECT_EQ(log.PID(), c.expectedPid);
        EXPECT_EQ(log.DeviceType(), c.deviceType);
        EXPECT_EQ(log.DeviceName(), c.deviceName);
        EXPECT_EQ(log.SerialNo(), c.serialNo);
    }
}

TEST_F(USB2440QRTDataLogTest, CalibrationScalesTheAnalogColumns)
{
    const Recording recording = Make([](auto& d) {
        OnlyAnalog(d, {3, 5, 6});
        d.analog[3].range = 0;
        d.analog[3].units = 1;
        d.analog[5].range = 2;
        d.analog[6].units = 2;
        // Only channel 3 of the 30 V table is set; the others keep the identity pair, as channel 4
        // shows.
        d.cal30V.emplace();
        (*d.cal30V)[3] = {0.5f, -2.0f};
        // One 5 V pair serves every channel, so channel 7, which is not even scanned, gets it too.
        d.cal5V = mkdat::CalPair{1.5f, 4.0f};
    });
    USB2440QRTDataLog& log = *recording.log;
    ASSERT_TRUE(log.GetConfig());

    // Ranges 1 and 3 have no pair set here and give slope 1, offset 0.
    const struct {
        std::int32_t chan, range;
        double slope, offset;
    } pairs[] = {{3, 0, 0.5, -2.0}, {3, 2, 1.5, 4.0}, {7, 2, 1.5, 4.0}, {4, 0, 1.0, 0.0}, {3, 1, 1.0, 0.0}, {3, 3, 1.0, 0.0}};
    for (const auto& p : pairs) {
        const auto cal = log.CalFactors(p.chan, p.range);
        EXPECT_EQ(cal.slope, p.slope) << p.chan << " " << p.range;
        EXPECT_EQ(cal.offset, p.offset) << p.chan << " " << p.range;
    }

    auto item = log.ScanItemsStart();
    ASSERT_EQ(log.ScanItemsEnd() - item, 3);
    // Calibration acts on the raw code before scaling: volts = (0.5 × raw - 2) × 30 / 32768 - 30.
    const double volts30 = 30.0 / 32768;
    EXPECT_DOUBLE_EQ(item->slope, 0.5 * volts30);
    EXPECT_DOUBLE_EQ(item->offset, -2.0 * volts30 - 30.0);
    ++item;
    EXPECT_EQ(item->descriptor, "AI5Se5V(Counts)");
    // Counts on range 2 are written raw, so the item carries the calibration pair itself.
    EXPECT_DOUBLE_EQ(item->slope, 1.5);
    EXPECT_DOUBLE_EQ(item->offset, 4.0);
    ++item;
    // Channel 6 in millivolts on the default range: ±10000 mV, with no calibration.
    EXPECT_DOUBLE_EQ(item->slope, 10000.0 / 32768);
    EXPECT_DOUBLE_EQ(item->offset, -10000.0);
}

TEST_F(USB2440QRTDataLogTest, TimeBaseFromCreationTriggerAndPacing)
{
    // The trigger falls at creation + triggerMs, and 100 pre-trigger scans at 10 Hz take 10 s.
    // With the trigger at 5 s those scans would begin before the file, and the start stays at the
    // trigger, 5 s. At 20 s they begin at 10 s. At exactly 10 s they would begin with the file,
    // and the start is again the trigger, 10 s. Periods are 1e7 / rate ticks: 10 Hz gives 1000000
    // and 10 kHz gives 1000. External pacing or an empty pre-trigger phase gives 0. The largest
    // offset, 0xFFFFFFFF ms × 10000 ticks, still fits in 64 bits.
    const struct {
        const char* shape;
        bool external;
        std::uint32_t preScans;
        double preRate;
        double postRate;
        std::uint32_t triggerMs;
        std::int64_t start;  // after the creation time
        std::int64_t prePeriod;
        std::int64_t postPeriod;
    } cases[] = {
        {"external pacing", true, 100, 10, 10, 5000, 5 * kSecond, 0, 0},
        {"pre-trigger scans would start before the file", false, 100, 10, 10000, 5000, 5 * kSecond, kSecond / 10, 1000},
        {"pre-trigger scans start after the file", false, 100, 10, 10000, 20000, 10 * kSecond, kSecond / 10, 1000},
        {"pre-trigger scans start with the file", false, 100, 10, 10000, 10000, 10 * kSecond, kSecond / 10, 1000},
        {"no pre-trigger scans", false, 0, 10, 1000, 0, 0, 0, 10000},
        {"largest trigger offset", false, 0, 10, 10, 0xFFFFFFFF, 0xFFFFFFFFll * 10000, 0, kSecond / 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const Recording recording = Make([&](auto& d) {
            d.externalPacing = c.external;
            // Trigger type 1 in every case.
            d.trigType = 1;
            d.preScanCount = c.preScans;
            d.prePacerRate = c.preRate;
            d.postPacerRate = c.postRate;
            d.triggerOffsetMs = c.triggerMs;
        });
        USB2440QRTDataLog& log = *recording.log;
        ASSERT_TRUE(log.GetConfig());
        EXPECT_EQ(log.StartDateTime() - Created(), c.start);
        EXPECT_EQ(log.ScanPeriod(0), c.prePeriod);
        EXPECT_EQ(log.ScanPeriod(1), c.postPeriod);
    }
}

TEST_F(USB2440QRTDataLogTest, DamagedFilesGiveNoSettings)
{
    // Header words, end word included, of a file that is otherwise default.
    const auto headerWords = [] {
        mkdat::DatDescription d;
        // The size in words of a default header, end word included.
        return static_cast<std::uint32_t>(mkdat::HeaderBuilder(d).Words().size());
    };
    // With this padding the end word's last byte sits exactly at MaxHeaderBytes; two bytes more
    // push it past.
    const std::uint32_t padToLimit = USB2440QRTDataLog::MaxHeaderBytes - 2 * headerWords();
    const struct {
        const char* damage;
        Change change;
    } cases[] = {
        {"no end word", [](auto& d) { d.omitTerminator = true; }},
        {"cut inside the header", [](auto& d) { d.truncateTo = 40; }},
        {"empty", [](auto& d) { d.truncateTo = 0; }},
        {"one byte", [](auto& d) { d.truncateTo = 1; }},
        {"end word past the first 16 KiB", [&](auto& d) { d.headerPadBytes = padToLimit + 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        const Recording recording = Make(c.change);
        USB2440QRTDataLog& log = *recording.log;
        EXPECT_FALSE(log.GetConfig());
        EXPECT_EQ(log.Name(), "");
        // The name tries the header once: the rows ask for it on every paint.
        const std::uint32_t size = log.FileSize();
        // Growing the file changes neither the name nor the reported size: the failed read is not
        // repeated.
        std::ofstream(log.FilePath(), std::ios::binary | std::ios::app) << "grown";
        EXPECT_EQ(log.Name(), "");
        EXPECT_EQ(log.FileSize(), size);
        // A failed decode leaves every layout value at zero.
        EXPECT_EQ(log.DataStart(), 0u);
        EXPECT_EQ(log.ScanSize(), 0u);
        EXPECT_EQ(log.ScanItemsStart(), log.ScanItemsEnd());
        EXPECT_EQ(log.StartDateTime(), 0);
    }

    // The same header, its end word just inside the limit, decodes.
    const Recording atLimit = Make([&](auto& d) { d.headerPadBytes = padToLimit; });
    ASSERT_TRUE(atLimit.log->GetConfig());
    // The data begins right after the end word.
    EXPECT_EQ(atLimit.log->DataStart(), USB2440QRTDataLog::MaxHeaderBytes);

    // A scan-list count larger than the list ends with the list's last entry.
    const Recording oversized = Make([](auto& d) { d.scanListCount = 0xFFFF; });
    ASSERT_TRUE(oversized.log->GetConfig());
    EXPECT_EQ(oversized.log->DataStart(), oversized.layout.dataStart);
    EXPECT_EQ(oversized.log->ScanSize(), 16u);
}

TEST_F(USB2440QRTDataLogTest, CorruptedHeadersNeverYieldADataStartOffTheEndWord)
{
    // A counter and a bitwise port give the damage more header fields to hit.
    const Recording recording = Make([](auto& d) {
        d.counters[0].enabled = true;
        d.digital.enabled = true;
        d.digital.format = 16;
    });
    const std::string path = recording.log->FilePath();
    std::vector<char> original(recording.layout.fileSize);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(file);
    ASSERT_EQ(std::fread(original.data(), 1, original.size(), file), original.size());
    std::fclose(file);

    std::mt19937 random(7);
    // Damage lands only before dataStart, inside the header.
    const auto headerBytes = static_cast<std::uint32_t>(recording.layout.dataStart);
    int decoded = 0;
    for (int variant = 0; variant < 300; ++variant) {
        std::vector<char> bytes = original;
        const int changes = 1 + static_cast<int>(random() % 8);
        // 1..8 bytes replaced by random values.
        for (int i = 0; i < changes; ++i)
            bytes[random() % headerBytes] = static_cast<char>(random());
        // The same path for each variant, with a new item per variant, so nothing carries over.
        const std::string damaged = m_tree.Path("damaged.dat");
        file = std::fopen(damaged.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);

        USB2440QRTDataLog log;
        log.FileName(damaged);
        if (!log.GetConfig())
            continue;
        ++decoded;
        const std::uint32_t start = log.DataStart();
        // Whatever decodes must put the data start at an even offset inside the file, right after
        // a byte of 0xFF, and the scan size must match the decoded columns.
        ASSERT_GE(start, 2u) << variant;
        ASSERT_LE(start, bytes.size()) << variant;
        EXPECT_EQ(start % 2, 0u) << variant;
        EXPECT_EQ(static_cast<unsigned char>(bytes[start - 1]), 0xFF) << variant;
        std::uint32_t words = 0;
        for (auto item = log.ScanItemsStart(); item != log.ScanItemsEnd(); ++item)
            words += item->words;
        EXPECT_EQ(log.ScanSize(), 2 * words) << variant;
    }
    // Most damage hits texts and values, and the file still decodes.
    EXPECT_GT(decoded, 100);
}

TEST_F(USB2440QRTDataLogTest, TruncatedLastScanIsNotAScan)
{
    const Recording recording = Make();
    // Two whole 16-byte scans plus 5 bytes of a third.
    const std::uint64_t cut = recording.layout.dataStart + 2 * 16 + 5;
    fs::resize_file(recording.log->FilePath(), cut);
    // Decoded after the cut, so FileSize sees the shortened file.
    ASSERT_TRUE(recording.log->GetConfig());
    EXPECT_EQ(recording.log->FileSize(), cut);
    // The five stray bytes are not a scan.
    EXPECT_EQ(recording.log->ScanCount(cut), 2u);
}

TEST_F(USB2440QRTDataLogTest, ACollectedFileLandsInTheSameFolderWhetherOpenedBeforeOrNot)
{
    const auto card = std::make_shared<vtx::Location>("Card", m_tree.Root(), vtx::SD_DRIVE);
    const auto data = std::make_shared<vtx::Location>("Data", m_tree.Path("data"), vtx::DATA_FOLDER);
    // Paths built in the data folder include the device name.
    data->PathBuilder()->InsertDeviceName(true);
    std::vector<std::string> folders;
    for (const bool opened : {false, true}) {
        // Product id 251, the logger whose name the last check looks for.
        const Recording recording = Make([](auto& d) { d.productId = 251; });
        recording.log->Loc(card);
        // One pass decodes the header first and one leaves it to AddItem; both must pick the same
        // folder.
        if (opened)
            recording.log->GetConfig();
        vtx::ItemList items;
        vtx::CopyFailures failures;
        const auto copy = data->AddItem(items, recording.log, failures);
        ASSERT_TRUE(copy);
        folders.push_back(vtx::PathText::Parent(copy->FilePath()));
    }
    EXPECT_EQ(folders[0], folders[1]);
    EXPECT_NE(folders[0].find("ZT-QRT-7727"), std::string::npos) << folders[0];
}

TEST_F(USB2440QRTDataLogTest, SettingsAreDecodedWhenFirstNeeded)
{
    // The factory's DATA_LOG item is this class.
    const auto listed = std::dynamic_pointer_cast<USB2440QRTDataLog>(vtx::ItemFactory::Make(vtx::DATA_LOG));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->FileExtension(), "dat");
    EXPECT_EQ(listed->FileType(), vtx::DATA_LOG);


    const Recording recording = Make([](auto& d) { d.name = "Run 7"; });
    USB2440QRTDataLog& log = *recording.log;
    // DeviceType answers before any decode, with the default type.
    EXPECT_EQ(log.DeviceType(), vtx::USB2440QRT);
    EXPECT_FALSE(log.Config());
    // Name and DataStart answer without any call to GetConfig.
    EXPECT_EQ(log.Name(), "Run 7");
    EXPECT_EQ(log.DataStart(), recording.layout.dataStart);

    const auto settings = log.GetConfig();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Name(), "Run 7");
    // A second GetConfig returns the cached object.
    EXPECT_EQ(log.GetConfig(), settings);
    // Load decodes again into a new settings object; the unchanged name shows that the item's own
    // file was read.
    log.Load("/ignored.dat");
    EXPECT_NE(log.Config(), settings);
    EXPECT_EQ(log.Config()->Name(), "Run 7");

    USB2440QRTDataLog missing;
    missing.FileName(m_tree.Path("missing.dat"));
    // A missing file yields no settings, and Load leaves Config empty.
    EXPECT_FALSE(missing.ExtractConfig());
    missing.Load("");
    EXPECT_FALSE(missing.Config());
    EXPECT_EQ(missing.Name(), "");
}

} // namespace
