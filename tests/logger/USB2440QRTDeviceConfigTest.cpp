/*
 * Checks how settings records move between the program and the settings area of simulated loggers
 * through USB2440QRTDevice. SetConfig, AddConfig and saving a new or edited record write the
 * encoded image behind a 16-bit length word at SettingsAddress. GetConfig reads that area once and
 * then keeps the record. The fixture attaches two loggers, alpha and beta, and lists them as
 * devices 0 and 1. Each test compares raw logger memory with Config image bytes and breaks reads,
 * writes or attachment through Change to check that a failure leaves both the logger and the
 * record unchanged.
 */
#include "SimulatedLoggers.h"

#include "../support/ScriptedPrompter.h"

#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTDevice.h"
#include "logger/USB2440QRTDeviceConfig.h"
#include "logger/USB2440QRTDeviceInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using vtx::Config;
using vtx::qrt7700::USB2440QRTConfig;
using vtx::qrt7700::USB2440QRTDevice;
using vtx::qrt7700::USB2440QRTDeviceConfig;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Every memory check starts here. The image itself begins two bytes later, after its length word.
constexpr std::uint32_t Address = USB2440QRTDevice::SettingsAddress;

Bytes ImageOf(Config& record)
{
    const Config::ImagePtr image = record.Image();
    // A record with no image gives no bytes rather than failing, so an empty logger compares equal
    // to Bytes().
    return image ? Config::ImageBytes(*image) : Bytes();
}

// A record that differs from the defaults in every kind of section.
std::shared_ptr<USB2440QRTConfig> Settings(vtx::eDeviceType type, const std::string& label)
{
    auto record = std::make_shared<USB2440QRTConfig>(type);
    record->Name("Run " + label);
    record->Description("notes of " + label);
    // A fixed GUID lets the first test show that the logger's copy is given a GUID of its own.
    record->GUID("{00000000-0000-4000-8000-000000000001}");
    record->AutoOverwrite(true);
    // The changes reach the analog input list, the scan section and the counter list, so a wrong
    // encoding of any of these shows up as a byte difference.
    record->AIList()[0]->enabled = true;
    record->AIList()[0]->label = label;
    record->DAQScan()->postScanCount = 1234;
    record->CIList()[1]->enabled = true;
    return record;
}

class USB2440QRTDeviceConfigTest : public SimulatedLoggers {
protected:
    void SetUp() override
    {
        SimulatedLoggers::SetUp();
        // Attach takes a name, a product id and a serial number. Listing binds alpha first and
        // beta second, which Alpha() and Beta() depend on.
        m_alpha = Attach("alpha", 239, "SN-0001");
        m_beta = Attach("beta", 252, "SN-0002");
        ListDevices();
    }

    void TearDown() override
    {
        // The listed locations are dropped before the base fixture removes the simulated loggers
        // they refer to.
        m_devices.clear();
        SimulatedLoggers::TearDown();
    }

    void ListDevices()
    {
        m_devices.clear();
        // Every call creates new device objects with no cached record, so the next GetConfig reads
        // logger memory again.
        m_devices = USB2440QRTDevice::EnumerateDevices();
        ASSERT_EQ(m_devices.size(), 2u);
    }

    // The image a logger holds: the length word at the settings address, then that many bytes.
    Bytes Stored(const vtx::SimulatedLogger& logger)
    {
        const Bytes length = Memory(logger, Address, 2);
        // The length word is stored low byte first. For example, stored bytes {5, 0} give a length
        // of 5 and a read of five bytes from Address + 2. A logger that holds nothing gives length
        // 0 and no bytes.
        return Memory(logger, Address + 2, length[0] | (length[1] << 8));
    }

    static Bytes WithLength(const Bytes& image)
    {
        // Builds the memory a correct write leaves behind. A 300-byte image (0x12C) gets the
        // prefix {0x2C, 0x01}. The high byte holds only sizes up to 65535, which is the limit
        // SetConfig enforces.
        Bytes bytes = {static_cast<std::uint8_t>(image.size() & 0xFF), static_cast<std::uint8_t>(image.size() >> 8)};
        bytes.insert(bytes.end(), image.begin(), image.end());
        return bytes;
    }

