/*
 * Tests DataLog: the defaults of a fresh item, SaveAs copying a data file together with its event
 * file, the texts SaveError reports, refusing copies onto the recording itself, DeleteFiles,
 * event-file lookup across letter cases, device names, time-stamp types and destination paths. A
 * test-wide fchmod replacement, switched by a flag while a ChmodRefused object lives, lets one
 * test copy onto a target that refuses permissions. Each test works in its own TempTree. TearDown
 * destroys the LocationsManager singleton so that locations one test registers are gone before the
 * next test starts.
 */
#include "datalog/DataLog.h"

#include "locations/Location.h"
#include "locations/LocationType.h"
#include "locations/LocationsManager.h"
#include "locations/PathBuilder.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/FileCreationTime.h"

#include "../support/FileSizeLimit.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using vtx::DataLog;
using vtx::eTimeStampType;
using vtx::test::TempTree;
namespace fs = std::filesystem;

namespace {

// Read by the fchmod replacement; atomic so setting and reading it need no further locking.
std::atomic<bool> g_chmodRefused{false};

// Stands in for a FAT card, which refuses to be given permissions: while the
// object lives, every fchmod of this program fails as the card's does.
class ChmodRefused {
public:
    ChmodRefused() { g_chmodRefused = true; }
    ~ChmodRefused() { g_chmodRefused = false; }
    ChmodRefused(const ChmodRefused&) = delete;
    ChmodRefused& operator=(const ChmodRefused&) = delete;
};

} // namespace

// A definition of fchmod in the test program is linked ahead of the C library's, so calls made
// anywhere in this program reach it. When the flag is off it passes the call on to the next
// definition.
extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    if (g_chmodRefused) {
        errno = EPERM;
        return -1;
    }
    // The real function is looked up once, on the first call that is not refused; a function-local
    // static is initialised only once, even across threads.
    static const auto real = reinterpret_cast<int (*)(int, mode_t)>(::dlsym(RTLD_NEXT, "fchmod"));
    return real(fd, mode);
}

namespace {

class DataLogTest : public ::testing::Test {
protected:
    // Several tests register locations in the LocationsManager singleton, so it is reset after
    // each test.
    void TearDown() override { vtx::LocationsManager::destroy(); }

    // A data file "run.1.dat" with its event file, recorded at a known time.
    std::shared_ptr<DataLog> Recording(const std::string& folder = "card")
    {
        const std::string path = m_tree.File(folder + "/run.1.dat", "scan words");
        m_tree.File(folder + "/run.1.evt", "events");
        // times[0] keeps the access time as it is, and times[1] sets the modification time to
        // 1273219200 s plus 250000000 ns, the figures the SaveAs test later expects as the copy's
        // creation time.
        const timespec times[2] = {{0, UTIME_OMIT}, {1273219200, 250000000}};
        EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        auto log = std::make_shared<DataLog>();
        log->FileName(path);
        return log;
    }
    // Sorted names of the folder's direct entries, so comparisons do not depend on directory order
    // and show any leftover temporary files.
    std::vector<std::string> Leaves(const std::string& folder) const
    {
        std::vector<std::string> leaves;
        for (const auto& entry : fs::directory_iterator(m_tree.Path(folder)))
            leaves.push_back(entry.path().filename().string());
        std::sort(leaves.begin(), leaves.end());
        return leaves;
    }

