#include "locations/DeviceStorage.h"

#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/LinuxVolumes.h"

#include "../support/FakeVolumes.h"
#include "../support/ItemTree.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A card taken out and mounted again, with no readiness test while it was out,
// is read anew: by the kernel's unique mount id where it offers one, by the
// mount-table id or the removal the drive is told of where not.
using namespace vtx;
using vtx::test::Describe;
using vtx::test::TempTree;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

void WriteSettings(const std::string& path, const std::string& name)
{
    qrt7700::USB2440QRTConfig settings(QRT_7729);
    settings.Name(name);
    ASSERT_TRUE(settings.Save(path));
}

// Installs volumes as the model's for the object's life.
class InstalledVolumes {
public:
    explicit InstalledVolumes(std::shared_ptr<Volumes> volumes) : m_previous(Volumes::Install(std::move(volumes))) {}
    ~InstalledVolumes() { Volumes::Install(m_previous); }
    InstalledVolumes(const InstalledVolumes&) = delete;
    InstalledVolumes& operator=(const InstalledVolumes&) = delete;

private:
    std::shared_ptr<Volumes> m_previous;
};

// The card's first mount: settings "First" and one recording, read by the
// drive, whose settings then get an edit that is never saved.
std::shared_ptr<Config> ReadFirstMount(DeviceStorage& drive, const TempTree& tree, const std::string& card)
{
    WriteSettings(card + "/log_cfg.set", "First");
    tree.File("CARD/20100507/log00001.dat", "first recording");
    EXPECT_TRUE(drive.Ready());
    EXPECT_EQ(Describe(drive.DataLogList(), card), (Lines{"20100507/", "  20100507/log00001.dat"}));
    const std::shared_ptr<Config> settings = drive.GetConfig();
    EXPECT_TRUE(settings && settings->Name() == "First");
    if (settings) {
        settings->Name("Edited");
        settings->SetDirty(true);
    }
    return settings;
}

// What the card holds at its second mount.
void RecordSecondMount(const TempTree& tree, const std::string& card)
{
    WriteSettings(card + "/log_cfg.set", "Second");
    tree.File("CARD/20100507/log00001.dat", "second recording");
    tree.File("CARD/20100508/log00002.dat", "new recording");
}

// The drive shows the second mount's card, tells the edit of the first as
// lost, once, and does not write it.
void ExpectSecondMountRead(DeviceStorage& drive, const std::string& card, const std::shared_ptr<Config>& edited)
{
    ASSERT_TRUE(drive.Ready());
    EXPECT_EQ(Describe(drive.DataLogList(), card),
        (Lines{"20100508/", "  20100508/log00002.dat", "20100507/", "  20100507/log00001.dat"}));
    ASSERT_TRUE(drive.GetConfig());
    EXPECT_EQ(drive.GetConfig()->Name(), "Second");
    const std::vector<std::shared_ptr<Config>> lost = drive.TakeLostSettings();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(lost[0] == edited);
    EXPECT_EQ(lost[0]->Name(), "Edited");
    EXPECT_TRUE(drive.TakeLostSettings().empty());
    // The record of the earlier mount is not written over the card's file.
    EXPECT_FALSE(edited->Save());
    const std::shared_ptr<Config> onCard = Config::Open(card + "/log_cfg.set");
    ASSERT_TRUE(onCard);
    EXPECT_EQ(onCard->Name(), "Second");
}

} // namespace