    // Indexes the list from ListDevices, whose order follows the board numbers 0 and 1.
    USB2440QRTDevice& Alpha() { return *m_devices[0]; }
    USB2440QRTDevice& Beta() { return *m_devices[1]; }

    // Simulator handles that the tests use to read or store logger memory directly and to inject
    // faults, with no device object in between.
    vtx::SimulatedLogger m_alpha;
    vtx::SimulatedLogger m_beta;
    std::vector<std::shared_ptr<USB2440QRTDevice>> m_devices;
};

} // namespace

TEST_F(USB2440QRTDeviceConfigTest, WritesSettingsIntoEachLoggerAndReadsThemBackByteExactly)
{
    const auto first = Settings(vtx::USB2440QRT, "first");
    const auto second = Settings(vtx::QRT_7729, "second");
    second->AIList()[3]->enabled = true;

    const auto written = Alpha().SetConfig(first);
    ASSERT_TRUE(written);
    const auto writtenBeta = Beta().SetConfig(second);
    ASSERT_TRUE(writtenBeta);
    // One length word, low byte first, then the image, in each logger's own memory.
    const Bytes firstImage = ImageOf(*written);
    const Bytes secondImage = ImageOf(*writtenBeta);
    ASSERT_GT(firstImage.size(), 0u);
    ASSERT_NE(firstImage, secondImage);
    // The two extra bytes cover the length word in front of the image.
    EXPECT_EQ(Memory(m_alpha, Address, firstImage.size() + 2), WithLength(firstImage));
    EXPECT_EQ(Memory(m_beta, Address, secondImage.size() + 2), WithLength(secondImage));

    // The logger's record is a copy with its own GUID and no file; the
    // settings are the source's, so with that GUID the source encodes alike.
    EXPECT_NE(written, first);
    EXPECT_FALSE(written->GUID().empty());
    EXPECT_NE(written->GUID(), first->GUID());
    // Once it has the copy's GUID, the source must encode to exactly the stored bytes. This shows
    // that the GUID is the only field the copy changes.
    first->GUID(written->GUID());
    EXPECT_EQ(Config::ImageBytes(*first->Encode()), firstImage);
    EXPECT_EQ(written->Name(), "Run first");
    EXPECT_EQ(written->Description(), "notes of first");
    EXPECT_EQ(written->DeviceType(), vtx::USB2440QRT);
    EXPECT_EQ(written->FileName(), "");
    EXPECT_EQ(written->FileDirectory(), "");
    // Loc is a weak reference back to the device that owns the record.
    EXPECT_EQ(written->Loc().lock(), m_devices[0]);
    EXPECT_FALSE(written->IsDirty());
    EXPECT_EQ(Alpha().GetConfig(), written);

    // New locations read the loggers' memory again, and re-encode to the same bytes.
    ListDevices();
    // Reads directly from memory through the freshly listed devices, so the checks that follow
    // test decoding rather than a cached object.
    const Bytes stored = Stored(m_alpha);
    const auto read = Alpha().GetConfig();
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->IsDirty());
    EXPECT_EQ(read->Loc().lock(), m_devices[0]);
    EXPECT_EQ(read->AIList()[0]->label, "first");
    EXPECT_TRUE(read->AutoOverwrite());
    EXPECT_EQ(read->DAQScan()->postScanCount, 1234);
    EXPECT_EQ(ImageOf(*read), stored);
    // Re-encoding the decoded record must reproduce the stored bytes, which shows the round trip
    // loses nothing.
    EXPECT_EQ(Config::ImageBytes(*read->Encode()), stored);
    const auto readBeta = Beta().GetConfig();
    ASSERT_TRUE(readBeta);
    EXPECT_EQ(readBeta->DeviceType(), vtx::QRT_7729);
    EXPECT_TRUE(readBeta->AIList()[3]->enabled);

    // Once read, the record is kept: the logger is not read again.
    StoreMemory(m_alpha, Address, {0x10, 0x00});
    // Memory now claims a 16-byte image. Getting the same pointer back shows the cached record was
    // returned without a new read.
    EXPECT_EQ(Alpha().GetConfig(), read);
}