    TempTree m_tree;
};

TEST_F(DataLogTest, NewItemIsADataFile)
{
    DataLog log;
    // A fresh item reports the dat extension and .csv as its destination extension, with no
    // product id, start time, scan periods or settings.
    EXPECT_EQ(log.FileExtension(), "dat");
    EXPECT_EQ(log.FileType(), vtx::DATA_LOG);
    EXPECT_EQ(log.DestExtension(), ".csv");
    EXPECT_EQ(log.PID(), 0u);
    EXPECT_EQ(log.StartDateTime(), 0);
    EXPECT_EQ(log.ScanPeriod(0), 0);
    EXPECT_EQ(log.ScanPeriod(1), 0);
    EXPECT_FALSE(log.Config());
    EXPECT_FALSE(log.GetConfig());
    // Without settings, Save fails whether or not it is given a path.
    EXPECT_FALSE(log.Save());
    EXPECT_FALSE(log.Save("/tmp/x.dat"));
}

TEST_F(DataLogTest, SaveAsCopiesTheRecordingWithItsCreationTimes)
{
    const auto log = Recording();
    // An existing target longer than the source; the exact read that follows shows the copy
    // replaced it and did not write over it in place and leave its tail.
    m_tree.File("out/copy.dat", "an older, longer copy");

    ASSERT_TRUE(log->SaveAs(m_tree.Path("out/copy.dat")));
    EXPECT_EQ(m_tree.Read("out/copy.dat"), "scan words");
    EXPECT_EQ(m_tree.Read("out/copy.evt"), "events");
    // Only the copied pair is left at the target, with no temporary file beside it.
    EXPECT_EQ(Leaves("out"), (std::vector<std::string>{"copy.dat", "copy.evt"}));
    const auto created = vtx::FileCreationTime::Of(m_tree.Path("out/copy.dat"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->tv_sec, 1273219200);
    EXPECT_EQ(created->tv_nsec, 250000000);
    const auto eventsCreated = vtx::FileCreationTime::Of(m_tree.Path("out/copy.evt"));
    const auto ownCreated = vtx::FileCreationTime::Of(m_tree.Path("card/run.1.evt"));
    ASSERT_TRUE(eventsCreated && ownCreated);
    // The copied event file takes the creation time of the source's own event file, not the time
    // set on the data file.
    EXPECT_EQ(eventsCreated->tv_sec, ownCreated->tv_sec);
    EXPECT_EQ(eventsCreated->tv_nsec, ownCreated->tv_nsec);

    // Missing folders are made; a folder target takes the stem alone, and a
    // copy not named as a data file has no event file.
    ASSERT_TRUE(log->SaveAs(m_tree.Path("new/deeper/copy.dat")));
    EXPECT_EQ(m_tree.Read("new/deeper/copy.dat"), "scan words");
    // A folder target yields a copy named by the stem alone, "run.1" with no extension, and no
    // event file beside it.
    ASSERT_TRUE(log->SaveAs(m_tree.Path("out")));
    EXPECT_EQ(Leaves("out"), (std::vector<std::string>{"copy.dat", "copy.evt", "run.1"}));
    // A relative target lies beside the data file.
    ASSERT_TRUE(log->SaveAs("sub/rel.dat"));
    EXPECT_EQ(m_tree.Read("card/sub/rel.dat"), "scan words");
    EXPECT_EQ(Leaves("card/sub"), (std::vector<std::string>{"rel.dat", "rel.evt"}));
    EXPECT_EQ(Leaves("card"), (std::vector<std::string>{"run.1.dat", "run.1.evt", "sub"}));
}

TEST_F(DataLogTest, SaveAsOverAnotherRecordingLeavesNoEventFileOfItBesideTheCopy)
{
    // Source with and without an event file (in the loggers' two spellings),
    // onto a target with and without one.
    const struct {
        const char* sourceEvents;  // extension of the source's event file; none when empty
        const char* targetEvents;  // extension of the target's event file; none when empty
        bool targetData;           // the target's data file is there
        // Sorted names left in the folder after the copy, not counting the source's own U1.*
        // files.
        std::vector<std::string> after;
    } cases[] = {
        {"evt", "evt", true, {"A1.dat", "A1.evt"}},
        {"evt", "", true, {"A1.dat", "A1.evt"}},
        {"", "evt", true, {"A1.dat"}},
        {"", "", true, {"A1.dat"}},
        {"", "evt", false, {"A1.dat"}},
        {"EVT", "evt", true, {"A1.EVT", "A1.dat"}},
        {"evt", "EVT", true, {"A1.dat", "A1.evt"}},
    };
    // In each case the target ends with the source's event file under the source's spelling, or
    // with none, and any event file the target had is removed; with an "EVT" source over an "evt"
    // target, A1.EVT remains and A1.evt goes.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("source ") + (*c.sourceEvents ? c.sourceEvents : "alone") + ", target "
                     + (*c.targetEvents ? c.targetEvents : "alone") + (c.targetData ? "" : " without data file"));
        fs::remove_all(m_tree.Path("data"));
        auto log = std::make_shared<DataLog>();
        log->FileName(m_tree.File("data/U1.dat", "U1 scans"));
        if (*c.sourceEvents)
            m_tree.File(std::string("data/U1.") + c.sourceEvents, "U1 events");
        if (c.targetData)
            m_tree.File("data/A1.dat", "TankA scans");
        if (*c.targetEvents)
            m_tree.File(std::string("data/A1.") + c.targetEvents, "TankA events");

        std::vector<std::string> replaced;
        if (c.targetData)
            replaced.push_back(m_tree.Path("data/A1.dat"));
        if (*c.targetEvents)
            replaced.push_back(m_tree.Path(std::string("data/A1.") + c.targetEvents));
        // SaveAsReplaces lists ahead of time the files at the target that a copy would overwrite
        // or remove: the data file first, then the event file.
        EXPECT_EQ(log->SaveAsReplaces(m_tree.Path("data/A1.dat")), replaced);

        ASSERT_TRUE(log->SaveAs(m_tree.Path("data/A1.dat"))) << log->SaveError();
        EXPECT_EQ(m_tree.Read("data/A1.dat"), "U1 scans");
        std::vector<std::string> leaves = Leaves("data");
        // Only the target's files are compared; the source is checked apart below and must survive
        // each copy.
        std::erase_if(leaves, [](const std::string& leaf) { return leaf.starts_with("U1."); });
        EXPECT_EQ(leaves, c.after);
        if (*c.sourceEvents) {
            EXPECT_EQ(m_tree.Read(std::string("data/A1.") + c.sourceEvents), "U1 events");
        }
        EXPECT_TRUE(m_tree.Exists("data/U1.dat"));
    }
}

