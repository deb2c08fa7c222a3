#include "locations/LocationsManager.h"

#include "locations/DeviceStorage.h"
#include "locations/Location.h"
#include "locations/LocationType.h"
#include "locations/LocationsFileCheck.h"
#include "locations/Repository.h"
#include "locations/StandardPaths.h"
#include "logger/USB2440QRTDevice.h"
#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/PathText.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <locale>
#include <optional>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace vtx {

namespace {

std::unique_ptr<LocationsManager> s_instance;

// The registry file's bytes; nothing when it is not a regular file, cannot be
// read, or is larger than any registry. Opened non-blocking, so that a FIFO in
// its place is refused at once instead of waiting for a writer.
std::optional<std::string> ReadRegistryFile(const std::string& path)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > LocationsManager::MaxFileBytes)
        return std::nullopt;
    std::string text;
    std::array<char, 65536> buffer;
    while (true) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        // A file that grows while it is read is held to the same bound.
        if (got < 0 || text.size() + static_cast<std::size_t>(got) > LocationsManager::MaxFileBytes)
            return std::nullopt;
        if (got == 0)
            return text;
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

// Reads the stored list of locations in the very form a vector writes
// ("count", "item_version", then the items), but one entry at a time: a
// damaged count cannot make it allocate, and an entry that fails to load never
// shows up as an empty one. Its class traits equal those of the vector, so
// the archive's framing reads the same.
class LocationListReader {
public:
    explicit LocationListReader(LocationList& list) : m_list(list) {}

    template <class Archive>
    void serialize(Archive& archive, const unsigned int /*version*/)
    {
        using boost::serialization::make_nvp;
        boost::serialization::collection_size_type count;
        archive >> make_nvp("count", count);
        boost::serialization::item_version_type itemVersion(0);
        if (boost::archive::library_version_type(3) < archive.get_library_version())
            archive >> make_nvp("item_version", itemVersion);
        for (std::size_t i = 0; i < count; ++i) {
            std::shared_ptr<Location> location;
            archive >> make_nvp("item", location);
            if (location)
                m_list.push_back(std::move(location));
        }
    }

private:
    LocationList& m_list;
};

} // namespace

} // namespace vtx

BOOST_CLASS_IMPLEMENTATION(vtx::LocationListReader, boost::serialization::object_class_info)
BOOST_CLASS_TRACKING(vtx::LocationListReader, boost::serialization::track_never)