TEST_F(USB2440QRTDeviceConfigTest, ReadsWholeWordsOfTheStoredLength)
{
    // An odd length: the last half word is not read from the logger.
    StoreMemory(m_alpha, Address, {5, 0, 0x01, 0x02, 0x03, 0x04, 0x05, 0xEE, 0xEE});
    // The length is 5. The expected image is those five bytes padded with a zero to six, and the
    // 0xEE stored after them is not used.
    const auto odd = Alpha().GetConfig();
    ASSERT_TRUE(odd);
    EXPECT_EQ(ImageOf(*odd), Bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x00}));

    // Nothing stored: a record of the defaults.
    const auto none = Beta().GetConfig();
    // Beta's settings area was never written, so its length word is zero.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->IsDirty());
    EXPECT_EQ(ImageOf(*none), Bytes());
}

TEST_F(USB2440QRTDeviceConfigTest, AFailedReadIsTriedAgain)
{
    // The simulator fails memory reads while this fault is set. A failed GetConfig returns null
    // and caches nothing, so the read is tried again once the fault is cleared.
    Change(m_alpha, "fail", "readmem");
    EXPECT_FALSE(Alpha().GetConfig());
    Change(m_alpha, "fail", "");
    EXPECT_TRUE(Alpha().GetConfig());
}

TEST_F(USB2440QRTDeviceConfigTest, AFailedWriteLeavesTheRecordDirtyAndTheLoggerAsItWas)
{
    const std::string file = m_folder + "/other.set";
    // A file that can be read, so that the AddConfig below can fail only at the write.
    ASSERT_TRUE(Settings(vtx::USB2440QRT, "other")->SaveAs(file));
    ASSERT_TRUE(Alpha().SetConfig(Settings(vtx::USB2440QRT, "kept")));
    const auto record = Alpha().GetConfig();
    // A snapshot of 0x1000 bytes, longer than the image, also catches a write that spills past the
    // old image.
    const Bytes before = Memory(m_alpha, Address, 0x1000);
    // The stored record has AutoOverwrite set, so this edit makes it differ and marks it dirty.
    record->AutoOverwrite(false);
    ASSERT_TRUE(record->IsDirty());

    Change(m_alpha, "fail", "writemem");
    EXPECT_FALSE(record->Save());
    EXPECT_EQ(record->SaveError(), "The logger did not take the settings");
    EXPECT_TRUE(record->IsDirty());
    EXPECT_FALSE(Alpha().SetConfig(Settings(vtx::USB2440QRT, "refused")));
    EXPECT_FALSE(Alpha().AddConfig(file));
    // Neither the refused SetConfig nor the refused AddConfig replaces the cached record.
    EXPECT_EQ(Alpha().GetConfig(), record) << "the logger keeps its record";
    EXPECT_EQ(Memory(m_alpha, Address, 0x1000), before);

    // A detached logger takes nothing either.
    Change(m_alpha, "fail", "");
    // Writes also fail once the logger reports itself detached, even with no fault set.
    Change(m_alpha, "attached", "0");
    EXPECT_FALSE(record->Save());
    EXPECT_TRUE(record->IsDirty());

    Change(m_alpha, "attached", "1");
    EXPECT_TRUE(record->Save());
    EXPECT_EQ(record->SaveError(), "");
    EXPECT_FALSE(record->IsDirty());
    EXPECT_EQ(Stored(m_alpha), ImageOf(*record));

    // A record whose logger location is gone writes nothing and stays dirty.
    record->AutoOverwrite(true);
    // Dropping the listed devices expires the record's weak location, so Save has nowhere to write
    // and gives the not-attached message.
    m_devices.clear();
    EXPECT_FALSE(record->Save());
    EXPECT_EQ(record->SaveError(), "The logger is no longer attached");
    EXPECT_TRUE(record->IsDirty());
}