TEST_F(DataLogTest, AFailedCopyOfARecordingLeavesThePairAtTheTargetAsItWas)
{
    const struct {
        const char* name;
        bool sourceEvents;
        // The limit is a number of bytes, so 4 is too small for the 8-byte "U1 scans", and 10 fits
        // the data but not the 17-byte "U1 events, longer".
        std::uint64_t room;     // bytes a file may grow to; 0 for no limit
        bool eventsAFolder;     // the target's "event file" is a folder that cannot go
        const char* reason;
    } cases[] = {
        {"no room for the data file", true, 4, false, "File too large"},
        {"room for the data file, not its event file", true, 10, false, "A1.evt: File too large"},
        {"another recording's event file that cannot go", false, 0, true, "A1.evt: Is a directory"},
    };
    // In every case the failed copy leaves the target's data file and folder listing exactly as
    // they were, and SaveError names the failure; a failure on the event file is prefixed with its
    // name, "A1.evt: ".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_tree.Path("data"));
        auto log = std::make_shared<DataLog>();
        log->FileName(m_tree.File("data/U1.dat", "U1 scans"));
        if (c.sourceEvents)
            m_tree.File("data/U1.evt", "U1 events, longer");
        m_tree.File("data/A1.dat", "TankA scans");
        if (c.eventsAFolder)
            m_tree.File("data/A1.evt/inner", "TankA events");
        else
            m_tree.File("data/A1.evt", "TankA events");
        const std::vector<std::string> before = Leaves("data");
        {
            // The limit lasts only for this block, so the checks below run without it; a room of 0
            // sets no limit.
            std::unique_ptr<vtx::test::FileSizeLimit> full(c.room ? new vtx::test::FileSizeLimit(c.room) : nullptr);
            EXPECT_FALSE(log->SaveAs(m_tree.Path("data/A1.dat")));
        }
        EXPECT_EQ(log->SaveError(), c.reason);
        EXPECT_EQ(m_tree.Read("data/A1.dat"), "TankA scans");
        // The same listing before and after shows that no half-written copy or temporary file was
        // left behind.
        EXPECT_EQ(Leaves("data"), before);
        if (!c.eventsAFolder) {
            EXPECT_EQ(m_tree.Read("data/A1.evt"), "TankA events");
        }
    }

    // Onto the recording's own event file: refused, the events kept.
    auto log = std::make_shared<DataLog>();
    log->FileName(m_tree.Path("data/U1.dat"));
    m_tree.File("data/U1.evt", "U1 events");
    // A target that is the recording's own event file is refused with a message of its own, and
    // the events are kept.
    EXPECT_FALSE(log->SaveAs(m_tree.Path("data/U1.evt")));
    EXPECT_EQ(log->SaveError(), "it is the recording's own event file");
    EXPECT_EQ(m_tree.Read("data/U1.evt"), "U1 events");
}

