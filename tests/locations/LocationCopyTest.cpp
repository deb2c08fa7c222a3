/*
 * Exercises copying card items into a data-folder Location with AddItem, and listing them there.
 * The fixture builds a card and a data Location over one temporary tree. OnCard writes a file
 * whose header names serial 123456789012, so copies land under that serial and a date folder made
 * from the card folder's name; Listed turns a path into an item. Each test calls AddItem, then
 * checks the returned item, the CopyFailures entries (source path plus reason), the bytes on disk
 * and the listing Describe prints, which follows the descending order of ItemPtrGreaterThan.
 */
#include "locations/ItemFactory.h"
#include "locations/Location.h"
#include "locations/LocationItemNode.h"
#include "mkdat/DatDescription.h"
#include "mkdat/HeaderBuilder.h"
#include "platform/FileCreationTime.h"
#include "platform/FileStamp.h"

#include "../support/ItemTree.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vtx;
using vtx::test::Describe;
using vtx::test::TempTree;
using Lines = std::vector<std::string>;

namespace {

// The bytes of a recording of the logger with the serial number
// 123456789012: a data file's header, then scans, whose bytes the test picks.
std::string Recorded(const std::string& scans)
{
    // HeaderBuilder gives 16-bit words from the description, of which only the serial number is
    // set; the tests expect copies of such files under a folder named by that serial.
    mkdat::DatDescription description;
    description.serialNo = "123456789012";
    std::string bytes;
    // Each word is written low byte first, so a word of 0x1234 becomes the bytes 0x34, 0x12.
    for (const std::uint16_t word : mkdat::HeaderBuilder(description).Words()) {
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    return bytes + scans;
}

class LocationCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both locations sit under one temporary root, so adding Root means adding a folder that
        // holds the data location.
        m_card = std::make_shared<Location>("Card", m_tree.Folder("card"), SD_DRIVE);
        m_data = std::make_shared<Location>("Data", m_tree.Folder("data"), DATA_FOLDER);
    }

    // A listed file of the card: a data file holds a recording (see
    // Recorded), a CSV file names the logger in its header.
    LocationItemPtr OnCard(const std::string& relative, std::int32_t type, int level, const std::string& bytes)
    {
        // Data files get the recorded header and CSV files a serial line in front of the given
        // bytes; any other type is written as given and carries no serial.
        std::string contents = bytes;
        if (type == DATA_LOG)
            contents = Recorded(bytes);
        else if (type == CSV_LOG)
            contents = "Serial Number: 123456789012\r\n" + bytes;
        return Listed(m_tree.File("card/" + relative, contents), type, level);
    }

    LocationItemPtr Listed(const std::string& path, std::int32_t type, int level)
    {
        // When ItemFactory::Make gives no item, a bare item still carries the path, type, level
        // and card, so a test can hand AddItem paths that are folders or missing.
        if (LocationItemPtr item = ItemFactory::Make(type, path, level, m_card, FileStamp::Of(path)))
            return item;
        auto item = std::make_shared<LocationItem>();
        item->FileName(path);
        item->FileType(type);
        item->Level(level);
        item->Loc(m_card);
        return item;
    }

