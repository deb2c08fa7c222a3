/*
 * Tests USB2440QRTCSVLog, the item for a CSV file converted from a recording, on files laid out by
 * TempTree. ParseLine reads one header line at a time into fields such as serial number, device,
 * settings name, start time and trigger counts and rates. Accessors read the file's header when
 * they are asked and their field is empty. Further tests cover Load with relative paths and SaveAs
 * copying: refusing the item's own file, folder and relative targets, the kept creation time and
 * the owning location's folder. The last tests cover folder enumeration and DeleteFiles.
 */
#include "datalog/USB2440QRTCSVLog.h"

#include "locations/Location.h"
#include "platform/FileCreationTime.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using vtx::qrt7700::USB2440QRTCSVLog;
using vtx::test::TempTree;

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
    // Only the file name is set; the header is read once an accessor needs it.
    static std::shared_ptr<USB2440QRTCSVLog> ItemFor(const std::string& path)
    {
        auto item = std::make_shared<USB2440QRTCSVLog>();
        item->FileName(path);
        return item;
    }

    // A fresh temporary tree for each test.
    TempTree m_tree;
};

TEST_F(CSVLogTest, NewItemIsAnEmptyCSVFile)
{
    // A default item has no file, so the rate is the initial 0.0 rather than a read value.
    const USB2440QRTCSVLog item;
    EXPECT_EQ(item.FileType(), vtx::CSV_LOG);
    EXPECT_EQ(item.FileExtension(), "csv");
    EXPECT_EQ(item.PreTriggerRate(), 0.0);
}

TEST_F(CSVLogTest, ConvertedHeaderGivesDeviceAndSerialAndStopsAtColumnRow)
{
    // The last kConverted line repeats "Serial No:" after the "Scan#" row, for which ParseLine
    // returns true (checked below); the serial must stay QRT-00012345.
    const auto item = ItemFor(m_tree.File("run.csv", kConverted));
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
    // An "External" rate stores -1, and ParseLine returns false.
    EXPECT_FALSE(item.ParseLine("Pre-Trigger Scan Rate(Hz): External"));
    EXPECT_EQ(item.PreTriggerRate(), -1.0);
    EXPECT_FALSE(item.ParseLine("Post-Trigger Scan Rate: External"));
    EXPECT_EQ(item.PostTriggerRate(), -1.0);

    struct CountCase {
        const char* value;
        std::uint32_t count;
    };
    // Counts take C integer prefixes: "010" is octal 8 and "0x1F" hex 31. Leading blanks are
    // skipped and trailing text ignored, text with no digits gives 0, and "-1" or too large a
    // value gives 4294967295.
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
    // Only "External" gives -1; other text that is not a number leaves 0.
    item.ParseLine("Pre-Trigger Scan Rate(Hz): fast");
    EXPECT_EQ(item.PreTriggerRate(), 0.0);

    // "Settings" is tested before "Serial".
    item.ParseLine("Serial No: Settings B");
    // The key is found even in the value part of the line, and the text after the colon becomes
    // the settings name.
    EXPECT_EQ(item.SettingsName(), "Settings B");
    EXPECT_EQ(item.SerialNo(), "");

    // No value: no colon, or only blanks after it.
    item.ParseLine("Device: ZT-QRT-7725");
    item.ParseLine("Device:   ");
    item.ParseLine("Device ZT-QRT-7729");
    // The first device name stays through both lines.
    EXPECT_EQ(item.DeviceName(), "ZT-QRT-7725");

    // A Notes line returns false even though it holds another key's text.
    EXPECT_FALSE(item.ParseLine("Notes: Serial No: 1"));
    EXPECT_FALSE(item.ParseLine(""));
    // The column row returns true, which ends the reading of a header.
    EXPECT_TRUE(item.ParseLine("Scan#, Scan Time, AI0"));
}