TEST_F(DataLogTest, SaveAsReplacesALinkAtTheTargetWithACopyInTheSourcesPermissions)
{
    // The source is given 0640, the file behind the link 0600, so the copy's mode shows which one
    // it took.
    const auto log = Recording();
    ASSERT_EQ(::chmod(m_tree.Path("card/run.1.dat").c_str(), 0640), 0);
    const std::string named = m_tree.File("elsewhere/kept.dat", "kept");
    ASSERT_EQ(::chmod(named.c_str(), 0600), 0);
    const std::string target = m_tree.Folder("out") + "/copy.dat";
    fs::create_symlink(named, target);

    // The symbolic link at the target is replaced by a regular file with the source's mode, and
    // the file it pointed to keeps its content.
    ASSERT_TRUE(log->SaveAs(target));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(m_tree.Read("out/copy.dat"), "scan words");
    EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(m_tree.Read("elsewhere/kept.dat"), "kept");
    EXPECT_EQ(Leaves("out"), (std::vector<std::string>{"copy.dat", "copy.evt"}));
}

TEST_F(DataLogTest, SaveAsOntoACardThatRefusesPermissionsStillCopies)
{
    // Every fchmod fails while fat lives, and SaveAs still succeeds, so a refusal to set
    // permissions does not fail the copy.
    const auto log = Recording();
    const std::string target = m_tree.Folder("fat") + "/copy.dat";
    {
        const ChmodRefused fat;
        ASSERT_TRUE(log->SaveAs(target)) << log->SaveError();
    }
    EXPECT_EQ(m_tree.Read("fat/copy.dat"), "scan words");
    EXPECT_EQ(Leaves("fat"), (std::vector<std::string>{"copy.dat", "copy.evt"}));
}

TEST_F(DataLogTest, SaveAsOntoItselfIsRefusedByEverySpelling)
{
    const auto log = Recording();
    const std::string self = m_tree.Path("card/run.1.dat");
    ASSERT_EQ(::link(self.c_str(), m_tree.Path("card/hard.dat").c_str()), 0);
    fs::create_symlink(self, m_tree.Path("card/soft.dat"));

    // Six spellings of the same file: absolute, with "./", with "../", relative to the data file's
    // folder, a hard link and a symbolic link. Each is refused, and the data stays intact.
    for (const std::string& target : {self, m_tree.Path("card/./run.1.dat"), m_tree.Path("card/../card/run.1.dat"),
                                      std::string("run.1.dat"), m_tree.Path("card/hard.dat"), m_tree.Path("card/soft.dat")}) {
        EXPECT_FALSE(log->SaveAs(target)) << target;
        EXPECT_EQ(m_tree.Read("card/run.1.dat"), "scan words") << target;
    }
    // The refused copies add nothing to the folder beyond the two links made above.
    EXPECT_EQ(Leaves("card"), (std::vector<std::string>{"hard.dat", "run.1.dat", "run.1.evt", "soft.dat"}));
}