    static void SetRecordingTime(const std::string& path)
    {
        // Access time first, modification time second, half a second apart, so the creation time
        // checked on the copy shows which of the two it took.
        const timespec times[2] = {{1273219200, 0}, {1273219200, 500000000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    TempTree m_tree;
    std::shared_ptr<Location> m_card;
    std::shared_ptr<Location> m_data;
    // The data location's list, which AddItem fills and Describe prints.
    ItemList m_items;
    // Collects failures across AddItem calls within one test, so tests clear it before counting
    // again.
    CopyFailures m_failures;
};

TEST_F(LocationCopyTest, DataFileGoesWithItsEventsWhereThePathRulesSay)
{
    const LocationItemPtr source = OnCard("20100507/log12345.dat", DATA_LOG, 1, "scans");
    m_tree.File("card/20100507/log12345.evt", "events");
    SetRecordingTime(source->FilePath());

    const LocationItemPtr copy = m_data->AddItem(m_items, source, m_failures);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(m_failures.empty());
    // The serial from the header gives the first folder, and the card's 20100507 folder becomes
    // 2010-05-07.
    EXPECT_EQ(copy->FilePath(), m_tree.Path("data/123456789012/2010-05-07/log12345.dat"));
    EXPECT_EQ(copy->FileName(), "log12345");
    EXPECT_EQ(copy->FileExtension(), "dat");
    EXPECT_EQ(copy->FileType(), DATA_LOG);
    EXPECT_EQ(copy->Loc().lock(), m_data);
    // Listed in the nodes of its folders, as a scan of the data folder lists it.
    EXPECT_EQ(Describe(m_items, m_tree.Path("data")),
              (Lines{"123456789012/", "  123456789012/2010-05-07/", "    123456789012/2010-05-07/log12345.dat"}));
    ASSERT_EQ(m_items.size(), 1u);
    // The copy is the very item held by the date node under the serial node, not an equal one.
    EXPECT_EQ(m_items[0]->Children().at(0)->Children(), ItemList{copy});
    EXPECT_EQ(m_tree.Read("data/123456789012/2010-05-07/log12345.dat"), Recorded("scans"));
    EXPECT_EQ(m_tree.Read("data/123456789012/2010-05-07/log12345.evt"), "events");
    const auto created = FileCreationTime::FromFileSystem(copy->FilePath());
    ASSERT_TRUE(created);
    // The copy's creation time equals the source's modification time, to the nanosecond.
    EXPECT_EQ(created->tv_sec, 1273219200);
    EXPECT_EQ(created->tv_nsec, 500000000);

    // A second copy would overwrite: refused, and the first stays as it is.
    m_tree.File("card/20100507/log12345.dat", Recorded("changed"));
    // The card file now holds other bytes, but the copy is refused before any of them are written.
    EXPECT_EQ(m_data->AddItem(m_items, source, m_failures), nullptr);
    ASSERT_EQ(m_failures.size(), 1u);
    // The recording is named by its data file; the reason names the event
    // file that stopped the pair.
    EXPECT_EQ(m_failures[0].path, source->FilePath());
    EXPECT_EQ(m_failures[0].reason, m_tree.Path("data/123456789012/2010-05-07/log12345.evt") + " already exists");
    EXPECT_EQ(m_tree.Read("data/123456789012/2010-05-07/log12345.dat"), Recorded("scans"));
    // Still three lines: a refused copy adds nothing to the list.
    EXPECT_EQ(Describe(m_items, m_tree.Path("data")).size(), 3u);
}

TEST_F(LocationCopyTest, AnUpperCaseEventFileTravelsWithItsDataFile)
{
    const LocationItemPtr source = OnCard("20100507/LOG00005.DAT", DATA_LOG, 1, "scans");
    m_tree.File("card/20100507/LOG00005.EVT", "events");

    const LocationItemPtr copy = m_data->AddItem(m_items, source, m_failures);
    ASSERT_NE(copy, nullptr);
    // Both upper-case extensions are kept on the copies; the name is read from the returned item.
    EXPECT_EQ(m_tree.Read("data/123456789012/2010-05-07/" + copy->FileName() + ".DAT"), Recorded("scans"));
    EXPECT_EQ(m_tree.Read("data/123456789012/2010-05-07/" + copy->FileName() + ".EVT"), "events");

    // Not copied again: the recording is named by its data file as the card
    // spells it.
    EXPECT_EQ(m_data->AddItem(m_items, source, m_failures), nullptr);
    ASSERT_EQ(m_failures.size(), 1u);
    EXPECT_EQ(m_failures[0].path, m_tree.Path("card/20100507/LOG00005.DAT"));
    EXPECT_EQ(m_failures[0].reason,
              m_tree.Path("data/123456789012/2010-05-07/" + copy->FileName() + ".EVT") + " already exists");
}

TEST_F(LocationCopyTest, AnEventFileInTheWayStopsTheWholeCopy)
{
    const LocationItemPtr source = OnCard("20100507/log00001.dat", DATA_LOG, 1, "scans");
    m_tree.File("card/20100507/log00001.evt", "events");
    m_tree.File("data/123456789012/2010-05-07/log00001.evt", "older events");

    // The event file already at the target stops the data file too, so no half of the pair is
    // written.
    EXPECT_EQ(m_data->AddItem(m_items, source, m_failures), nullptr);
    ASSERT_EQ(m_failures.size(), 1u);
    EXPECT_EQ(m_failures[0].path, m_tree.Path("card/20100507/log00001.dat"));
    EXPECT_EQ(m_failures[0].reason, m_tree.Path("data/123456789012/2010-05-07/log00001.evt") + " already exists");
    EXPECT_FALSE(m_tree.Exists("data/123456789012/2010-05-07/log00001.dat"));
    EXPECT_EQ(m_tree.Read("data/123456789012/2010-05-07/log00001.evt"), "older events");
    EXPECT_TRUE(m_items.empty());
}

TEST_F(LocationCopyTest, ALaterCopyCompletesAPairCutOffBeforeItsEventFileButNoOtherFile)
{
    const LocationItemPtr source = OnCard("20100507/log00004.dat", DATA_LOG, 1, "scans");
    m_tree.File("card/20100507/log00004.evt", "events");
    // A copy killed between its two files left the data file alone, and the
    // folder lists it.
    m_tree.File("data/123456789012/2010-05-07/log00004.dat", Recorded("scans"));
    // A scan of the data folder, with data and CSV logs in the mask, lists the lone data file
    // first.
    m_data->Enumerate(m_items, m_tree.Path("data"), DATA_LOG | CSV_LOG, 0);
    const LocationItemPtr listed = m_data->GetItem(m_items, m_tree.Path("data/123456789012/2010-05-07/log00004.dat"));
    ASSERT_NE(listed, nullptr);

    // The same bytes under the same name count as the same recording: AddItem hands back the item
    // listed already and only writes the missing event file.
    EXPECT_EQ(m_data->AddItem(m_items, source, m_failures), listed);
    EXPECT_TRUE(m_failures.empty());
    EXPECT_EQ(m_tree.Read("data/123456789012/2010-05-07/log00004.evt"), "events");
    EXPECT_EQ(Describe(m_items, m_tree.Path("data")).size(), 3u);

    // A data file of other bytes under that name is another recording.
    const LocationItemPtr other = OnCard("20100507/log00005.dat", DATA_LOG, 1, "scans");
    m_tree.File("card/20100507/log00005.evt", "events");
    m_tree.File("data/123456789012/2010-05-07/log00005.dat", Recorded("scanz"));
    // The header is equal but the scans differ by one byte, so the file at the target is another
    // recording and is named as the file in the way.
    EXPECT_EQ(m_data->AddItem(m_items, other, m_failures), nullptr);
    ASSERT_EQ(m_failures.size(), 1u);
    EXPECT_EQ(m_failures[0].reason, m_tree.Path("data/123456789012/2010-05-07/log00005.dat") + " already exists");
    EXPECT_FALSE(m_tree.Exists("data/123456789012/2010-05-07/log00005.evt"));
    EXPECT_EQ(m_tree.Read("data/123456789012/2010-05-07/log00005.dat"), Recorded("scanz"));
}

TEST_F(LocationCopyTest, AFolderCopyNamesTheFilesNotCopiedAndLeavesNoEmptyFolder)
{
    // Builds a card folder node holding the given children.
    const auto node = [this](const std::string& folder, const ItemList& children) {
        auto made = std::make_shared<LocationItemNode>();
        made->FileDirectorySafeSet(m_tree.Path("card/" + folder));
        made->FileExtensionSafeSet("");
        made->FileType(DATA_FOLDER_NODE);
        made->Children() = children;
        made->Loc(m_card);
        return made;
    };
    // 20100508: one file copies, one meets a file of its name. 20100509: its
    // only file is no regular file, found only once its folders are made.
    const LocationItemPtr copied = OnCard("20100508/log00001.dat", DATA_LOG, 1, "1");
    const LocationItemPtr taken = OnCard("20100508/log00002.dat", DATA_LOG, 1, "2");
    m_tree.File("data/123456789012/2010-05-08/log00002.dat", "older");
    // A folder with a data file's name stands where a file should be.
    m_tree.Folder("card/20100509/log00003.dat");
    const LocationItemPtr notAFile = Listed(m_tree.Path("card/20100509/log00003.dat"), DATA_LOG, 1);

    // The only child fails, so the node yields no item and the folders made on the way are removed
    // again.
    EXPECT_EQ(m_data->AddItem(m_items, node("20100509", {notAFile}), m_failures), nullptr);
    ASSERT_EQ(m_failures.size(), 1u);
    EXPECT_EQ(m_failures[0].path, notAFile->FilePath());
    EXPECT_EQ(m_failures[0].reason, "not a regular file");
    EXPECT_FALSE(m_tree.Exists("data/123456789012/2010-05-09"));
    EXPECT_FALSE(m_tree.Exists("data/20100509"));

    m_failures.clear();
    // One child copied is enough for the node to yield an item; the failure names only the child
    // that met an older file, which keeps its bytes.
    ASSERT_NE(m_data->AddItem(m_items, node("20100508", {taken, copied}), m_failures), nullptr);
    ASSERT_EQ(m_failures.size(), 1u);
    EXPECT_EQ(m_failures[0].path, taken->FilePath());
    EXPECT_EQ(m_failures[0].reason, m_tree.Path("data/123456789012/2010-05-08/log00002.dat") + " already exists");
    EXPECT_EQ(m_tree.Read("data/123456789012/2010-05-08/log00001.dat"), Recorded("1"));
    EXPECT_EQ(m_tree.Read("data/123456789012/2010-05-08/log00002.dat"), "older");
    EXPECT_FALSE(m_tree.Exists("data/20100508"));
    EXPECT_EQ(Describe(m_items, m_tree.Path("data")),
              (Lines{"123456789012/", "  123456789012/2010-05-08/", "    123456789012/2010-05-08/log00001.dat"}));
}

TEST_F(LocationCopyTest, AFolderAddedByPathHasItsRecordingsCopiedAsThoseOfAFolderNode)
{
    m_tree.File("elsewhere/20100510/log00007.dat", "scans");
    m_tree.File("elsewhere/20100510/log00007.evt", "events");
    m_tree.File("elsewhere/20100510/notes.txt");
    m_tree.File("elsewhere/20100510/more/run.csv", "csv");

    // Files of the folder go through the same rules as a folder node's children. The data file has
    // no recorded header, so it goes to a date folder with no serial folder above it.
    ASSERT_NE(m_data->AddItem(m_items, m_tree.Path("elsewhere/20100510"), m_failures), nullptr);
    EXPECT_TRUE(m_failures.empty());
    // The CSV file keeps its subfolder below the date folder; the text file is left behind, and
    // the event file goes along without being listed.
    EXPECT_EQ(Describe(m_items, m_tree.Path("data")),
              (Lines{"2010-05-10/", "  2010-05-10/more/", "    2010-05-10/more/run.csv", "  2010-05-10/log00007.dat"}));
    EXPECT_EQ(m_tree.Read("data/2010-05-10/log00007.evt"), "events");
    EXPECT_FALSE(m_tree.Exists("data/20100510"));
    EXPECT_FALSE(m_tree.Exists("data/2010-05-10/notes.txt"));

    // A folder that holds the location is not copied into it.
    EXPECT_EQ(m_data->AddItem(m_items, m_tree.Root(), m_failures), nullptr);
    ASSERT_EQ(m_failures.size(), 1u);
    EXPECT_EQ(m_failures[0].path, m_tree.Root());
    EXPECT_EQ(Describe(m_items, m_tree.Path("data")).size(), 4u);
}

TEST_F(LocationCopyTest, OtherKindsAndFoldersKeepTheirRelativePaths)
{
    m_tree.File("card/run.evt", "not copied with a CSV file");
    // A CSV file at the card's top goes straight under the serial folder, without the event file
    // of its name.
    EXPECT_EQ(m_data->AddItem(m_items, OnCard("run.csv", CSV_LOG, 0, "csv"), m_failures)->RelativePath(),
              "123456789012/run.csv");
    EXPECT_FALSE(m_tree.Exists("data/123456789012/run.evt"));
    // A settings file keeps its path relative to the card.
    EXPECT_EQ(m_data->AddItem(m_items, OnCard("cfg/log_cfg.set", SETTINGS_FILE, 1, "set"), m_failures)->RelativePath(),
              "cfg/log_cfg.set");
    EXPECT_EQ(m_tree.Read("data/cfg/log_cfg.set"), "set");
    // A device-info item yields no item yet reports no failure.
    EXPECT_EQ(m_data->AddItem(m_items, OnCard("info", DEVICE_INFO, 0, ""), m_failures), nullptr);
    EXPECT_TRUE(m_failures.empty());
    // A missing file's failure carries the system's text for a missing path.
    EXPECT_EQ(m_data->AddItem(m_items, Listed(m_tree.Path("card/gone.dat"), DATA_LOG, 0), m_failures), nullptr);
    ASSERT_EQ(m_failures.size(), 1u);
    EXPECT_EQ(m_failures[0].path, m_tree.Path("card/gone.dat"));
    EXPECT_EQ(m_failures[0].reason, "No such file or directory");
    m_failures.clear();

    auto node = std::make_shared<LocationItemNode>();
    node->FileDirectorySafeSet(m_tree.Path("card/20100508"));
    node->FileExtensionSafeSet("");
    node->FileType(DATA_FOLDER_NODE);
    node->Children().push_back(OnCard("20100508/log00002.dat", DATA_LOG, 1, "2"));
    node->Children().push_back(OnCard("20100508/log00001.dat", DATA_LOG, 1, "1"));
    node->Loc(m_card);
    // The node yields the copy of its first child, log00002.
    const LocationItemPtr copy = m_data->AddItem(m_items, node, m_failures);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(m_failures.empty());
    EXPECT_EQ(copy->FilePath(), m_tree.Path("data/123456789012/2010-05-08/log00002.dat"));
    // The children went where their rules send them and are listed there; no
    // folder is made for the node, which would hold none of them.
    EXPECT_FALSE(m_tree.Exists("data/20100508"));
    // Descending order again: cfg before the serial folder, run.csv before the date folder,
    // log00002 before log00001.
    EXPECT_EQ(Describe(m_items, m_tree.Path("data")),
              (Lines{"cfg/", "  cfg/log_cfg.set", "123456789012/", "  123456789012/run.csv",
                     "  123456789012/2010-05-08/", "    123456789012/2010-05-08/log00002.dat",
                     "    123456789012/2010-05-08/log00001.dat"}));
    EXPECT_EQ(m_tree.Read("data/123456789012/2010-05-08/log00001.dat"), Recorded("1"));

    // A folder whose children stay inside it is listed with them.
    auto kept = std::make_shared<LocationItemNode>();
    kept->FileDirectorySafeSet(m_tree.Path("card/cfg2"));
    kept->FileExtensionSafeSet("");
    kept->FileType(DATA_FOLDER_NODE);
    kept->Children().push_back(OnCard("cfg2/b.set", SETTINGS_FILE, 1, "b"));
    kept->Loc(m_card);
    // Its only child stays in cfg2, so a cfg2 folder node is made, returned and found by its path.
    const LocationItemPtr keptCopy = m_data->AddItem(m_items, kept, m_failures);
    ASSERT_NE(keptCopy, nullptr);
    EXPECT_EQ(m_data->GetItem(m_items, m_tree.Path("data/cfg2")), keptCopy);
    EXPECT_EQ(Describe(keptCopy->Children(), m_tree.Path("data")), Lines{"  cfg2/b.set"});
}

TEST_F(LocationCopyTest, AddingByPathListsFilesInsideAndCopiesFilesFromOutside)
{
    m_tree.File("data/20100507/log00001.dat");
    const std::string outside = m_tree.File("elsewhere/run7.dat", "run");
    m_tree.File("elsewhere/run7.evt", "run events");
    m_tree.File("elsewhere/upper.DAT");
    m_tree.File("elsewhere/notes.txt");
    m_tree.File("elsewhere/run7.csv");

    // A file already inside the location is listed where it is, at level 1 for its one folder.
    const LocationItemPtr inside = m_data->AddItem(m_items, m_tree.Path("data/20100507/log00001.dat"), m_failures);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->Level(), 1);
    // Relative paths are taken from the location. No file is made at this one here, yet it is
    // listed as CSV_LOG.
    const LocationItemPtr relative = m_data->AddItem(m_items, "20100508/a.csv", m_failures);
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->FilePath(), m_tree.Path("data/20100508/a.csv"));
    EXPECT_EQ(relative->FileType(), CSV_LOG);
    // A file from outside is copied to the top of the location, at level 0, with its event file.
    const LocationItemPtr copied = m_data->AddItem(m_items, outside, m_failures);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Level(), 0);
    EXPECT_EQ(m_tree.Read("data/run7.dat"), "run");
    EXPECT_EQ(m_tree.Read("data/run7.evt"), "run events");
    EXPECT_EQ(Describe(m_items, m_tree.Path("data")),
              (Lines{"run7.dat", "20100508/", "  20100508/a.csv", "20100507/", "  20100507/log00001.dat"}));

