#include "datalog/USB2440QRTCSVLog.h"

#include "locations/Location.h"
#include "platform/FileCreationTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using vtx::qrt7700::USB2440QRTCSVLog;

namespace {

// The head of a CSV file as a conversion writes it, with a data line after
// the column rows that must never be taken for a header line.
const char kConverted[] =
    "Settings: NA\r\n"
    "Device: ZT-QRT-7727\r\n"
    "Serial No: QRT-00012345\r\n"
    "Start Time: 03/29/2026 01:59:58\r\n"
    "Pre-Trigger Scan Count: 100\r\n"
    "Pre-Trigger Scan Rate(Hz): 0.5\r\n"
    "Post-Trigger Scan Count: 2000\r\n"
    "Post-Trigger Scan Rate: 10000\r\n"
    "Notes: first run\r\n"
    "\r\n"
    ", AI0SeDiff10V(Volts)\r\n"
    "Scan#, AI0\r\n"
    "Serial No: not a header line\r\n";

class CSVLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = fs::temp_directory_path() / (std::string("tallix-csvlog-") + info->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::string Path(const std::string& relative) const { return (m_root / relative).string(); }

    std::string Write(const std::string& relative, const std::string& text) const
    {
        const std::string path = Path(relative);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static std::shared_ptr<USB2440QRTCSVLog> ItemFor(const std::string& path)
    {
        auto item = std::make_shared<USB2440QRTCSVLog>();
        item->FileName(path);
        return item;
    }

    fs::path m_root;
};

TEST_F(CSVLogTest, NewItemIsAnEmptyCSVFile)
{
    const USB2440QRTCSVLog item;
    EXPECT_EQ(item.FileType(), vtx::CSV_LOG);
    EXPECT_EQ(item.FileExtension(), "csv");
    EXPECT_EQ(item.PreTriggerRate(), 0.0);
}

TEST_F(CSVLogTest, ConvertedHeaderGivesDeviceAndSerialAndStopsAtColumnRow)
{
    const auto item = ItemFor(Write("run.csv", kConverted));
    EXPECT_EQ(item->SerialNo(), "QRT-00012345");
    EXPECT_EQ(item->DeviceName(), "ZT-QRT-7727");
    EXPECT_EQ(item->SettingsName(), "NA");
    EXPECT_EQ(item->StartTime(), "03/29/2026 01:59:58");
    EXPECT_EQ(item->PreTriggerCount(), 100u);
    EXPECT_EQ(item->PreTriggerRate(), 0.5);
    EXPECT_EQ(item->PostTriggerCount(), 2000u);
    EXPECT_EQ(item->PostTriggerRate(), 10000.0);
}

TEST_F(CSVLogTest, ParseLineTakesOneLineByTheFirstKeyItHolds)
{
    USB2440QRTCSVLog item;
    EXPECT_FALSE(item.ParseLine("Pre-Trigger Scan Rate(Hz): External"));
    EXPECT_EQ(item.PreTriggerRate(), -1.0);
    EXPECT_FALSE(item.ParseLine("Post-Trigger Scan Rate: External"));
    EXPECT_EQ(item.PostTriggerRate(), -1.0);

    struct CountCase {
        const char* value;
        std::uint32_t count;
    };
    const CountCase counts[] = {
        {"010", 8},        {"0x1F", 31},     {"  42", 42},       {"12abc", 12},
        {"abc", 0},        {"0x", 0},        {"-1", 4294967295u}, {"99999999999", 4294967295u},
    };
    for (const CountCase& c : counts) {
        item.ParseLine(std::string("Post-Trigger Scan Count: ") + c.value);
        EXPECT_EQ(item.PostTriggerCount(), c.count) << c.value;
    }
    item.ParseLine("Pre-Trigger Scan Rate(Hz): 2.5e3");
    EXPECT_EQ(item.PreTriggerRate(), 2500.0);
    item.ParseLine("Pre-Trigger Scan Rate(Hz): fast");
    EXPECT_EQ(item.PreTriggerRate(), 0.0);

    // "Settings" is tested before "Serial".
    item.ParseLine("Serial No: Settings B");
    EXPECT_EQ(item.SettingsName(), "Settings B");
    EXPECT_EQ(item.SerialNo(), "");

    // No value: no colon, or only blanks after it.
    item.ParseLine("Device: ZT-QRT-7725");
    item.ParseLine("Device:   ");
    item.ParseLine("Device ZT-QRT-7729");
    EXPECT_EQ(item.DeviceName(), "ZT-QRT-7725");

    EXPECT_FALSE(item.ParseLine("Notes: Serial No: 1"));
    EXPECT_FALSE(item.ParseLine(""));
    EXPECT_TRUE(item.ParseLine("Scan#, Scan Time, AI0"));
}

TEST_F(CSVLogTest, ForeignFileGivesNothingAndLongLineEndsTheReading)
{
    const auto foreign = ItemFor(Write("foreign.csv", "a,b,c\n1,2,3\n4,5,6"));
    EXPECT_EQ(foreign->DeviceName(), "");
    EXPECT_EQ(foreign->SerialNo(), "");

    // A line with no line end at the end of the file still counts.
    EXPECT_EQ(ItemFor(Write("last.csv", "x\nSerial No: 7"))->SerialNo(), "7");

    const std::string longLine(300, 'x');
    const auto item = ItemFor(Write("long.csv", "Device: ZT-QRT-7729\r\n" + longLine + "\r\nSerial No: 1\r\n"));
    EXPECT_EQ(item->DeviceName(), "ZT-QRT-7729");
    EXPECT_EQ(item->SerialNo(), "");
}

TEST_F(CSVLogTest, EmptyFieldIsReadAgainButATakenOneIsKept)
{
    const auto item = ItemFor(Write("late.csv", "Device: ZT-QRT-7725\r\n"));
    EXPECT_EQ(item->SerialNo(), "");
    EXPECT_EQ(item->DeviceName(), "ZT-QRT-7725");
    Write("late.csv", "Device: ZT-QRT-7729\r\nSerial No: 42\r\n");
    EXPECT_EQ(item->SerialNo(), "42");
    Write("late.csv", "Device: ZT-QRT-7727\r\nSerial No: 43\r\n");
    EXPECT_EQ(item->SerialNo(), "42");
    EXPECT_EQ(item->DeviceName(), "ZT-QRT-7729");
}

TEST_F(CSVLogTest, LoadReadsTheGivenPathRelativeToTheItemsFolder)
{
    Write("other.csv", "Serial No: 99\r\n");
    Write("dir.csv/inner.csv", "Serial No: 1\r\n");
    USB2440QRTCSVLog item;
    item.FileName(Path("mine.csv"));

    item.Load("missing.csv");
    item.Load(Path("dir.csv"));
    EXPECT_EQ(item.SerialNo(), "");
    item.Load("other.csv");
    EXPECT_EQ(item.SerialNo(), "99");
}

TEST_F(CSVLogTest, SaveAsCopiesAndRefusesTheItemsOwnFile)
{
    const std::string source = Write("data/run.csv", kConverted);
    const auto item = ItemFor(source);

    const std::string spellings[] = {source, Path("data/./run.csv"), "run.csv"};
    for (const std::string& target : spellings)
        EXPECT_FALSE(item->SaveAs(target)) << target;
    fs::create_symlink(source, Path("data/link.csv"));
    EXPECT_FALSE(item->SaveAs(Path("data/link.csv")));
    EXPECT_EQ(Read(source), kConverted);

    // An existing folder takes the stem, without extension; parents are made.
    fs::create_directories(Path("copies"));
    EXPECT_TRUE(item->SaveAs(Path("copies")));
    EXPECT_EQ(Read(Path("copies/run")), kConverted);
    EXPECT_TRUE(item->SaveAs(Path("deep/er/copy.csv")));
    EXPECT_EQ(Read(Path("deep/er/copy.csv")), kConverted);

    // A relative target lies in the item's folder; an existing file is replaced.
    Write("data/old.csv", "old");
    EXPECT_TRUE(item->SaveAs("old.csv"));
    EXPECT_EQ(Read(Path("data/old.csv")), kConverted);

    // No temporary file is left beside the copies.
    for (const auto& entry : fs::directory_iterator(Path("data")))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(CSVLogTest, SaveAsKeepsTheRecordingTimeAndFailsWithoutSource)
{
    const std::string source = Write("run.csv", kConverted);
    const timespec created{1700000000, 0};
    vtx::FileCreationTime::Install(vtx::FileCreationTime::Fixed(created));
    const auto item = ItemFor(source);
    const bool copied = item->SaveAs(Path("copy.csv"));
    vtx::FileCreationTime::Install(nullptr);
    ASSERT_TRUE(copied);
    const auto copyTime = vtx::FileCreationTime::FromFileSystem(Path("copy.csv"));
    ASSERT_TRUE(copyTime);
    EXPECT_EQ(copyTime->tv_sec, created.tv_sec);

    Write("keep.csv", "keep");
    const auto missing = ItemFor(Path("gone.csv"));
    EXPECT_FALSE(missing->SaveAs(Path("keep.csv")));
    EXPECT_EQ(Read(Path("keep.csv")), "keep");
}

TEST_F(CSVLogTest, SaveAsWithoutFolderUsesTheOwningLocation)
{
    Write("loc/run.csv", kConverted);
    const auto location = std::make_shared<vtx::Location>("Data", Path("loc"), vtx::DATA_FOLDER);
    auto item = std::make_shared<USB2440QRTCSVLog>();
    item->FileNameSafeSet("run");
    item->Loc(location);
    EXPECT_TRUE(item->SaveAs("copy.csv"));
    EXPECT_EQ(item->FileDirectory(), Path("loc"));
    EXPECT_EQ(Read(Path("loc/copy.csv")), kConverted);
}

TEST_F(CSVLogTest, FolderScanListsCSVFilesAsConvertedCSVItems)
{
    Write("data/sub/run.CSV", kConverted);
    const auto location = std::make_shared<vtx::Location>("Data", Path("data"), vtx::DATA_FOLDER);
    vtx::ItemList items;
    location->Enumerate(items, Path("data"), vtx::CSV_LOG, 0);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0]->Children().size(), 1u);
    const vtx::LocationItemPtr item = items[0]->Children()[0];
    ASSERT_TRUE(std::dynamic_pointer_cast<USB2440QRTCSVLog>(item));
    EXPECT_EQ(item->FileType(), vtx::CSV_LOG);
    EXPECT_EQ(item->SerialNo(), "QRT-00012345");
}

TEST_F(CSVLogTest, DeleteFilesRemovesOnlyTheCSVFile)
{
    const std::string csv = Write("run.csv", kConverted);
    Write("run.dat", "d");
    Write("run.evt", "e");
    const auto item = ItemFor(csv);
    EXPECT_TRUE(item->DeleteFiles());
    EXPECT_FALSE(fs::exists(csv));
    EXPECT_TRUE(fs::exists(Path("run.dat")));
    EXPECT_TRUE(fs::exists(Path("run.evt")));
    EXPECT_TRUE(item->DeleteFiles());
}

} // namespace