TEST(DeviceStorageMountTest, ACardMountedAgainIsReadAnewByWhicheverIdTheKernelOffers)
{
    struct Case {
        const char* what;
        bool uniqueIds;
        bool sameMountTableId;
        bool toldOfRemoval;
    };
    const Case cases[] = {
        {"the unique id tells, though the mount-table id is the same", true, true, false},
        {"without unique ids the mount-table id tells", false, false, false},
        {"without unique ids, under the same mount-table id, the removal told tells", false, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        TempTree tree;
        const std::string card = tree.Folder("CARD");
        const auto volumes = std::make_shared<FakeVolumes>(test.uniqueIds);
        volumes->AddCard(card, "LOGGER", 0x1A2B3C);
        const InstalledVolumes installed(volumes);
        const auto drive = std::make_shared<DeviceStorage>("card", card, QRT_7729);
        const std::shared_ptr<Config> edited = ReadFirstMount(*drive, tree, card);
        const VolumeInfo first = volumes->Volume(card);
        EXPECT_EQ(first.uniqueMountId != 0, test.uniqueIds);

        volumes->SetReady(card, false);
        if (test.toldOfRemoval)
            drive->Ready(false);
        RecordSecondMount(tree, card);
        if (test.sameMountTableId)
            volumes->Remount(card);
        else
            volumes->SetReady(card, true);
        EXPECT_EQ(volumes->Volume(card).mountId == first.mountId, test.sameMountTableId);
        ExpectSecondMountRead(*drive, card, edited);
    }
}

namespace {

// Runs body on a thread of its own in a private mount namespace, where it may
// mount without touching the rest of the system; its mounts go with the
// thread. Empty when body ran, else why it could not.
std::string WithPrivateMounts(const std::function<void()>& body)
{
    std::string refusal;
    std::thread thread([&] {
        if (::unshare(CLONE_NEWNS) != 0) {
            refusal = std::string("no private mount namespace: ") + std::strerror(errno);
            return;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            refusal = std::string("mounts cannot be made private: ") + std::strerror(errno);
            return;
        }
        body();
    });
    thread.join();
    return refusal;
}

} // namespace

TEST(DeviceStorageMountTest, ATmpfsMountedAgainIsReadAnew)
{
    TempTree tree;
    const std::string card = tree.Folder("CARD");
    // The tmpfs stands in for a FAT card: a removable block device in a sysfs
    // and udev data of the test's own, under the device number of the mount.
    const fs::path sys = tree.Folder("sys");
    const fs::path udev = tree.Folder("udev");
    tree.File("sys/devices/virtual/block/card/removable", "1\n");
    fs::create_directories(sys / "dev/block");
    const auto mount = [&] {
        if (::mount("tmpfs", card.c_str(), "tmpfs", 0, "size=1m") != 0)
            return std::string("tmpfs cannot be mounted: ") + std::strerror(errno);
        struct stat info {};
        EXPECT_EQ(::stat(card.c_str(), &info), 0);
        const std::string number = std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
        std::error_code exists;
        fs::create_symlink("../../devices/virtual/block/card", sys / "dev/block" / number, exists);
        tree.File("udev/b" + number,
            "E:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT32\nE:ID_FS_UUID=1A2B-3C4D\nE:ID_FS_LABEL=LOGGER\n");
        return std::string();
    };

    std::string skipped;
    const std::string refusal = WithPrivateMounts([&] {
        if (skipped = mount(); !skipped.empty())
            return;
        const auto volumes = std::make_shared<LinuxVolumes>("/proc/thread-self/mountinfo", sys.string(), udev.string());
        const InstalledVolumes installed(volumes);
        const auto drive = std::make_shared<DeviceStorage>("card", card, QRT_7729);
        const std::shared_ptr<Config> edited = ReadFirstMount(*drive, tree, card);
        const VolumeInfo first = volumes->Volume(card);
        EXPECT_EQ(first.serialNumber, 0x1A2B3C4Du);

        ASSERT_EQ(::umount(card.c_str()), 0) << std::strerror(errno);
        ASSERT_EQ(mount(), "");
        RecordSecondMount(tree, card);
        const VolumeInfo second = volumes->Volume(card);
        // The kernel commonly gives the new mount the freed mount-table id;
        // where it offers unique ids, those differ at every mount. Where it
        // offers none, only the removal told (as the window tells it) makes
        // sure the drive reads the card anew.
        if (first.uniqueMountId != 0)
            EXPECT_NE(second.uniqueMountId, first.uniqueMountId);
        else
            drive->Ready(false);
        ExpectSecondMountRead(*drive, card, edited);
        EXPECT_EQ(::umount(card.c_str()), 0) << std::strerror(errno);
    });
    if (!refusal.empty() || !skipped.empty())
        GTEST_SKIP() << refusal << skipped;
}