    EXPECT_TRUE(m_failures.empty());
    // A second copy is refused by the event file the first one left.
    EXPECT_EQ(m_data->AddItem(m_items, outside, m_failures), nullptr);
    ASSERT_EQ(m_failures.size(), 1u);
    EXPECT_EQ(m_failures[0].path, outside);
    EXPECT_EQ(m_failures[0].reason, m_tree.Path("data/run7.evt") + " already exists");
    // A text file and a lone event file yield no item; run7.evt is exempt from the existence check
    // because the first copy put it there.
    for (const std::string leaf : {"notes.txt", "run7.evt"}) {
        EXPECT_EQ(m_data->AddItem(m_items, m_tree.Path("elsewhere/" + leaf), m_failures), nullptr) << leaf;
        EXPECT_FALSE(m_tree.Exists("data/" + leaf) && leaf != "run7.evt") << leaf;
    }
    // A card's recording spelt in upper case is a recording all the same.
    const LocationItemPtr upper = m_data->AddItem(m_items, m_tree.Path("elsewhere/upper.DAT"), m_failures);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->FileType(), DATA_LOG);
    EXPECT_TRUE(m_tree.Exists("data/upper.DAT"));
    EXPECT_EQ(m_data->AddItem(m_items, m_tree.Path("elsewhere/missing.dat"), m_failures), nullptr);
    // A relative path that climbs out of the location names an outside file.
    EXPECT_NE(m_data->AddItem(m_items, "../elsewhere/run7.csv", m_failures), nullptr);
    EXPECT_TRUE(m_tree.Exists("data/run7.csv"));
    // Five top-level items: run7.dat, the two date folders, upper.DAT and run7.csv.
    EXPECT_EQ(m_items.size(), 5u);
}

} // namespace