TEST_F(DataLogTest, SaveAsFailsCleanly)
{
    DataLog missing;
    missing.FileName(m_tree.Path("card/missing.dat"));
    // A missing source fails with the system's error text and creates no output file.
    EXPECT_FALSE(missing.SaveAs(m_tree.Path("out.dat")));
    EXPECT_EQ(missing.SaveError(), "No such file or directory");
    EXPECT_FALSE(m_tree.Exists("out.dat"));

    // Nowhere to resolve a relative target against.
    DataLog homeless;
    // A bare name with no folder and no owner location leaves a relative target nowhere to go.
    homeless.FileNameSafeSet("x");
    EXPECT_FALSE(homeless.SaveAs("copy.dat"));
    EXPECT_EQ(homeless.SaveError(), "no folder to put the copy in");

    // A relative target without a folder lies in the owner's folder.
    const auto owner = std::make_shared<vtx::Location>("Card", m_tree.Path("card"), vtx::SD_DRIVE);
    m_tree.File("card/owned.dat", "owned");
    DataLog owned;
    owned.FileNameSafeSet("owned");
    // The owner location supplies the folder for a bare file name, so both the item's own file and
    // the relative copy lie in card.
    owned.Loc(owner);
    EXPECT_TRUE(owned.SaveAs("copy.dat"));
    EXPECT_EQ(owned.FileDirectory(), m_tree.Path("card"));
    EXPECT_EQ(m_tree.Read("card/copy.dat"), "owned");

    // The target's place is a non-empty folder: the copy cannot take it.
    const auto log = Recording();
    // A non-empty folder "run.1" takes the name that a folder target gives the copy, so the copy
    // into busy cannot be made.
    m_tree.File("busy/run.1/inner", "x");
    EXPECT_FALSE(log->SaveAs(m_tree.Path("busy")));
    EXPECT_EQ(log->SaveError(), "Is a directory");
    EXPECT_FALSE(log->SaveAs(m_tree.Path("card/run.1.dat")));
    // Copying onto the data file itself is refused with a message that differs from the one for
    // the event file.
    EXPECT_EQ(log->SaveError(), "it is the file itself");
    // A success leaves no reason standing.
    EXPECT_TRUE(log->SaveAs(m_tree.Path("out.dat")));
    EXPECT_EQ(log->SaveError(), "");
    // Neither failed copy changed busy, whose only entry is still the folder in its way.
    EXPECT_EQ(Leaves("busy"), std::vector<std::string>{"run.1"});
}

TEST_F(DataLogTest, DeleteFilesRemovesDataAndEventFile)
{
    const auto log = Recording();
    // A file sharing the stem but with another extension is not part of the recording and must
    // survive.
    m_tree.File("card/run.1.csv", "kept");
    EXPECT_TRUE(log->DeleteFiles());
    EXPECT_EQ(Leaves("card"), std::vector<std::string>{"run.1.csv"});
    // Deleting again once both files are gone still returns true.
    EXPECT_TRUE(log->DeleteFiles());

    // An event "file" that cannot be removed fails the call; the data file
    // stays deleted.
    const auto other = Recording("other");
    fs::remove(m_tree.Path("other/run.1.evt"));
    m_tree.File("other/run.1.evt/inner", "x");
    // The event path is a non-empty folder, so the call fails, but the data file has already been
    // removed.
    EXPECT_FALSE(other->DeleteFiles());
    EXPECT_FALSE(m_tree.Exists("other/run.1.dat"));
}

TEST_F(DataLogTest, TheEventFileIsFoundInAnyLetterCaseTheExactOneFirst)
{
    const auto log = std::make_shared<DataLog>();
    log->FileName(m_tree.File("upper/LOG00005.DAT", "scans"));
    m_tree.File("upper/LOG00005.EVT", "events");
    m_tree.File("upper/LOG00006.DAT", "other scans");
    // With an uppercase data file, the uppercase event file is found, and DeleteFiles removes it
    // along with the data file while another recording's file stays.
    EXPECT_EQ(log->EventFilePath(), m_tree.Path("upper/LOG00005.EVT"));
    EXPECT_TRUE(log->DeleteFiles());
    EXPECT_EQ(Leaves("upper"), std::vector<std::string>{"LOG00006.DAT"});

    const auto both = std::make_shared<DataLog>();
    both->FileName(m_tree.File("both/run.dat", "scans"));
    m_tree.File("both/run.Evt", "second");
    // With only run.Evt present it is taken; once run.evt also exists, the lowercase spelling
    // wins.
    EXPECT_EQ(both->EventFilePath(), m_tree.Path("both/run.Evt"));
    m_tree.File("both/run.evt", "first");
    EXPECT_EQ(both->EventFilePath(), m_tree.Path("both/run.evt"));
    // Without any, the name it would have.
    const auto alone = std::make_shared<DataLog>();
    alone->FileName(m_tree.File("alone/A.DAT", "scans"));
    // When no event file exists, the path has the lowercase "evt" extension, even beside an
    // uppercase data file.
    EXPECT_EQ(alone->EventFilePath(), m_tree.Path("alone/A.evt"));
}