// At shut-down the logger asks before it drops an edited record, as the
// folders do for their files, and says when the write fails.
TEST_F(USB2440QRTDeviceConfigTest, ClosingAsksToWriteAnEditedRecordIntoTheLogger)
{
    ASSERT_TRUE(Alpha().SetConfig(Settings(vtx::QRT_7729, "kept")));
    const auto record = Alpha().GetConfig();
    const Bytes written = Stored(m_alpha);
    // The prompt names the record, the device name and the serial number given to Attach.
    const std::string question = "Do you want to save changes to \nRun kept(Log Settings) on " + Alpha().Name()
        + ", Serial No.: SN-0001?";
    {
        // With no scripted answers and a clean record, shutting down must not prompt at all.
        vtx::test::ScopedPrompter prompter;
        EXPECT_TRUE(Alpha().Save(m_folder));
        EXPECT_TRUE(prompter->shown().empty()) << "nothing to ask about";
    }
    record->AutoOverwrite(false);
    {
        // Answering no leaves the logger memory and the dirty flag as they were, and Save still
        // returns true.
        vtx::test::ScopedPrompter prompter({false});
        EXPECT_TRUE(Alpha().Save(m_folder));
        ASSERT_EQ(prompter->shown().size(), 1u);
        EXPECT_EQ(prompter->shown()[0].text, question);
        EXPECT_EQ(Stored(m_alpha), written);
        EXPECT_TRUE(record->IsDirty());
    }
    {
        // Answering yes while writes fail adds an error prompt after the question, and Save
        // returns false so that shut-down stops.
        vtx::test::ScopedPrompter prompter({true});
        Change(m_alpha, "fail", "writemem");
        EXPECT_FALSE(Alpha().Save(m_folder)) << "a shut-down must not go on";
        ASSERT_EQ(prompter->shown().size(), 2u);
        EXPECT_EQ(prompter->shown()[1].text, "Cannot save Run kept(Log Settings) on " + Alpha().Name()
                                                 + ", Serial No.: SN-0001.\n\nThe logger did not take the settings.");
        EXPECT_EQ(prompter->shown()[1].icon, vtx::Prompter::Icon::Error);
        EXPECT_TRUE(record->IsDirty());
    }
    {
        vtx::test::ScopedPrompter prompter({true});
        Change(m_alpha, "fail", "");
        EXPECT_TRUE(Alpha().Save(m_folder));
        EXPECT_EQ(prompter->shown().size(), 1u);
        EXPECT_FALSE(record->IsDirty());
        EXPECT_EQ(Stored(m_alpha), ImageOf(*record));
        EXPECT_NE(Stored(m_alpha), written);
    }
}

TEST_F(USB2440QRTDeviceConfigTest, RefusesSettingsItCannotDeploy)
{
    const auto unsupported = Settings(vtx::USB2440QRT, "x");
    // Type 5 is not one of the types SupportedDevice accepts.
    unsupported->DeviceType(static_cast<vtx::eDeviceType>(5));
    EXPECT_FALSE(Alpha().SetConfig(unsupported));
    // A device-info item from the same logger is not a settings record, so it is refused as well.
    EXPECT_FALSE(Alpha().SetConfig(Alpha().GetDeviceInfo()));
    EXPECT_FALSE(Alpha().SetConfig(nullptr));
    EXPECT_FALSE(Alpha().NewConfig("x", static_cast<vtx::eDeviceType>(5)));
    EXPECT_EQ(Stored(m_alpha), Bytes());

    // A logger that is not ready takes nothing and shows no settings.
    Change(m_beta, "fail", "getconfig:1");
    // The fault on beta's identity read only takes effect when the logger is listed again, which
    // is what makes Ready false.
    ListDevices();
    ASSERT_FALSE(Beta().Ready());
    EXPECT_FALSE(Beta().SetConfig(Settings(vtx::QRT_7729, "y")));
    EXPECT_FALSE(Beta().GetConfig());
    EXPECT_EQ(Stored(m_beta), Bytes());
}

// The image's length word has 16 bits; a longer image would be read back cut off.
TEST_F(USB2440QRTDeviceConfigTest, RefusesAnImageTooLongForTheLengthWord)
{
    const auto record = Settings(vtx::USB2440QRT, "long");
    // Too long for the length word, short enough for the logger's memory.
    record->Description(std::string(33000, 'n'));
    const std::size_t size = Config::ImageBytes(*record->Encode()).size();
    ASSERT_GT(size, USB2440QRTDeviceConfig::MaxImageBytes);
    ASSERT_LT(Address + 2 + size, vtx::SimulatedLogger::MemorySize);
    EXPECT_FALSE(Alpha().SetConfig(record));
    EXPECT_EQ(Stored(m_alpha), Bytes());
}

