/*
 * Checks how USB2440QRTDevice finds simulated loggers and reports on them. EnumerateDevices and
 * Create take board numbers from a shared pool, bind a logger to each one and read its identity,
 * and a board is released whenever no usable logger turns up for it. Other tests cover reading
 * product ids from device paths, the supported types, model names, version words, the logger clock
 * and device-info items. The death tests run in a child process because the logger library is
 * loaded only once per process, and their library path is chosen through an environment variable.
 */
#include "SimulatedLoggers.h"

#include "locations/LocationType.h"
#include "locations/eFileType.h"
#include "logger/USB2440QRTDevice.h"
#include "logger/USB2440QRTDeviceInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <set>

using vtx::qrt7700::USB2440QRTDevice;

namespace {

using Devices = std::vector<std::shared_ptr<USB2440QRTDevice>>;

// Inclusive at both ends, so Boards(2, 9) holds eight numbers.
std::set<std::int32_t> Boards(std::int32_t from, std::int32_t to)
{
    std::set<std::int32_t> boards;
    for (std::int32_t board = from; board <= to; ++board)
        boards.insert(board);
    return boards;
}

std::string Upper(std::string text)
{
    // Converting to unsigned char keeps toupper defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::time_t Seconds(std::tm local)
{
    // mktime reads the fields as local time. The parameter is taken by value, so its normalisation
    // changes only the copy.
    return std::mktime(&local);
}

class USB2440QRTDeviceTest : public SimulatedLoggers {
protected:
    void SetUp() override
    {
        SimulatedLoggers::SetUp();
        m_alpha = Attach("alpha", 239, "SN-0001");
        m_beta = Attach("beta", 252, "SN-0002");
    }

    vtx::SimulatedLogger m_alpha;
    vtx::SimulatedLogger m_beta;
};

} // namespace

TEST_F(USB2440QRTDeviceTest, ListsTwoAttachedLoggersOnBoardsZeroAndOne)
{
    Devices devices = USB2440QRTDevice::EnumerateDevices();
    ASSERT_EQ(devices.size(), 2u);
    const USB2440QRTDevice& alpha = *devices[0];
    const USB2440QRTDevice& beta = *devices[1];
    // Boards are handed out in order, starting at 0.
    EXPECT_EQ(alpha.BoardNumber(), 0);
    EXPECT_EQ(beta.BoardNumber(), 1);
    EXPECT_EQ(alpha.Path(), m_alpha.uniqueId);
    EXPECT_EQ(beta.Path(), m_beta.uniqueId);
    EXPECT_EQ(alpha.Type(), vtx::LOGGER_DEVICE);
    EXPECT_EQ(alpha.PID(), 239u);
    EXPECT_EQ(beta.PID(), 252u);
    EXPECT_EQ(alpha.SerialNo(), "SN-0001");
    EXPECT_EQ(beta.SerialNo(), "SN-0002");
    EXPECT_TRUE(devices[0]->Ready());
    EXPECT_TRUE(devices[1]->Ready());
    EXPECT_EQ(USB2440QRTDevice::ClaimedBdNums, Boards(0, 1));
    // The pool holds 0 to 9. Two are claimed, so eight remain.
    EXPECT_EQ(USB2440QRTDevice::AvailableBdNums, Boards(2, 9));
    // With both loggers bound, a search over any board finds nothing and returns null.
    EXPECT_FALSE(USB2440QRTDevice::Create(USB2440QRTDevice::AnyBoard, ""));
    EXPECT_FALSE(Bound(2)) << "a search that finds nothing leaves no board bound";

    // Destroying a location frees its number and its binding; the next search takes both again.
    devices.erase(devices.begin());
    // Erasing the only listed copy destroys alpha's location, which unbinds board 0 and returns it
    // to the pool.
    EXPECT_FALSE(Bound(0));
    EXPECT_EQ(USB2440QRTDevice::AvailableBdNums, std::set<std::int32_t>({0, 2, 3, 4, 5, 6, 7, 8, 9}));
    const auto again = USB2440QRTDevice::Create(USB2440QRTDevice::AnyBoard, "");
    ASSERT_TRUE(again);
    // Create takes the lowest free number, which is now 0 again.
    EXPECT_EQ(again->BoardNumber(), 0);
    EXPECT_EQ(again->Path(), m_alpha.uniqueId);
}

TEST_F(USB2440QRTDeviceTest, NamesEachLoggerAfterItsModel)
{
    Attach("gamma", 238, "SN-0003");
    Attach("delta", 250, "SN-0004");
    Attach("epsilon", 251, "SN-0005");
    const Devices devices = USB2440QRTDevice::EnumerateDevices();
    ASSERT_EQ(devices.size(), 5u);
    const std::map<std::uint32_t, std::string> expected = {
        {238, "ZT-QRT-7729"}, {239, "ZT-USB-2440-QRT"}, {250, "ZT-QRT-7725"},
        {251, "ZT-QRT-7727"}, {252, "ZT-QRT-7729"},
    };
    std::set<std::uint32_t> seen;
    for (const auto& device : devices) {
        SCOPED_TRACE(device->PID());
        EXPECT_EQ(device->Name(), expected.at(device->PID()));
        seen.insert(device->PID());
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(USB2440QRTDeviceTest, ReadsTheProductIdOfADevicePath)
{
    // The marker pid_ is matched in any case, and only the first one counts. The hex digits are
    // read up to the first non-hex character and kept to 16 bits, so 0x12345 gives 0x2345 and
    // 00EFrest gives 0xEF. A path with no marker, or with no hex digits after it, gives 0.
    const std::vector<std::pair<std::string, std::uint16_t>> cases = {
        {"/usb/vid_1234&pid_00fb/1", 251},
        {"/usb/VID_1234&PID_00FC/1", 252},
        {"/usb/pid_00fa&PID_00fc", 250},
        {"/usb/vid_1234/device", 0},
        {"/usb/pid_zz", 0},
        {"/usb/pid_", 0},
        {"/usb/pid_12345", 0x2345},
        {"/usb/pid_00EFrest", 239},
    };
    for (const auto& [path, pid] : cases)
        EXPECT_EQ(USB2440QRTDevice::PidFromPath(path), pid) << path;
}

TEST_F(USB2440QRTDeviceTest, TellsSupportedDeviceTypes)
{
    // The loop includes -1 and the values around each product id, so any range-based test would be
    // caught as well.
    for (std::int32_t type = -1; type < 300; ++type) {
        const bool supported = type == 238 || type == 239 || type == 250 || type == 251 || type == 252;
        EXPECT_EQ(USB2440QRTDevice::SupportedDevice(type), supported) << type;
    }
}

TEST_F(USB2440QRTDeviceTest, FindsTheLoggerOfADevicePath)
{
    const auto beta = USB2440QRTDevice::Create(USB2440QRTDevice::AnyBoard, m_beta.uniqueId);
    ASSERT_TRUE(beta);
    // Board 0 is free, so beta's path binds there even though beta was attached second.
    EXPECT_EQ(beta->BoardNumber(), 0);
    EXPECT_EQ(beta->Path(), m_beta.uniqueId);

    // A device path differing only in case is the same logger; it is bound already.
    EXPECT_FALSE(USB2440QRTDevice::Create(USB2440QRTDevice::AnyBoard, Upper(m_beta.uniqueId)));
    // The failed search gave back the board it had tried, so only board 0 stays claimed.
    EXPECT_EQ(USB2440QRTDevice::AvailableBdNums, Boards(1, 9));
    EXPECT_FALSE(Bound(1));

    // A path without a product id tries every type, and passes over loggers it does not name.
    Change(m_beta, "attached", "0");
    // This unique id has no pid_ marker, so Create has to try every supported type.
    vtx::SimulatedLogger other = Attach("other", 252, "SN-0009");
    Change(other, "unique-id", "/tallix-sim/usb/other-device");
    // The search path differs only in case from the unique id and still finds the logger.
    const auto found = USB2440QRTDevice::Create(USB2440QRTDevice::AnyBoard, "/TALLIX-SIM/USB/OTHER-DEVICE");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->PID(), 252u);
    EXPECT_EQ(found->BoardNumber(), 2) << "board 1 held alpha, a 239, during the search";
    EXPECT_EQ(found->Path(), "/tallix-sim/usb/other-device");
    const std::set<std::int32_t> free = {1, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(USB2440QRTDevice::AvailableBdNums, free);
    // The board lent to alpha during the search is unbound again.
    EXPECT_FALSE(Bound(1)) << "released after the search";

    // A logger that is a location already gets no second one.
    EXPECT_FALSE(USB2440QRTDevice::Create(USB2440QRTDevice::AnyBoard, "/tallix-sim/usb/other-device"));
    // The refused duplicate leaves the pool and the bindings unchanged.
    EXPECT_EQ(USB2440QRTDevice::AvailableBdNums, free);
    EXPECT_FALSE(Bound(1));
}

TEST_F(USB2440QRTDeviceTest, KeepsTheUniqueIdAsItsPath)
{
    // defaultsDirPath is set only for the Create call and cleared right after it. The path still
    // comes back exactly as the unique id, with no folder added.
    vtx::Location::defaultsDirPath = m_folder;
    Change(m_beta, "unique-id", "usb-relative-device-id");
    const auto beta = USB2440QRTDevice::Create(USB2440QRTDevice::AnyBoard, "usb-relative-device-id");
    vtx::Location::defaultsDirPath.clear();
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->Path(), "usb-relative-device-id");
}

TEST_F(USB2440QRTDeviceTest, SearchesOnlyAGivenFreeBoardNumber)
{
    const auto onFive = USB2440QRTDevice::Create(5, "");
    ASSERT_TRUE(onFive);
    EXPECT_EQ(onFive->BoardNumber(), 5);
    EXPECT_FALSE(USB2440QRTDevice::Create(5, "")) << "board 5 is claimed";
    // 10 lies outside the pool of 0 to 9.
    EXPECT_FALSE(USB2440QRTDevice::Create(10, ""));
    EXPECT_TRUE(Bound(5));
}

// A logger that binds but cannot be used must neither keep its board nor hide
// the loggers after it, even when it is of another type.
TEST_F(USB2440QRTDeviceTest, PassesOverALoggerThatCannotBeUsed)
{
    const std::vector<std::pair<const char*, std::string>> faults = {
        {"fail", "getconfigstring:298"},
        {"unique-id", "/short/pid_00ef"},
        {"unterminated", "298"},
    };
    for (const auto& [key, value] : faults) {
        SCOPED_TRACE(std::string(key) + " " + value);
        vtx::SimulatedLogger alpha = m_alpha;
        Change(alpha, key, value);
        {
            const Devices devices = USB2440QRTDevice::EnumerateDevices();
            ASSERT_EQ(devices.size(), 1u);
            EXPECT_EQ(devices[0]->Path(), m_beta.uniqueId);
            // Alpha was tried on board 0 and released, and beta still gets board 1.
            EXPECT_EQ(devices[0]->BoardNumber(), 1);
            EXPECT_EQ(USB2440QRTDevice::ClaimedBdNums, std::set<std::int32_t>({1}));
            EXPECT_FALSE(Bound(0));
        }
        // Writes the unchanged alpha back so that the next fault starts from a usable logger.
        ASSERT_TRUE(m_alpha.Save(m_folder));
    }
}

TEST_F(USB2440QRTDeviceTest, FindsNothingWithoutAttachedLoggers)
{
    Change(m_alpha, "attached", "0");
    Change(m_beta, "attached", "0");
    EXPECT_TRUE(USB2440QRTDevice::EnumerateDevices().empty());
    EXPECT_FALSE(USB2440QRTDevice::Create(USB2440QRTDevice::AnyBoard, m_beta.uniqueId));
    // No board in the pool is left bound after the failed searches.
    for (std::int32_t board = 0; board < USB2440QRTDevice::BoardCount; ++board)
        EXPECT_FALSE(Bound(board));
}

TEST_F(USB2440QRTDeviceTest, ALoggerWhoseIdentityCannotBeReadIsListedButNotReady)
{
    Change(m_alpha, "fail", "getconfig:1 getconfigstring:272");
    Change(m_beta, "unterminated", "272");
    const Devices devices = USB2440QRTDevice::EnumerateDevices();
    ASSERT_EQ(devices.size(), 2u);
    // Alpha's identity read fails, so it is listed as not ready with PID 0 and no serial number,
    // yet it still gets the base model name.
    EXPECT_FALSE(devices[0]->Ready());
    EXPECT_EQ(devices[0]->PID(), 0u);
    EXPECT_EQ(devices[0]->SerialNo(), "");
    EXPECT_EQ(devices[0]->Name(), "ZT-USB-2440-QRT");
    EXPECT_FALSE(devices[0]->GetConfig());
    EXPECT_TRUE(devices[1]->Ready());
    // Beta's unterminated string costs it only the serial number, and it stays ready.
    EXPECT_EQ(devices[1]->SerialNo(), "");

    // Ready is read once: the logger is not asked again.
    Change(m_alpha, "fail", "");
    // Clearing the fault makes no difference, because Ready is not read again.
    EXPECT_FALSE(devices[0]->Ready());
}

TEST_F(USB2440QRTDeviceTest, ShowsVersionWords)
{
    Change(m_alpha, "firmware", "0x0105");
    Change(m_alpha, "fpga", "0x1A0B");
    Change(m_beta, "firmware", "0x0123");
    Change(m_beta, "fpga", "0x0000");
    Devices devices = USB2440QRTDevice::EnumerateDevices();
    ASSERT_EQ(devices.size(), 2u);
    // Each byte of the word is shown as lowercase hex, with the high byte unpadded: 0x0105 gives
    // 1.05, 0x1A0B gives 1a.0b and 0x0000 gives 0.00.
    EXPECT_EQ(devices[0]->FirmwareVersion(), "1.05");
    EXPECT_EQ(devices[0]->FPGAVersion(), "1a.0b");
    EXPECT_EQ(devices[1]->FirmwareVersion(), "1.23");
    EXPECT_EQ(devices[1]->FPGAVersion(), "0.00");

    Change(m_alpha, "firmware", "0xFF10");
    // The version is read on every call, so a changed word shows up without listing again.
    EXPECT_EQ(devices[0]->FirmwareVersion(), "ff.10");
    Change(m_alpha, "fail", "getconfig:170");
    // A failed version read gives an empty string.
    EXPECT_EQ(devices[0]->FirmwareVersion(), "");
}

TEST_F(USB2440QRTDeviceTest, ReadsAndSetsTheClock)
{
    // Past 2038 on purpose: the logger's 32 bits count as unsigned.
    const std::time_t logger = 0x80000010;
    // The offset puts the simulated clock at 0x80000010, just past 2^31.
    Change(m_alpha, "clock-offset", std::to_string(logger - std::time(nullptr)));
    Devices devices = USB2440QRTDevice::EnumerateDevices();
    ASSERT_EQ(devices.size(), 2u);
    USB2440QRTDevice& alpha = *devices[0];

    // Read back as local time: UTC fields would be an hour off here.
    EXPECT_NEAR(static_cast<double>(Seconds(alpha.DeviceDateTime())), static_cast<double>(logger), 2);

    // Setting the clock returns 0 on success and moves the stored offset close to zero, as the
    // reload below checks.
    EXPECT_EQ(alpha.DeviceDateTimeSync(), 0);
    EXPECT_NEAR(static_cast<double>(Seconds(alpha.DeviceDateTime())), static_cast<double>(std::time(nullptr)), 2);
    const auto stored = vtx::SimulatedLogger::Load(m_folder, "alpha");
    ASSERT_TRUE(stored);
    EXPECT_NEAR(static_cast<double>(stored->clockOffset), 0.0, 2);

    // A clock that cannot be read shows the epoch; one that cannot be set gives the library's code.
    Change(m_alpha, "fail", "getconfig:296 setconfig:296");
    // A failed read gives the epoch, which mktime returns as 0.
    EXPECT_EQ(Seconds(alpha.DeviceDateTime()), 0);
    EXPECT_NE(alpha.DeviceDateTimeSync(), 0);
}

TEST_F(USB2440QRTDeviceTest, DeviceInfoKnowsItsLoggersSerialNumber)
{
    Devices devices = USB2440QRTDevice::EnumerateDevices();
    ASSERT_EQ(devices.size(), 2u);
    const auto info = devices[1]->GetDeviceInfo();
    ASSERT_TRUE(info);
    // Each call returns a new item, so pointer identity between calls cannot be relied on.
    EXPECT_NE(info, devices[1]->GetDeviceInfo()) << "every call makes a new item";
    EXPECT_EQ(info->FileType(), vtx::DEVICE_INFO);
    EXPECT_EQ(info->Loc().lock(), devices[1]);
    EXPECT_EQ(info->Name(), "");
    EXPECT_EQ(info->FilePath(), "");
    // Device-info items cannot be saved, with or without a path, and have no files to delete.
    EXPECT_FALSE(info->Save());
    EXPECT_FALSE(info->Save(m_folder + "/x"));
    EXPECT_FALSE(info->DeleteFiles());
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/x"));

    const auto unasked = devices[0]->GetDeviceInfo();
    EXPECT_EQ(info->SerialNo(), "SN-0002");
    devices.clear();
    // The first SerialNo call fetches the value and keeps it, so it survives the loss of its
    // location.
    EXPECT_EQ(info->SerialNo(), "SN-0002") << "kept once fetched";
    // Alpha's item is asked only after its location was dropped, so it has no serial to give.
    EXPECT_EQ(unasked->SerialNo(), "") << "its logger went before it was asked";
}

namespace {

// The library is loaded once per process: these run in a process of their own.
class USB2440QRTDeviceLoadDeathTest : public SimulatedLoggers {
protected:
    void SetUp() override
    {
        // The threadsafe style re-runs the test binary in the child process, so the child loads
        // the library itself and sees the environment set there.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        SimulatedLoggers::SetUp();
        Attach("solo", 250, "SN-9");
    }

    // Ends the child process, which leaves its own state folder behind otherwise.
    [[noreturn]] void Finish(bool passed)
    {
        std::filesystem::remove_all(m_folder);
        // _Exit skips TearDown and destructors, so the folder is removed by hand first. The exit
        // code carries the result back to EXPECT_EXIT.
        std::_Exit(passed ? 0 : 1);
    }
};

} // namespace

TEST_F(USB2440QRTDeviceLoadDeathTest, WithoutTheLibraryNoLoggerIsFound)
{
    const auto search = [this] {
        ::setenv(vtx::KDL::PathVariable, "/nonexistent/libkdw32.so", 1);
        // The variable is set inside the child before any search, so the library load fails and
        // nothing is listed.
        Finish(USB2440QRTDevice::EnumerateDevices().empty());
    };
    EXPECT_EXIT(search(), ::testing::ExitedWithCode(0), "");
}

TEST_F(USB2440QRTDeviceLoadDeathTest, WithoutThePortFunctionNoFpgaVersionIsShown)
{
    const auto versions = [this] {
        ::setenv(vtx::KDL::PathVariable, TALLIX_PARTIAL_KDL, 1);
        const auto device = USB2440QRTDevice::Create(USB2440QRTDevice::AnyBoard, "");
        // With the partial library, the FPGA version is empty while the firmware word still reads,
        // here as 0.00.
        Finish(device && device->FPGAVersion().empty() && device->FirmwareVersion() == "0.00");
    };
    EXPECT_EXIT(versions(), ::testing::ExitedWithCode(0), "");
}