namespace vtx {

template <class Archive>
void LocationsManager::serialize(Archive& archive, const unsigned int version)
{
    // The two stored kinds of location are known to the archive by number,
    // in this order, before anything else is written.
    archive.template register_type<Repository>();
    archive.template register_type<DeviceStorage>();
    boost::serialization::split_member(archive, *this, version);
}

template <class Archive>
void LocationsManager::save(Archive& archive, const unsigned int /*version*/) const
{
    archive << boost::serialization::make_nvp("locations", locations);
    archive << boost::serialization::make_nvp("defaultDataLogLocations", defaultDataLogLocations);
}

template <class Archive>
void LocationsManager::load(Archive& archive, const unsigned int /*version*/)
{
    LocationListReader reader(locations);
    archive >> boost::serialization::make_nvp("locations", reader);
    archive >> boost::serialization::make_nvp("defaultDataLogLocations", defaultDataLogLocations);
}

LocationsManager::LocationsManager()
    : m_storeFolder(PathText::Parent(DefaultsPath()))
{
}

LocationsManager& LocationsManager::instance()
{
    if (!s_instance)
        s_instance.reset(new LocationsManager());
    return *s_instance;
}

void LocationsManager::destroy()
{
    s_instance.reset();
}

bool LocationsManager::Restore(const std::string& file)
{
    // A relative path left as it is would read whatever the working folder holds.
    const std::string path = PathText::Complete(file, m_storeFolder);
    std::error_code error;
    const bool exists = PathText::IsAbsolute(path) && fs::exists(path, error);
    const bool whole = exists && ReadFile(path);
    if (exists && !whole)
        m_damagedFile = path;
    if (locations.empty())
        AddDefaultFolders();
    AddAttachedLoggers();
    return whole;
}

bool LocationsManager::ReadFile(const std::string& path)
{
    const std::optional<std::string> text = ReadRegistryFile(path);
    if (!text)
        return false;
    // The archive reads only the part whose class ids and object references
    // name what they must; at the first unsound one it stops, as it does at a
    // file's end, keeping the entries read before.
    const LocationsFileCheck::Result check = LocationsFileCheck::Check(*text);
    std::istringstream stream(text->substr(0, check.soundLength));
    stream.imbue(std::locale::classic());
    bool whole = false;
    try {
        boost::archive::xml_iarchive archive(stream);
        archive >> boost::serialization::make_nvp("LocationsManager", *this);
        whole = check.whole;
        // Destroying the archive reads the file's closing tag, and an error
        // there ends the program: nothing can catch it. The check has read
        // that tag already, and a failed stream makes the archive skip it.
        stream.setstate(std::ios::failbit);
    } catch (...) {
        // What was read before the damage stays.
    }
    std::erase_if(defaultDataLogLocations, [](const auto& entry) { return !entry.second; });
    return whole;
}

void LocationsManager::AddDefaultFolders()
{
    const std::string documents = MyDocumentsPath();
    if (documents.empty())
        return;
    for (const auto& [leaf, type] : {std::pair{"Logger Settings", SETTINGS_FOLDER}, std::pair{"Data", DATA_FOLDER}}) {
        const std::string folder = PathText::Join(documents, leaf);
        std::error_code error;
        fs::create_directories(folder, error);
        if (error)
            return;
        Add(std::make_shared<Repository>(leaf, folder, type));
    }
}

void LocationsManager::AddAttachedLoggers()
{
    try {
        for (std::shared_ptr<qrt7700::USB2440QRTDevice>& logger : qrt7700::USB2440QRTDevice::EnumerateDevices()) {
            if (logger)
                locations.push_back(std::move(logger));
        }
    } catch (...) {
        // A driver that fails leaves the program without loggers, not without its folders.
    }
}

bool LocationsManager::SaveSettingsFiles()
{
    for (const std::shared_ptr<Location>& location : LocationList(locations)) {
        if (!location->Save(m_storeFolder))
            return false;
    }
    return true;
}

bool LocationsManager::Save(const std::string& file)
{
    const std::string path = PathText::Complete(file, m_storeFolder);
    const std::string folder = PathText::Parent(path);
    std::error_code error;
    if (PathText::IsAbsolute(path))
        fs::create_directories(folder, error);

    std::erase_if(locations, [](const std::shared_ptr<Location>& entry) { return entry->Type() == LOGGER_DEVICE; });

    if (!PathText::IsAbsolute(path))
        return false;
    std::ostringstream text;
    text.imbue(std::locale::classic());
    try {
        boost::archive::xml_oarchive archive(text);
        archive << boost::serialization::make_nvp("LocationsManager", std::as_const(*this));
    } catch (...) {
        return false;
    }
    if (!m_damagedFile.empty() && fs::exists(m_damagedFile, error)) {
        // A file that cannot even be read cannot be copied: it is moved aside
        // instead, so that it never blocks the registry from being saved.
        fs::copy_file(m_damagedFile, m_damagedFile + ".bad", fs::copy_options::overwrite_existing, error);
        if (error)
            fs::rename(m_damagedFile, m_damagedFile + ".bad", error);
        if (error)
            return false;
    }
    const std::string bytes = text.str();
    if (!AtomicFile::Write(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        return false;
    m_damagedFile.clear();
    return true;
}

std::shared_ptr<Location> LocationsManager::Add(const std::string& name, const std::string& path, std::int32_t type)
{
    std::shared_ptr<Location> location;
    switch (type) {
    case SD_DRIVE:
        location = std::make_shared<DeviceStorage>(name, path, USB2440QRT);
        break;
    case SETTINGS_FOLDER:
    case DATA_FOLDER:
        location = std::make_shared<Repository>(name, path, type);
        break;
    case LOGGER_DEVICE:
        // A logger names itself after its model.
        try {
            location = qrt7700::USB2440QRTDevice::Create(qrt7700::USB2440QRTDevice::AnyBoard, path);
        } catch (...) {
            return nullptr;
        }
        break;
    default:
        break;
    }
    return Add(location) ? location : nullptr;
}

bool LocationsManager::Add(const std::shared_ptr<Location>& location)
{
    if (!location)
        return false;
    const bool known = std::any_of(locations.begin(), locations.end(),
        [&](const std::shared_ptr<Location>& entry) { return *entry == *location; });
    if (known)
        return false;
    const auto higher = std::find_if(locations.begin(), locations.end(),
        [&](const std::shared_ptr<Location>& entry) { return entry->Type() > location->Type(); });
    locations.insert(higher, location);
    return true;
}
bool LocationsManager::Remove(const std::shared_ptr<Location>& location)
{
    if (!location)
        return false;
    const auto found = std::find_if(locations.begin(), locations.end(),
        [&](const std::shared_ptr<Location>& entry) { return *entry == *location; });
    const bool removed = found != locations.end();
    if (removed)
        locations.erase(found);
    std::erase_if(defaultDataLogLocations, [&](const auto& entry) { return entry.second == location; });
    return removed;
}

LocationList LocationsManager::GetLocations(std::int32_t type) const
{
    if (type == 0)
        return locations;
    LocationList selected;
    std::copy_if(locations.begin(), locations.end(), std::back_inserter(selected),
        [&](const std::shared_ptr<Location>& entry) { return entry->Type() == type; });
    return selected;
}

std::shared_ptr<Location> LocationsManager::DefaultDataLogDestination(const std::string& key) const
{
    if (const auto found = defaultDataLogLocations.find(key); found != defaultDataLogLocations.end())
        return found->second;
    if (!defaultDataLogLocations.empty()) {
        const std::shared_ptr<Location>& first = defaultDataLogLocations.begin()->second;
        return first && first->Type() == DATA_FOLDER ? first : nullptr;
    }
    const auto folder = std::find_if(locations.begin(), locations.end(),
        [](const std::shared_ptr<Location>& entry) { return entry->Type() == DATA_FOLDER; });
    return folder == locations.end() ? nullptr : *folder;
}

void LocationsManager::DefaultDataLogDestination(const std::string& key, const std::shared_ptr<Location>& location)
{
    if (location)
        defaultDataLogLocations[key] = location;
    else
        defaultDataLogLocations.erase(key);
}

} // namespace vtx