TEST_F(CSVLogTest, ForeignFileGivesNothingAndLongLineEndsTheReading)
{
    // A file with none of the keys leaves every field empty.
    const auto foreign = ItemFor(m_tree.File("foreign.csv", "a,b,c\n1,2,3\n4,5,6"));
    EXPECT_EQ(foreign->DeviceName(), "");
    EXPECT_EQ(foreign->SerialNo(), "");

    // A line with no line end at the end of the file still counts.
    EXPECT_EQ(ItemFor(m_tree.File("last.csv", "x\nSerial No: 7"))->SerialNo(), "7");

    // A 300-character line ends the reading: the device before it is set, and the serial after it
    // is not.
    const std::string longLine(300, 'x');
    const auto item = ItemFor(m_tree.File("long.csv", "Device: ZT-QRT-7729\r\n" + longLine + "\r\nSerial No: 1\r\n"));
    EXPECT_EQ(item->DeviceName(), "ZT-QRT-7729");
    EXPECT_EQ(item->SerialNo(), "");
}

TEST_F(CSVLogTest, EmptyFieldIsReadAgainButATakenOneIsKept)
{
    // After the first reading the serial is still empty.
    const auto item = ItemFor(m_tree.File("late.csv", "Device: ZT-QRT-7725\r\n"));
    EXPECT_EQ(item->SerialNo(), "");
    EXPECT_EQ(item->DeviceName(), "ZT-QRT-7725");
    // Asking for the empty serial reads the rewritten file again, and that reading also replaces
    // the device name with 7729.
    m_tree.File("late.csv", "Device: ZT-QRT-7729\r\nSerial No: 42\r\n");
    EXPECT_EQ(item->SerialNo(), "42");
    // A serial is now held, so asking again does not reread: serial and device both keep the
    // values of the second reading.
    m_tree.File("late.csv", "Device: ZT-QRT-7727\r\nSerial No: 43\r\n");
    EXPECT_EQ(item->SerialNo(), "42");
    EXPECT_EQ(item->DeviceName(), "ZT-QRT-7729");
}

TEST_F(CSVLogTest, LoadReadsTheGivenPathRelativeToTheItemsFolder)
{
    m_tree.File("other.csv", "Serial No: 99\r\n");
    // A folder named dir.csv: a path that exists but is not a file.
    m_tree.File("dir.csv/inner.csv", "Serial No: 1\r\n");
    USB2440QRTCSVLog item;
    item.FileName(m_tree.Path("mine.csv"));

    // A missing file and a folder both leave the fields empty.
    item.Load("missing.csv");
    item.Load(m_tree.Path("dir.csv"));
    EXPECT_EQ(item.SerialNo(), "");
    // Taken relative to the folder of mine.csv, so the tree's other.csv is read.
    item.Load("other.csv");
    EXPECT_EQ(item.SerialNo(), "99");
}

