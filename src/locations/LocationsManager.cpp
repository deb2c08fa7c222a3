/*
 * Keeps the program's one registry of locations and their default data destinations, loads it from
 * and writes it to an XML file through Boost.Serialization, and records any damage found on
 * loading. Restore reads the file through ReadRegistryFile and hands the archive only the entries
 * LocationsFileCheck finds whole. It then drops duplicates, sets a damaged file aside and writes
 * the registry again. Add, Remove and the default-destination setter change the lists and call
 * Store, which writes through WriteFile to the file named at Restore. Attached loggers share the
 * same list but are filtered out of every write and enumerated anew after each load.
 */
#include "locations/LocationsManager.h"

#include "locations/DeviceStorage.h"
#include "locations/Location.h"
#include "locations/LocationType.h"
#include "locations/LocationsFileCheck.h"
#include "locations/Prompter.h"
#include "locations/Repository.h"
#include "locations/StandardPaths.h"
#include "locations/XmlText.h"
#include "logger/USB2440QRTDevice.h"
#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/PathText.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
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
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace vtx {

namespace {

std::unique_ptr<LocationsManager> s_instance;

// The registry file's bytes; nothing when it is not a regular file, cannot be
// read, or is larger than any registry. Opened non-blocking, so that a FIFO in
// its place is refused at once instead of waiting for a writer.
std::optional<std::string> ReadRegistryFile(const std::string& path)
{
    // The size from fstat is checked before any byte is read, so a file already over MaxFileBytes
    // is refused without reading it.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > LocationsManager::MaxFileBytes)
        return std::nullopt;
    std::string text;
    std::array<char, 65536> buffer;
    // Reads in 64 KiB chunks until read reports end of file; an interrupted read is retried, and
    // any other read error refuses the file.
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

} // namespace

template <class Archive>
void LocationsManager::serialize(Archive& archive, const unsigned int version)
{
    // The two stored kinds of location are known to the archive by number,
    // in this order, before anything else is written.
    archive.template register_type<Repository>();
    archive.template register_type<DeviceStorage>();
    // split_member sends an output archive to save and an input archive to load, so the
    // registrations above come first in both directions.
    boost::serialization::split_member(archive, *this, version);
}

template <class Archive>
void LocationsManager::save(Archive& archive, const unsigned int /*version*/) const
{
    // Attached loggers are found again at every start; they are never stored.
    LocationList stored;
    // The copy leaves the live list untouched, so attached loggers stay registered after a write;
    // as_const is used because the output archive takes only const objects.
    std::copy_if(locations.begin(), locations.end(), std::back_inserter(stored),
        [](const std::shared_ptr<Location>& entry) { return entry->Type() != LOGGER_DEVICE; });
    archive << boost::serialization::make_nvp("locations", std::as_const(stored));
    // Each default holds a shared pointer to a location; the archive tracks shared pointers, so a
    // location already written in the list is written here as a reference, not a second copy.
    archive << boost::serialization::make_nvp("defaultDataLogLocations", defaultDataLogLocations);
}

template <class Archive>
void LocationsManager::load(Archive& archive, const unsigned int /*version*/)
{
    // By the same tracking, the pointers read into defaultDataLogLocations come back as the very
    // objects held in locations.
    archive >> boost::serialization::make_nvp("locations", locations);
    archive >> boost::serialization::make_nvp("defaultDataLogLocations", defaultDataLogLocations);
}

// Restore and Save complete relative file names against this folder; when it is empty, a relative
// name stays relative and names no file.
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
    const bool named = PathText::IsAbsolute(path);
    // A path that could not be completed to an absolute one is never read: defaults are made and
    // m_file stays empty, so Store writes nothing.
    const bool exists = named && fs::exists(fs::symlink_status(path, error));
    // Cleared so that a second Restore reports only its own file.
    m_damage = {};
    const bool whole = exists && ReadFile(path);
    // Only a file that exists but was not read whole counts as damaged; a missing file is a first
    // start and makes the defaults without any report.
    m_damaged = exists && !whole;
    if (m_damaged) {
        m_damagedFile = path;
        // Set aside before the Store below can replace it; if that fails, m_damagedFile stays set,
        // and WriteFile tries again and refuses to write while it still fails.
        KeepDamagedFile();
    }
    // A file whose every entry was lost also leaves the list empty, so the default folders are
    // made just as on a first start.
    const bool defaults = locations.empty();
    if (defaults)
        AddDefaultFolders();
    // Where the data of a logger whose default was lost go from now on.
    for (LocationsDamage::Destination& destination : m_damage.destinations) {
        // Resolved only after the default folders exist, so a lost destination can point at the
        // new Data folder; mended ones already carry their location.
        if (destination.kept || destination.key.empty())
            continue;
        if (const std::shared_ptr<Location> now = DefaultDataLogDestination(destination.key))
            destination.now = now->Location::Name();
    }
    // A destination that could not be read has no key, so the report can name only the fallback,
    // where such loggers' data now go.
    if (m_damage.unreadDestinations > 0 || m_damage.destinationsCut) {
        if (const std::shared_ptr<Location> now = FallbackDestination())
            m_damage.fallback = now->Location::Name();
    }
    if (named) {
        m_file = path;
        // m_file is set before Store, which writes nothing while it is empty; the rewrite keeps
        // only the entries that stood whole, each listed once.
        if (m_damaged || defaults)
            Store();
    }
    // Loggers are appended after the write; a later write skips them anyway.
    AddAttachedLoggers();
    return whole;
}

bool LocationsManager::ReadFile(const std::string& path)
{
    const std::optional<std::string> text = ReadRegistryFile(path);
    if (!text)
        return false;
    // The archive reads only the entries that stand whole, written out again
    // in its own form, so it meets no fault and leaves nothing half-read.
    LocationsFileCheck::Result check = LocationsFileCheck::Check(*text);
    m_damage.lost = std::move(check.lost);
    for (const LocationsFileCheck::Destination& lost : check.lostDestinations)
        m_damage.destinations.push_back({lost.key, lost.location, {}, false});
    for (const LocationsFileCheck::Destination& kept : check.mendedDestinations)
        m_damage.destinations.push_back({kept.key, kept.location, kept.location, true});
    m_damage.unreadDestinations = check.unreadDestinations;
    m_damage.destinationsCut = check.destinationsCut;
    // With no whole entry the archive is not run at all; the result is still true for an undamaged
    // file that holds no locations.
    if (check.sound.empty())
        return check.whole;
    std::istringstream stream(check.sound);
    // The classic locale keeps the user's locale from changing how the archive reads numbers.
    stream.imbue(std::locale::classic());
    try {
        boost::archive::xml_iarchive archive(stream);
        archive >> boost::serialization::make_nvp("LocationsManager", *this);
    } catch (...) {
        // A throw partway through leaves partly filled lists; both are emptied, so no half-read
        // location or destination remains.
        locations.clear();
        defaultDataLogLocations.clear();
        return false;
    }
    // Duplicates count as damage: a clean file that lists one folder twice returns false, so
    // Restore keeps a .bad copy and writes the file again.
    return !DropDuplicates() && check.whole;
}

bool LocationsManager::DropDuplicates()
{
    // first maps each Identity to the first location carrying it, and named stops a kept
    // location's name from being reported twice. With A, B, A2, A3, where A2 and A3 share A's
    // identity, both are erased, defaults pointing at them move to A, and A is listed once.
    std::unordered_map<std::string, std::shared_ptr<Location>> first;
    std::unordered_set<const Location*> named;
    const std::size_t dropped = std::erase_if(locations, [&](const std::shared_ptr<Location>& location) {
        const auto [kept, added] = first.try_emplace(location->Identity(), location);
        if (added)
            return false;
        for (auto& [key, target] : defaultDataLogLocations) {
            if (target == location)
                target = kept->second;
        }
        if (named.insert(kept->second.get()).second)
            m_damage.duplicates.push_back(kept->second->Location::Name());
        return true;
    });
    return dropped > 0;
}

bool LocationsManager::KeepDamagedFile()
{
    // Empty means nothing is waiting to be kept, so the write may go on.
    if (m_damagedFile.empty())
        return true;
    std::error_code error;
    // A damaged file that is gone has nothing left to keep; only an error while checking for it
    // refuses the write.
    if (!fs::exists(fs::symlink_status(m_damagedFile, error))) {
        m_damagedFile.clear();
        return !error;
    }
    // An earlier damaged copy is never replaced: the first free name takes it.
    for (std::size_t n = 0;; ++n) {
        // With "reg.xml.bad" and "reg.xml.bad.1" present, the copy becomes "reg.xml.bad.2".
        const std::string copy = m_damagedFile + ".bad" + (n == 0 ? std::string() : "." + std::to_string(n));
        const fs::file_status status = fs::symlink_status(copy, error);
        // A taken name moves on to the next one; a name whose status cannot be read stops the
        // search, since it cannot be shown to be free.
        if (status.type() != fs::file_type::not_found) {
            if (error)
                return false;
            continue;
        }
        // A file that cannot even be read cannot be copied: it is moved aside
        // instead, so that it never blocks the registry from being written.
        fs::copy_file(m_damagedFile, copy, fs::copy_options::none, error);
        if (error)
            fs::rename(m_damagedFile, copy, error);
        if (error)
            return false;
        // The report names this copy, and the cleared m_damagedFile keeps later writes from
        // setting the file aside again.
        m_damage.copy = copy;
        m_damagedFile.clear();
        return true;
    }
}

std::string LocationsManager::DamageReport() const
{
    return m_damage.Report(m_file);
}

std::vector<LocationsDamage::Paragraph> LocationsManager::DamageParagraphs() const
{
    return m_damage.Paragraphs(m_file);
}

void LocationsManager::AddDefaultFolders()
{
    const std::string documents = MyDocumentsPath();
    // Without a documents folder nothing is made and the registry stays empty.
    if (documents.empty())
        return;
    for (const auto& [leaf, type] : {std::pair{"Logger Settings", SETTINGS_FOLDER}, std::pair{"Data", DATA_FOLDER}}) {
        const std::string folder = PathText::Join(documents, leaf);
        std::error_code error;
        fs::create_directories(folder, error);
        // A folder that cannot be made stops here; when "Data" fails, "Logger Settings" is already
        // added. During Restore each Add's Store writes nothing, because m_file is still empty.
        if (error)
            return;
        Add(std::make_shared<Repository>(leaf, folder, type));
    }
}

void LocationsManager::AddAttachedLoggers()
{
    try {
        // An exception stops the enumeration, but loggers appended before it stay.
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
    // A copy of the list is walked, so the loop is unaffected if a location's Save changes the
    // registry.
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

    // The attached loggers are taken out of the list itself, not only out of the file.
    std::erase_if(locations, [](const std::shared_ptr<Location>& entry) { return entry->Type() == LOGGER_DEVICE; });

    return PathText::IsAbsolute(path) && WriteFile(path);
}

bool LocationsManager::Store()
{
    if (StoreUntold())
        return true;
    Prompter::Current()->Message(StoreFailure(), StoreFailureCaption, Prompter::Icon::Error);
    return false;
}

bool LocationsManager::StoreUntold()
{
    // Also true when no file is named yet, since then there is nothing to write.
    return m_file.empty() || WriteFile(m_file);
}

std::string LocationsManager::StoreFailure() const
{
    return "The locations could not be saved to\n" + m_file + ".";
}

bool LocationsManager::WriteFile(const std::string& path)
{
    // Text that XML cannot hold would leave a file that is no registry.
    const auto storable = [](Location& location) {
        // A location without a path builder has only its name, path and description checked.
        const auto rules = location.PathBuilder();
        return XmlText::Storable(location.Location::Name()) && XmlText::Storable(location.Path()) &&
            XmlText::Storable(location.Description()) &&
            (!rules ||
                (XmlText::Storable(rules->EventBaseName()) && XmlText::Storable(rules->DataLogBaseName()) &&
                    XmlText::Storable(rules->FileExtension())));
    };
    for (const std::shared_ptr<Location>& location : locations) {
        // One text that XML cannot hold refuses the whole write before the old file is touched.
        if (location->Type() != LOGGER_DEVICE && !storable(*location))
            return false;
    }
    for (const auto& [key, location] : defaultDataLogLocations) {
        if (!XmlText::Storable(key))
            return false;
    }
    std::error_code error;
    fs::create_directories(PathText::Parent(path), error);
    std::ostringstream text;
    // The classic locale keeps numbers free of the user's locale, matching how ReadFile reads them
    // back.
    text.imbue(std::locale::classic());
    try {
        boost::archive::xml_oarchive archive(text);
        archive << boost::serialization::make_nvp("LocationsManager", std::as_const(*this));
    } catch (...) {
        return false;
    }
    // The damaged file is set aside only once the archive text is complete, so a failed
    // serialization leaves it where it is.
    if (!KeepDamagedFile())
        return false;
    const std::string bytes = text.str();
    return AtomicFile::Write(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::shared_ptr<Location> LocationsManager::Add(const std::string& name, const std::string& path, std::int32_t type)
{
    std::shared_ptr<Location> location;
    switch (type) {
    case SD_DRIVE:
        // An SD drive is always made for the USB2440QRT; an unknown type code leaves location
        // empty, which Add refuses, so nullptr comes back.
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
    // Name and path are checked here too, so a location whose name or path is unstorable never
    // enters the list and blocks every later WriteFile.
    if (!location || !XmlText::Storable(location->Location::Name()) || !XmlText::Storable(location->Path()))
        return false;
    const bool known = std::any_of(locations.begin(), locations.end(),
        [&](const std::shared_ptr<Location>& entry) { return *entry == *location; });
    if (known)
        return false;
    // Keeps the list ordered by type code: with types 1, 1, 3, a new 2 goes in before the 3, and a
    // new 1 goes in after the last 1.
    const auto higher = std::find_if(locations.begin(), locations.end(),
        [&](const std::shared_ptr<Location>& entry) { return entry->Type() > location->Type(); });
    locations.insert(higher, location);
    // Loggers are never written, so adding one stores nothing.
    if (location->Type() != LOGGER_DEVICE)
        Store();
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
    const std::size_t defaults =
        std::erase_if(defaultDataLogLocations, [&](const auto& entry) { return entry.second == location; });
    if (removed || defaults > 0)
        Store();
    return removed;
}

LocationList LocationsManager::GetLocations(std::int32_t type) const
{
    // Type 0 selects every location.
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
    return FallbackDestination();
}

std::shared_ptr<Location> LocationsManager::FallbackDestination() const
{
    if (!defaultDataLogLocations.empty()) {
        const std::shared_ptr<Location>& first = defaultDataLogLocations.begin()->second;
        // Only the first entry in key order counts: when its location is not a data folder the
        // answer is nullptr, whatever the other entries hold.
        return first && first->Type() == DATA_FOLDER ? first : nullptr;
    }
    const auto folder = std::find_if(locations.begin(), locations.end(),
        [](const std::shared_ptr<Location>& entry) { return entry->Type() == DATA_FOLDER; });
    return folder == locations.end() ? nullptr : *folder;
}

void LocationsManager::DefaultDataLogDestination(const std::string& key, const std::shared_ptr<Location>& location)
{
    const auto found = defaultDataLogLocations.find(key);
    // Setting the location already recorded, or forgetting a key that is absent, returns before
    // Store, so nothing is written; erase is therefore reached only with a valid iterator.
    if (location ? found != defaultDataLogLocations.end() && found->second == location
                 : found == defaultDataLogLocations.end())
        return;
    if (location)
        defaultDataLogLocations[key] = location;
    else
        defaultDataLogLocations.erase(found);
    Store();
}

} // namespace vtx
