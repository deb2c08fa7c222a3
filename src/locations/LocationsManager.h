#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vtx {

class Location;

using LocationList = std::vector<std::shared_ptr<Location>>;

// The process-wide registry of locations: SD drives, settings folders, data
// folders and the attached loggers, held in one list ordered by type code and,
// within a type, by addition. It also remembers, per logger serial number,
// the data folder that takes that logger's converted data by default.
//
// Used from the user-interface thread; the conversion worker only reads
// default destinations while the interface waits for it. No locks.
class LocationsManager {
public:
    // The registry, created on first use with its store folder taken from the
    // folder of DefaultsPath().
    static LocationsManager& instance();
    // Drops the registry; the next instance() makes a new, empty one.
    static void destroy();

    LocationsManager(const LocationsManager&) = delete;
    LocationsManager& operator=(const LocationsManager&) = delete;

    // Registers location in front of the first one of a higher type code.
    // False, and nothing changes, for an empty pointer or when an equal
    // location (same path, same type) is registered already.
    bool Add(const std::shared_ptr<Location>& location);
    // Unregisters the first location equal to the given one and drops every
    // default destination that is this very object. True when one was removed.
    bool Remove(const std::shared_ptr<Location>& location);
    // All locations with type 0, else those of exactly that type; registry order.
    LocationList GetLocations(std::int32_t type) const;

    // The data folder that takes the data of the logger with this serial
    // number: its own entry, else the first entry's location when that is a
    // data folder, else (no entries at all) the first registered data folder.
    std::shared_ptr<Location> DefaultDataLogDestination(const std::string& key) const;
    // Records location as the default for key; an empty pointer forgets key.
    void DefaultDataLogDestination(const std::string& key, const std::shared_ptr<Location>& location);

    // Folder of the registry file; relative registry paths are completed against it.
    const std::string& StoreFolder() const { return m_storeFolder; }

private:
    LocationsManager();

    // Persisted: every registered location but the attached loggers, and the
    // default destinations by serial number.
    LocationList locations;
    std::map<std::string, std::shared_ptr<Location>> defaultDataLogLocations;

    std::string m_storeFolder;
};

} // namespace vtx