TEST_F(CSVLogTest, SaveAsCopiesAndRefusesTheItemsOwnFile)
{
    const std::string source = m_tree.File("data/run.csv", kConverted);
    const auto item = ItemFor(source);

    // The same file spelled three ways; the last is relative to the item's folder.
    const std::string spellings[] = {source, m_tree.Path("data/./run.csv"), "run.csv"};
    for (const std::string& target : spellings)
        EXPECT_FALSE(item->SaveAs(target)) << target;
    // A symlink to the source counts as the same file too.
    fs::create_symlink(source, m_tree.Path("data/link.csv"));
    EXPECT_FALSE(item->SaveAs(m_tree.Path("data/link.csv")));
    // Refused copies leave the source untouched.
    EXPECT_EQ(m_tree.Read("data/run.csv"), kConverted);

    // An existing folder takes the stem, without extension; parents are made.
    fs::create_directories(m_tree.Path("copies"));
    // A folder target gets the source's stem "run", with no extension.
    EXPECT_TRUE(item->SaveAs(m_tree.Path("copies")));
    EXPECT_EQ(m_tree.Read("copies/run"), kConverted);
    EXPECT_TRUE(item->SaveAs(m_tree.Path("deep/er/copy.csv")));
    EXPECT_EQ(m_tree.Read("deep/er/copy.csv"), kConverted);

    // A relative target lies in the item's folder; an existing file is replaced.
    m_tree.File("data/old.csv", "old");
    // "old.csv" resolves to data/old.csv and replaces its content.
    EXPECT_TRUE(item->SaveAs("old.csv"));
    EXPECT_EQ(m_tree.Read("data/old.csv"), kConverted);

    // No temporary file is left beside the copies.
    for (const auto& entry : fs::directory_iterator(m_tree.Path("data")))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(CSVLogTest, SaveAsKeepsTheRecordingTimeAndFailsWithoutSource)
{
    const std::string source = m_tree.File("run.csv", kConverted);
    const timespec created{1700000000, 0};
    // Until the hook is removed, every creation-time lookup gives the fixed time.
    vtx::FileCreationTime::Install(vtx::FileCreationTime::Fixed(created));
    const auto item = ItemFor(source);
    const bool copied = item->SaveAs(m_tree.Path("copy.csv"));
    // Removed before the assertion, so a failed copy cannot leave the hook installed, and the
    // copy's time below is read from the file system.
    vtx::FileCreationTime::Install(nullptr);
    ASSERT_TRUE(copied);
    const auto copyTime = vtx::FileCreationTime::FromFileSystem(m_tree.Path("copy.csv"));
    ASSERT_TRUE(copyTime);
    // Only whole seconds are compared.
    EXPECT_EQ(copyTime->tv_sec, created.tv_sec);

    m_tree.File("keep.csv", "keep");
    // The source of this item does not exist.
    const auto missing = ItemFor(m_tree.Path("gone.csv"));
    EXPECT_FALSE(missing->SaveAs(m_tree.Path("keep.csv")));
    // A failed copy leaves the target as it was.
    EXPECT_EQ(m_tree.Read("keep.csv"), "keep");
}

TEST_F(CSVLogTest, SaveAsWithoutFolderUsesTheOwningLocation)
{
    m_tree.File("loc/run.csv", kConverted);
    const auto location = std::make_shared<vtx::Location>("Data", m_tree.Path("loc"), vtx::DATA_FOLDER);
    auto item = std::make_shared<USB2440QRTCSVLog>();
    // Only a bare name is given, so the folder must come from the location.
    item->FileNameSafeSet("run");
    item->Loc(location);
    EXPECT_TRUE(item->SaveAs("copy.csv"));
    // FileDirectory now reports the location's folder.
    EXPECT_EQ(item->FileDirectory(), m_tree.Path("loc"));
    EXPECT_EQ(m_tree.Read("loc/copy.csv"), kConverted);
}

TEST_F(CSVLogTest, FolderScanListsCSVFilesAsConvertedCSVItems)
{
    // An upper-case extension, one folder down.
    m_tree.File("data/sub/run.CSV", kConverted);
    const auto location = std::make_shared<vtx::Location>("Data", m_tree.Path("data"), vtx::DATA_FOLDER);
    vtx::ItemList items;
    // items[0] is the subfolder, which holds the file as its one child.
    location->Enumerate(items, m_tree.Path("data"), vtx::CSV_LOG, 0);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0]->Children().size(), 1u);
    const vtx::LocationItemPtr item = items[0]->Children()[0];
    // The child is built as USB2440QRTCSVLog and reads its header like any other item.
    ASSERT_TRUE(std::dynamic_pointer_cast<USB2440QRTCSVLog>(item));
    EXPECT_EQ(item->FileType(), vtx::CSV_LOG);
    EXPECT_EQ(item->SerialNo(), "QRT-00012345");
}

TEST_F(CSVLogTest, DeleteFilesRemovesOnlyTheCSVFile)
{
    const std::string csv = m_tree.File("run.csv", kConverted);
    m_tree.File("run.dat", "d");
    m_tree.File("run.evt", "e");
    const auto item = ItemFor(csv);
    EXPECT_TRUE(item->DeleteFiles());
    EXPECT_FALSE(fs::exists(csv));
    EXPECT_TRUE(m_tree.Exists("run.dat"));
    EXPECT_TRUE(m_tree.Exists("run.evt"));
    // A second delete, with the file gone, still returns true.
    EXPECT_TRUE(item->DeleteFiles());
}

} // namespace
