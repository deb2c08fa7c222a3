#pragma once

#include "locations/Location.h"
#include "locations/eDeviceType.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vtx {
class LocationItem;
}

namespace vtx::qrt7700 {

class USB2440QRTDeviceConfig;
class USB2440QRTDeviceInfo;

// An attached logger, reached through the driver library under a board
// number. Its path is the logger's unique id (its device interface path); it
// has no folder. Its settings record lives in the logger's memory: a 16-bit
// byte count at SettingsAddress, the settings image right after it.
//
// Board numbers are process-wide: each is either free or held by exactly one
// logger location, which gives it back when it is destroyed. Used from the
// user-interface thread only.
class USB2440QRTDevice : public Location {
public:
    static constexpr std::uint32_t SettingsAddress = 0x36000;
    static constexpr std::int32_t BoardCount = 10;
    // Asks Create to search every free board number.
    static constexpr std::int32_t AnyBoard = -1;

    // Free board numbers and those held by logger locations, each walked in ascending order.
    static std::set<std::int32_t> AvailableBdNums;
    static std::set<std::int32_t> ClaimedBdNums;

    // The device types the program handles, in the order a search tries them.
    static constexpr std::array<eDeviceType, 5> SupportedDevices = {VAR2440OZAR, USB2440QRT, QRT_7725, QRT_7727,
                                                                      QRT_7729};
    static bool SupportedDevice(std::int32_t deviceType);
    // The product id written after "pid_" (or "PID_") in a device path, read as
    // hexadecimal; 0 when there is none.
    static std::uint16_t PidFromPath(const std::string& path);

    // Finds an attached logger, binds it to a free board number and claims that
    // number. An empty path takes the first logger that binds and reports a
    // unique id; a device path takes the logger whose unique id it is. Board
    // AnyBoard searches every free number, any other value only that one.
    // Empty when no logger was found.
    static std::shared_ptr<USB2440QRTDevice> Create(std::int32_t board, const std::string& path);
    // Every attached logger that can be bound, in board number order.
    static std::vector<std::shared_ptr<USB2440QRTDevice>> EnumerateDevices();

    // Reads the product id (which makes the logger ready) and the serial number.
    USB2440QRTDevice(std::int32_t board, const std::string& name, const std::string& path);
    // Frees the board number and releases the board in the library.
    ~USB2440QRTDevice() override;

    // The logger's own ready flag, set once at construction; the logger is not asked again.
    void Ready(bool ready) override { m_ready = ready; }
    bool Ready() override { return m_ready; }
    // A logger keeps nothing in the registry's folder; its edited settings
    // record is written into the logger when the user agrees, as the
    // folders do with their files.
    bool Save(const std::string&) override;

    // A new device-information item of this logger.
    virtual std::shared_ptr<USB2440QRTDeviceInfo> GetDeviceInfo();
    // A new record of the defaults, which becomes the logger's settings record
    // but is written only when saved. Empty for an unsupported device type.
    virtual std::shared_ptr<USB2440QRTDeviceConfig> NewConfig(const std::string& name, eDeviceType deviceType);
    // While record is the logger's record from NewConfig and was never
    // written, puts back the record shown before it (or none, so that the
    // logger's memory is read again).
    bool DiscardNewConfig(const std::shared_ptr<Config>& record) override;
    // Reads a settings file and writes it into the logger. Empty, and nothing
    // written, when the file cannot be read or the write fails.
    virtual std::shared_ptr<USB2440QRTDeviceConfig> AddConfig(const std::string& path);
    // Writes a copy of the item's settings (unsaved changes included) into the
    // logger under a new GUID; the copy becomes the logger's settings record.
    // Empty when nothing was written; the previous record then stays.
    virtual std::shared_ptr<USB2440QRTDeviceConfig> SetConfig(const std::shared_ptr<LocationItem>& item);
    // The logger's settings record, read from its memory on the first
    // successful call and kept from then on. Empty when it cannot be read.
    virtual std::shared_ptr<USB2440QRTDeviceConfig> GetConfig();
    // The settings record when it holds changes not written into the logger;
    // empty otherwise. The logger is not asked.
    std::shared_ptr<USB2440QRTDeviceConfig> UnsavedConfig() const;
    // How messages name a settings record of this logger: as the explorer
    // lists it, and which logger holds it, by model and serial number, as
    // several may be attached.
    std::string RecordName(const LocationItem& record);

    // "major.minor", both hexadecimal, the minor one with two digits; empty
    // when the version cannot be read.
    std::string FirmwareVersion();
    std::string FPGAVersion();
    // The logger's clock in local time; a clock that cannot be read reads as
    // 1 January 1970 00:00:00 UTC.
    std::tm DeviceDateTime();
    // Sets the logger's clock to the computer's; the library's code (0 for success).
    std::int32_t DeviceDateTimeSync();
    // Writes bytes into the logger's memory; true when the library took them.
    bool WriteMem(std::span<const std::uint8_t> buffer, std::uint32_t address);

    std::int32_t BoardNumber() const { return m_board; }
    std::uint32_t PID() const { return m_pid; }
    void PID(std::uint32_t pid) { m_pid = pid; }
    const std::string& SerialNo() const { return m_serialNo; }
    void SerialNo(const std::string& serialNo) { m_serialNo = serialNo; }

private:
    static std::string VersionText(std::uint16_t word);
    // Reads the stored settings image into a new record; empty on failure.
    std::shared_ptr<USB2440QRTDeviceConfig> ReadConfig();

    std::int32_t m_board;
    std::uint32_t m_pid = 0;
    std::string m_serialNo;
    bool m_ready = false;
    std::shared_ptr<USB2440QRTDeviceConfig> m_settings;
    // The record NewConfig replaced, and the new record it made.
    std::shared_ptr<USB2440QRTDeviceConfig> m_beforeNew;
    std::weak_ptr<USB2440QRTDeviceConfig> m_newRecord;
};

using USB2440QRTDevicePtr = std::shared_ptr<USB2440QRTDevice>;

} // namespace vtx::qrt7700
