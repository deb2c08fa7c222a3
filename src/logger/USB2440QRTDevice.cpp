#include "logger/USB2440QRTDevice.h"

#include "locations/Guid.h"
#include "locations/LocationType.h"
#include "locations/NoCase.h"
#include "locations/Prompter.h"
#include "logger/Config.h"
#include "logger/DeviceType.h"
#include "logger/KDL.h"
#include "logger/USB2440QRTDeviceConfig.h"
#include "logger/USB2440QRTDeviceInfo.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace vtx::qrt7700 {

namespace {

constexpr std::size_t SerialNumberBufferSize = 25;
constexpr std::size_t UniqueIdBufferSize = 512;
// Shorter unique ids are not taken as device paths.
constexpr std::size_t MinUniqueIdLength = 16;
// The logger a 238 is named after: the device type list has no entry for 238.
constexpr const char* FallbackName = "ZT-QRT-7729";

std::set<std::int32_t> initBdNums(std::int32_t count)
{
    std::set<std::int32_t> numbers;
    for (std::int32_t board = 0; board < count; ++board)
        numbers.insert(board);
    return numbers;
}

std::optional<std::int32_t> GetInfo(std::int32_t board, std::int32_t item)
{
    return KDL::Instance().GetConfig(KDL::InfoClass, board, KDL::DeviceNumber, item);
}

std::optional<std::string> GetText(std::int32_t board, std::int32_t item, std::size_t bufferSize)
{
    return KDL::Instance().GetConfigString(KDL::InfoClass, board, KDL::DeviceNumber, item, bufferSize);
}

// Binds the board to a logger of the wanted type, or of the first supported
// type that answers when any will do. The type bound, or 0 when none was.
std::int32_t BindBoard(std::int32_t board, std::int32_t wanted)
{
    KDL& kdl = KDL::Instance();
    if (wanted != 0)
        return kdl.AddBoard(board, wanted) == 0 ? wanted : 0;
    for (const eDeviceType type : USB2440QRTDevice::SupportedDevices) {
        if (kdl.AddBoard(board, type) == 0)
            return type;
    }
    return 0;
}

std::string LoggerName(std::int32_t deviceType)
{
    const DeviceType* entry = DeviceType::DT(static_cast<eDeviceType>(deviceType));
    return entry ? entry->Name() : FallbackName;
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

std::set<std::int32_t> USB2440QRTDevice::AvailableBdNums = initBdNums(BoardCount);
std::set<std::int32_t> USB2440QRTDevice::ClaimedBdNums;

bool USB2440QRTDevice::SupportedDevice(std::int32_t deviceType)
{
    return IsSupportedDevice(static_cast<eDeviceType>(deviceType));
}

std::uint16_t USB2440QRTDevice::PidFromPath(const std::string& path)
{
    std::size_t at = path.find("pid_");
    if (at == std::string::npos)
        at = path.find("PID_");
    if (at == std::string::npos)
        return 0;
    return static_cast<std::uint16_t>(std::strtoul(path.c_str() + at + 4, nullptr, 16) & 0xFFFF);
}

std::shared_ptr<USB2440QRTDevice> USB2440QRTDevice::Create(std::int32_t board, const std::string& path)
{
    std::int32_t wanted = 0;
    if (!path.empty()) {
        const std::int32_t fromPath = PidFromPath(path);
        if (SupportedDevice(fromPath))
            wanted = fromPath;
    }

    std::vector<std::int32_t> candidates;
    if (board == AnyBoard)
        candidates.assign(AvailableBdNums.begin(), AvailableBdNums.end());
    else if (AvailableBdNums.contains(board))
        candidates.push_back(board);

    KDL& kdl = KDL::Instance();
    std::optional<std::int32_t> found;
    std::int32_t foundType = 0;
    std::string uniqueId;
    // Boards bound here but not taken stay bound until the search ends, so the
    // library does not hand the same logger to the next board and hide the
    // loggers after it; then they are all released.
    std::vector<std::int32_t> bound;
    for (const std::int32_t candidate : candidates) {
        // Only a type from the path narrows the search: a logger that fails
        // below must not keep loggers of other types from being tried.
        const std::int32_t type = BindBoard(candidate, wanted);
        if (type == 0)
            continue;
        const std::optional<std::string> id = GetText(candidate, KDL::ItemUniqueId, UniqueIdBufferSize);
        const bool usable = id && id->size() >= MinUniqueIdLength
            && (path.size() < MinUniqueIdLength || nocase_compare(path, *id));
        if (!usable) {
            bound.push_back(candidate);
            continue;
        }
        found = candidate;
        foundType = type;
        uniqueId = *id;
        break;
    }
    for (const std::int32_t unused : bound)
        kdl.DeleteBoard(unused);
    if (!found)
        return {};

    AvailableBdNums.erase(*found);
    ClaimedBdNums.insert(*found);
    return std::make_shared<USB2440QRTDevice>(*found, LoggerName(foundType), uniqueId);
}

std::vector<std::shared_ptr<USB2440QRTDevice>> USB2440QRTDevice::EnumerateDevices()
{
    std::vector<std::shared_ptr<USB2440QRTDevice>> devices;
    // Each location found claims a board number, so the search ends.
    while (auto device = Create(AnyBoard, std::string()))
        devices.push_back(std::move(device));
    return devices;
}

USB2440QRTDevice::USB2440QRTDevice(std::int32_t board, const std::string& name, const std::string& path)
    : Location(name, path, LOGGER_DEVICE)
    , m_board(board)
{
    // The unique id as the library gave it, even when it is not absolute:
    // device notifications name the logger by exactly this text.
    Path(path);
    if (const auto pid = GetInfo(m_board, KDL::ItemProductId)) {
        m_pid = static_cast<std::uint32_t>(*pid);
        Ready(true);
    }
    if (auto serialNo = GetText(m_board, KDL::ItemSerialNumber, SerialNumberBufferSize))
        m_serialNo = std::move(*serialNo);
}

USB2440QRTDevice::~USB2440QRTDevice()
{
    if (ClaimedBdNums.erase(m_board))
        AvailableBdNums.insert(m_board);
    KDL::Instance().DeleteBoard(m_board);
}

bool USB2440QRTDevice::Save(const std::string&)
{
    if (!m_settings || !m_settings->IsDirty())
        return true;
    const std::string name = RecordName(*m_settings);
    const auto prompter = Prompter::Current();
    if (!prompter->AskYesNo("Do you want to save changes to \n" + name + "?", "Save Changes...", Prompter::Icon::None))
        return true;
    if (m_settings->Save())
        return true;
    prompter->Message("Cannot save " + name + ".\n\n" + m_settings->SaveError() + ".", "Cannot Save " + name,
                      Prompter::Icon::Error);
    return false;
}

std::shared_ptr<USB2440QRTDeviceConfig> USB2440QRTDevice::UnsavedConfig() const
{
    return m_settings && m_settings->IsDirty() ? m_settings : nullptr;
}

std::string USB2440QRTDevice::RecordName(const LocationItem& record)
{
    const std::string settings = record.Name();
    return (settings.empty() ? std::string("Log Settings") : settings + "(Log Settings)") + " on " + Name()
        + ", Serial No.: " + m_serialNo;
}

std::shared_ptr<USB2440QRTDeviceInfo> USB2440QRTDevice::GetDeviceInfo()
{
    auto info = std::make_shared<USB2440QRTDeviceInfo>();
    info->Loc(weak_from_this());
    return info;
}

std::shared_ptr<USB2440QRTDeviceConfig> USB2440QRTDevice::NewConfig(const std::string& name, eDeviceType deviceType)
{
    if (!SupportedDevice(deviceType))
        return {};
    auto record = std::make_shared<USB2440QRTDeviceConfig>(USB2440QRT);
    record->DeviceType(deviceType);
    record->Name(name);
    record->GUID(NewGuid());
    record->FileNameSafeSet(std::string());
    record->FileDirectorySafeSet(std::string());
    record->Loc(weak_from_this());
    m_beforeNew = m_settings;
    m_newRecord = record;
    m_settings = record;
    return record;
}

bool USB2440QRTDevice::DiscardNewConfig(const std::shared_ptr<Config>& record)
{
    if (!record || record != m_settings || record != m_newRecord.lock())
        return false;
    m_settings = std::move(m_beforeNew);
    m_newRecord.reset();
    return true;
}

std::shared_ptr<USB2440QRTDeviceConfig> USB2440QRTDevice::AddConfig(const std::string& path)
{
    try {
        if (!IsRegularFile(path))
            return {};
        // A file that cannot be read gives no record, so that nothing is
        // written over the logger's settings in its place. An empty file
        // reads as the defaults.
        const std::shared_ptr<USB2440QRTConfig> record = Config::Open(path);
        if (!record)
            return {};
        return SetConfig(record);
    } catch (...) {
        return {};
    }
}

std::shared_ptr<USB2440QRTDeviceConfig> USB2440QRTDevice::SetConfig(const std::shared_ptr<LocationItem>& item)
{
    const auto source = std::dynamic_pointer_cast<USB2440QRTConfig>(item);
    if (!m_ready || !source || !SupportedDevice(source->DeviceType()))
        return {};
    try {
        auto copy = std::make_shared<USB2440QRTDeviceConfig>(*source);
        copy->Loc(weak_from_this());
        copy->GUID(NewGuid());
        copy->FileDirectorySafeSet(std::string());
        copy->FileNameSafeSet(std::string());
        // The copy becomes the logger's record only once the logger holds it.
        if (!copy->Save(std::string()))
            return {};
        m_settings = copy;
        return copy;
    } catch (...) {
        return {};
    }
}

std::shared_ptr<USB2440QRTDeviceConfig> USB2440QRTDevice::GetConfig()
{
    if (m_settings)
        return m_settings;
    if (!m_ready)
        return {};
    m_settings = ReadConfig();
    return m_settings;
}

std::shared_ptr<USB2440QRTDeviceConfig> USB2440QRTDevice::ReadConfig()
{
    KDL& kdl = KDL::Instance();
    std::array<std::uint8_t, 2> lengthBytes{};
    if (kdl.ReadMem(m_board, KDL::MemoryType, lengthBytes, SettingsAddress) != 0)
        return {};
    const std::uint32_t length = lengthBytes[0] | (lengthBytes[1] << 8);

    // Whole words: an odd last byte is not read, and counts as 0.
    std::vector<std::uint8_t> bytes(length);
    if (length > 0 && kdl.ReadMem(m_board, KDL::MemoryType, bytes, SettingsAddress + 2) != 0)
        return {};

    auto record = std::make_shared<USB2440QRTDeviceConfig>(USB2440QRT);
    record->Loc(weak_from_this());
    record->Image(bytes.data(), length);
    record->Decode(record->Image());
    record->SetDirty(false);
    return record;
}

std::string USB2440QRTDevice::VersionText(std::uint16_t word)
{
    char text[8];
    char* end = std::to_chars(text, text + sizeof text, (word >> 8) & 0xFF, 16).ptr;
    *end++ = '.';
    const unsigned minor = word & 0xFF;
    if (minor < 0x10)
        *end++ = '0';
    end = std::to_chars(end, text + sizeof text, minor, 16).ptr;
    return std::string(text, end);
}

std::string USB2440QRTDevice::FirmwareVersion()
{
    const auto word = GetInfo(m_board, KDL::ItemFirmwareVersion);
    return word ? VersionText(static_cast<std::uint16_t>(*word)) : std::string();
}

std::string USB2440QRTDevice::FPGAVersion()
{
    // The port has no failure code; only a missing library function leaves nothing to show.
    const auto word = KDL::Instance().InWord(m_board, KDL::PortFpgaVersion);
    return word ? VersionText(*word) : std::string();
}

std::tm USB2440QRTDevice::DeviceDateTime()
{
    // The logger counts 32 unsigned bits of seconds.
    std::time_t seconds = 0;
    if (const auto clock = GetInfo(m_board, KDL::ItemClock))
        seconds = static_cast<std::time_t>(static_cast<std::uint32_t>(*clock));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return local;
}

std::int32_t USB2440QRTDevice::DeviceDateTimeSync()
{
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    return KDL::Instance().SetConfig(KDL::InfoClass, m_board, KDL::DeviceNumber, KDL::ItemClock,
                                     static_cast<std::int32_t>(now));
}

bool USB2440QRTDevice::WriteMem(std::span<const std::uint8_t> buffer, std::uint32_t address)
{
    if (KDL::Instance().WriteMem(m_board, KDL::MemoryType, buffer, address) != 0)
        return false;
    // Once the logger holds something new, the record shown before the last
    // NewConfig no longer describes it.
    m_beforeNew.reset();
    m_newRecord.reset();
    return true;
}

} // namespace vtx::qrt7700