TEST_F(DataLogTest, DeviceNameNeedsSettingsAndAKnownProductId)
{
    DataLog log;
    log.PID(251);
    // Without settings, even a known product id gives no name.
    EXPECT_EQ(log.DeviceName(), "");
    log.Config(std::make_shared<vtx::qrt7700::USB2440QRTConfig>(vtx::USB2440QRT));
    EXPECT_EQ(log.DeviceName(), "ZT-QRT-7727");
    log.PID(250);
    // Once worked out, the name is kept, so changing the product id afterwards does not change it.
    EXPECT_EQ(log.DeviceName(), "ZT-QRT-7727");  // cached

    // Each of these product ids yields no name with the same settings.
    for (const std::uint32_t pid : {238u, 240u, 7u}) {
        DataLog unnamed;
        unnamed.Config(std::make_shared<vtx::qrt7700::USB2440QRTConfig>(vtx::USB2440QRT));
        unnamed.PID(pid);
        EXPECT_EQ(unnamed.DeviceName(), "") << pid;
    }
}

TEST_F(DataLogTest, TimeStampTypeLivesInTheSettings)
{
    DataLog log;
    log.TimeStampType(eTimeStampType::DateAndTime);
    // Without settings there is nowhere to store the type, so the setter is ignored and the getter
    // reports None.
    EXPECT_EQ(log.TimeStampType(), eTimeStampType::None);

    const auto settings = std::make_shared<vtx::qrt7700::USB2440QRTConfig>(vtx::USB2440QRT);
    log.Config(settings);
    // Fresh USB2440QRT settings start at TimeOfDay.
    EXPECT_EQ(log.TimeStampType(), eTimeStampType::TimeOfDay);
    log.TimeStampType(eTimeStampType::SortableDateAndTime);
    // The setter writes into the shared settings object itself.
    EXPECT_EQ(settings->TimeStamp(), eTimeStampType::SortableDateAndTime);
    // A code no time stamp is written for means no time column at all.
    settings->TimeStamp(static_cast<eTimeStampType>(3));
    EXPECT_EQ(log.TimeStampType(), eTimeStampType::None);
}

TEST_F(DataLogTest, DestinationTextsWithoutADestinationFolder)
{
    const auto owner = std::make_shared<vtx::Location>("Data", m_tree.Root(), vtx::DATA_FOLDER);
    DataLog log;
    log.Loc(owner);

    // A full destination path is split into its folder, its stem and an extension without the dot.
    log.DestFileName(m_tree.Path("out/run.txt"));
    EXPECT_EQ(log.DestDirectory(), m_tree.Path("out"));
    EXPECT_EQ(log.DestFileName(), "run");
    EXPECT_EQ(log.DestExtension(), "txt");
    EXPECT_EQ(log.DestPath(), m_tree.Path("out/run.txt"));
    // The relative destination is the path below the owner location's folder.
    EXPECT_EQ(log.RelativeDestination(), "out/run.txt");

    // The cache holds until the directory changes.
    log.DestExtension(".csv");
    // The relative destination is cached, so changing only the extension leaves it as it was.
    EXPECT_EQ(log.RelativeDestination(), "out/run.txt");
    // Given a file's path, the directory setter takes that file's folder, "else", and the new
    // folder drops the cached relative path.
    log.DestDirectory(m_tree.File("else/existing.csv", ""));
    EXPECT_EQ(log.DestDirectory(), m_tree.Path("else"));
    EXPECT_EQ(log.RelativeDestination(), "else/run.csv");

    // Outside the owner's folder, and a mere prefix of it, the path stays whole.
    log.DestDirectorySafeSet(m_tree.Root() + "2/x");
    // A folder whose path merely starts with the owner's path as text lies outside it, so the path
    // is kept whole and absolute.
    EXPECT_EQ(log.RelativeDestination(), m_tree.Root() + "2/x/run.csv");
    log.DestFileName("plain");
    log.DestFileNameSafeSet("raw.name");
    // The raw setter keeps "raw.name" as given, yet DestPath builds "raw.csv" from it.
    EXPECT_EQ(log.DestFileName(), "raw.name");
    EXPECT_EQ(log.DestDirectory(), m_tree.Root() + "2/x");
    EXPECT_EQ(log.DestPath(), m_tree.Root() + "2/x/raw.csv");
}

