/*
 * Checks that data-log items take their name, serial number and channel count from the header now
 * in their file, even when a file under the same path has been rewritten. Record writes a data
 * file through DatFileWriter, and Read pulls the same three facts back out of a USB2440QRTDataLog
 * item. The test swaps FakeVolumes in for the system volumes so it can take a card out and put it
 * back, and a guard reinstalls the previous volumes when the test ends. It covers a card and a
 * data folder in turn, then checks re-listing, ItemFactory::Again, copying and deletion through
 * items built before the rewrite.
 */
#include "datalog/USB2440QRTDataLog.h"
#include "locations/DeviceStorage.h"
#include "locations/ItemFactory.h"
#include "locations/Repository.h"
#include "mkdat/DatFileWriter.h"

#include "../support/FakeVolumes.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vtx;
using vtx::test::TempTree;

namespace {

// The three header facts a test compares; channels counts enabled analog channels.
struct Recording {
    std::string name;
    std::string serialNo;
    int channels = 1;
};

void Record(const std::string& path, const Recording& recording)
{
    mkdat::DatDescription description;
    description.name = recording.name;
    description.serialNo = recording.serialNo;
    // Channels 0 up to channels-1 are enabled and the rest of the 16 are off, so Second's 3
    // enables channels 0, 1 and 2.
    for (int channel = 0; channel < 16; ++channel)
        description.analog[static_cast<std::size_t>(channel)].enabled = channel < recording.channels;
    description.scans = 3;
    std::string error;
    // A fatal assertion in a void helper returns only from Record, so the calling test goes on and
    // reports its later mismatches too.
    ASSERT_TRUE(mkdat::DatFileWriter(description).Write(path, error)) << error;
}

// What a list and a conversion take from the header of the item's file.
Recording Read(const LocationItemPtr& item)
{
    // A null item or one of another type gives an empty Recording, which equals neither First nor
    // Second, so the comparison fails instead of dereferencing null.
    const auto log = std::dynamic_pointer_cast<qrt7700::USB2440QRTDataLog>(item);
    if (!log)
        return {};
    const std::string name = log->Name();
    // The channel count is the width of the item's scan-item range, which for First must come out
    // as 2.
    return {name, log->SerialNo(), static_cast<int>(log->ScanItemsEnd() - log->ScanItemsStart())};
}

// Found by argument-dependent lookup, so EXPECT_EQ can compare Recordings and PrintTo can show
// them on a failure.
bool operator==(const Recording& a, const Recording& b)
{
    return a.name == b.name && a.serialNo == b.serialNo && a.channels == b.channels;
}

void PrintTo(const Recording& recording, std::ostream* out)
{
    *out << recording.name << " " << recording.serialNo << " " << recording.channels << " channels";
}

// First and Second differ in every field, so a field read from a stale header shows up as a
// mismatch.
const Recording First{"First", "QRT-00000001", 2};
const Recording Second{"Second", "QRT-00000002", 3};

TEST(DataLogRereadTest, ARecordingUnderAUsedNameIsReadFromItsOwnHeader)
{
    TempTree tree;
    const auto volumes = std::make_shared<FakeVolumes>();
    // Install returns the volumes it replaces; Restore puts them back in its destructor, even when
    // a fatal assertion leaves the test early.
    const std::shared_ptr<Volumes> system = Volumes::Install(volumes);
    struct Restore {
        std::shared_ptr<Volumes> system;
        ~Restore() { Volumes::Install(system); }
    } restore{system};

    // A card taken out, recorded on under the same name and put back.
    const std::string card = tree.Folder("CARD");
    volumes->AddCard(card, "LOG", 0x1234);
    tree.Folder("CARD/20100507");
    const std::string onCard = tree.Path("CARD/20100507/LOG00001.DAT");
    Record(onCard, First);
    const auto drive = std::make_shared<DeviceStorage>("card", card, USB2440QRT);
    EXPECT_EQ(Read(drive->GetItem(drive->DataLogList(), onCard)), First);
    // Marking the card not ready and then ready again stands for taking it out and putting it
    // back; the second read must come from the new header and not from the item listed before.
    volumes->SetReady(card, false);
    Record(onCard, Second);
    volumes->SetReady(card, true);
    EXPECT_EQ(Read(drive->GetItem(drive->DataLogList(), onCard)), Second);

    // A data file replaced in a data folder: read again for a conversion at
    // once, and listed anew after a refresh.
    tree.Folder("data");
    const std::string inFolder = tree.Path("data/log00001.dat");
    Record(inFolder, First);
    const auto folder = std::make_shared<Repository>("Data", tree.Path("data"), DATA_FOLDER);
    const LocationItemPtr listed = folder->GetItem(folder->DataLogList(), inFolder);
    EXPECT_EQ(Read(listed), First);
    // Unchanged is true while the file on disk is still the one the item read, and rewriting it
    // turns it false.
    EXPECT_TRUE(listed->Unchanged());
    Record(inFolder, Second);
    EXPECT_FALSE(listed->Unchanged());
    // Again builds a fresh item for the same file, which keeps the owner location and relative
    // path, as the next lines check.
    const LocationItemPtr again = ItemFactory::Again(*listed);
    EXPECT_EQ(Read(again), Second);
    EXPECT_EQ(again->Loc().lock(), folder);
    EXPECT_EQ(again->RelativePath(), "log00001.dat");
    EXPECT_TRUE(again->Unchanged());
    // A copy collected from the old item is named by the file it copies.
    const auto collected = std::make_shared<Repository>("Collected", tree.Folder("collected"), DATA_FOLDER);
    CopyFailures failures;
    // The stale item is handed over, yet the copy's file name carries Second's serial number, so
    // the copy is named from the file's current header.
    const LocationItemPtr copy = collected->AddDataLog(listed, failures);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(failures.empty());
    EXPECT_NE(copy->FilePath().find("QRT-00000002"), std::string::npos) << copy->FilePath();
    EXPECT_EQ(Read(copy), Second);
    folder->RefreshDataList();
    EXPECT_EQ(Read(folder->GetItem(folder->DataLogList(), inFolder)), Second);

    // Neither old item deletes the file now under its name.
    EXPECT_FALSE(listed->DeleteFiles());
    EXPECT_TRUE(tree.Exists("data/log00001.dat"));
}

} // namespace