TEST_F(USB2440QRTDeviceConfigTest, CopiesASettingsFileIntoTheLogger)
{
    const std::string file = m_folder + "/run.set";
    // The file is written with a non-default type, to show that AddConfig takes the type from the
    // file.
    ASSERT_TRUE(Settings(vtx::QRT_7727, "from file")->SaveAs(file));
    const auto added = Alpha().AddConfig(file);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->DeviceType(), vtx::QRT_7727);
    EXPECT_EQ(added->AIList()[0]->label, "from file");
    // The deployed record is the logger's own and keeps no link to the file it was read from.
    EXPECT_EQ(added->FileName(), "");
    EXPECT_EQ(added->FileDirectory(), "");
    EXPECT_EQ(Stored(m_alpha), ImageOf(*added));
    EXPECT_EQ(Alpha().GetConfig(), added);

    // An empty file deploys the defaults.
    const std::string empty = m_folder + "/empty.set";
    // A zero-byte settings file decodes to the defaults, and those defaults are still written into
    // the logger.
    std::ofstream(empty).close();
    const auto defaults = Beta().AddConfig(empty);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->DeviceType(), vtx::USB2440QRT);
    EXPECT_EQ(Stored(m_beta), ImageOf(*defaults));
}

TEST_F(USB2440QRTDeviceConfigTest, WritesNothingForASettingsFileThatCannotBeRead)
{
    ASSERT_TRUE(Alpha().SetConfig(Settings(vtx::USB2440QRT, "kept")));
    const Bytes before = Stored(m_alpha);
    const auto record = Alpha().GetConfig();

    const std::string huge = m_folder + "/huge.set";
    std::ofstream(huge).close();
    // resize_file pads the empty file with zeros to two bytes over MaxFileSize.
    std::filesystem::resize_file(huge, Config::MaxFileSize + 2);
    // The three paths are a missing file, a directory and an oversized file. Each must fail
    // without touching memory or the cached record.
    for (const std::string& path : {m_folder + "/missing.set", m_folder, huge}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Alpha().AddConfig(path));
        EXPECT_EQ(Stored(m_alpha), before);
        EXPECT_EQ(Alpha().GetConfig(), record);
    }
}

TEST_F(USB2440QRTDeviceConfigTest, NewSettingsAreWrittenWhenSaved)
{
    // A new record taken back before it was written: the logger's own shows again.
    const auto own = Alpha().GetConfig();
    // Until it is saved, a new record takes the place of the logger's own in GetConfig. Discarding
    // it brings the earlier record back.
    const auto dropped = Alpha().NewConfig("Dropped", vtx::QRT_7729);
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(Alpha().DiscardNewConfig(dropped));
    EXPECT_EQ(Alpha().GetConfig(), own);

    const auto fresh = Alpha().NewConfig("Fresh", vtx::QRT_7727);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Name(), "Fresh");
    EXPECT_EQ(fresh->DeviceType(), vtx::QRT_7727);
    EXPECT_FALSE(fresh->GUID().empty());
    EXPECT_EQ(Alpha().GetConfig(), fresh);
    EXPECT_EQ(Stored(m_alpha), Bytes()) << "nothing written before the save";

    // A path is no file for the logger's record: it goes into the logger.
    const std::string path = m_folder + "/fresh.set";
    // For a record owned by the logger, the path argument is ignored: Save writes into the logger
    // and creates no file.
    EXPECT_TRUE(fresh->Save(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Stored(m_alpha), ImageOf(*fresh));
    EXPECT_EQ(Alpha().GetConfig(), fresh);
    EXPECT_FALSE(Alpha().DiscardNewConfig(fresh)) << "written into the logger";
    EXPECT_EQ(Alpha().GetConfig(), fresh);
    EXPECT_FALSE(fresh->DeleteFiles());

    // SaveAs keeps a copy on disk, under a complete path only.
    EXPECT_FALSE(fresh->SaveAs("relative.set"));
    // A relative path is refused and reported through SaveError.
    EXPECT_EQ(fresh->SaveError(), "Not a complete path: relative.set");
    ASSERT_TRUE(fresh->SaveAs(path));
    std::ifstream file(path, std::ios::binary);
    // The file holds only the image, with no length word, so it equals what Stored returns.
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), Stored(m_alpha));
}