TEST_F(DataLogTest, DestinationIsTheDataFolderRegisteredForTheLogger)
{
    const auto card = std::make_shared<vtx::Location>("Card", m_tree.Path("card"), vtx::SD_DRIVE);
    const auto data = std::make_shared<vtx::Location>("Data", m_tree.Path("data"), vtx::DATA_FOLDER);
    const auto other = std::make_shared<vtx::Location>("Other", m_tree.Path("other"), vtx::DATA_FOLDER);
    auto& registry = vtx::LocationsManager::instance();
    ASSERT_TRUE(registry.Add(card));
    ASSERT_TRUE(registry.Add(data));
    ASSERT_TRUE(registry.Add(other));

    DataLog log;
    log.FileName(m_tree.File("card/20100507/log00001.dat", ""));
    log.Loc(card);
    log.SerialNo("123456789012");
    // With no destination chosen for this serial number, the registered data folder "data" serves,
    // not "other".
    EXPECT_EQ(log.Destination(), data);
    // The path joins destination, serial number, the recording's date folder 20100507 written as
    // 2010-05-07, and the stem with .csv.
    EXPECT_EQ(log.DestPath(), m_tree.Path("data/123456789012/2010-05-07/log00001.csv"));
    EXPECT_EQ(log.DestDirectory(), m_tree.Path("data/123456789012/2010-05-07"));
    EXPECT_EQ(log.DestFileName(), "log00001");
    EXPECT_EQ(log.RelativeDestination(), "123456789012/2010-05-07/log00001.csv");

    // The first destination's rules stay the item's own.
    data->PathBuilder()->DataLogBaseName("run");
    other->PathBuilder()->InsertDeviceSerialNo(false);
    registry.DefaultDataLogDestination("123456789012", other);
    EXPECT_EQ(log.Destination(), other);
    // The destination now follows the registry, but the path keeps the serial number and takes
    // "run" in place of "log", both from data's rules.
    EXPECT_EQ(log.DestPath(), m_tree.Path("other/123456789012/2010-05-07/run00001.csv"));
    EXPECT_EQ(log.RelativeDestination(), "123456789012/2010-05-07/run00001.csv");

    // Choosing a destination adopts its rules and names it for the logger.
    log.Destination(other);
    EXPECT_EQ(registry.DefaultDataLogDestination("123456789012"), other);
    EXPECT_EQ(log.DestDirectory(), m_tree.Path("other/2010-05-07"));
    EXPECT_EQ(log.RelativeDestination(), "2010-05-07/log00001.csv");
    EXPECT_EQ(log.DestPath(), m_tree.Path("other/2010-05-07/log00001.csv"));

    log.Destination(nullptr);
    // Clearing the choice drops the registration, and the registry falls back to data.
    EXPECT_EQ(registry.DefaultDataLogDestination("123456789012"), data);
}

TEST_F(DataLogTest, BuildDestPathUsesTheAdoptedRules)
{
    DataLog log;
    log.FileName("/media/CARD/20100507/log00001.dat");
    log.SerialNo("../../etc");
    // A serial number from a file never leaves the destination folder.
    EXPECT_EQ(log.BuildDestPath("20100507/log00001.dat"), ".._.._etc/2010-05-07/log00001.csv");

    auto rules = std::make_shared<vtx::PathBuilder>();
    rules->InsertDeviceSerialNo(false);
    rules->DataLogBaseName("run");
    log.PathBuilderSet(rules);
    // After PathBuilderSet, BuildDestPath gives the same result as those rules called with an
    // empty second argument and the item's serial number.
    EXPECT_EQ(log.BuildDestPath("20100507/log00001.dat"), rules->GetDestPath("20100507/log00001.dat", "", "../../etc"));
}

} // namespace
