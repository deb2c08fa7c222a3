#pragma once

#include "locations/LocationsDamage.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace boost::serialization {
class access;
} // namespace boost::serialization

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

    // Loads the registry file (relative paths are completed against the store
    // folder; without a store folder they name no file) and names it as the
    // file that every later change is written to. Each entry is checked on
    // its own first (LocationsFileCheck): one that cannot be read is left out
    // and the others are kept, whatever the damage around them; a location
    // listed twice is kept once. With no entry, or without a file, the default
    // folders "Logger Settings" and "Data" are made below the documents
    // folder. Anything but a regular file of at most MaxFileBytes counts as a
    // file that cannot be read. A file not read whole is kept first under
    // the first free name of ".bad", ".bad.1", ".bad.2"...: copied, or moved
    // there when it cannot even be read. When the defaults were made or an
    // entry was left out, the file is written again at once. The attached
    // loggers are then appended. True when the file was read whole.
    bool Restore(const std::string& file);
    // Lets every location offer its modified settings files for saving (their
    // prompts), in registry order. False as soon as one the user chose to save
    // could not be: the prompter has said why, nothing more is asked, and a
    // shut-down must not go on.
    bool SaveSettingsFiles();
    // Writes the registry file, without the attached loggers, in one piece: it
    // is replaced only when the new content is complete.
    // True when the file was written; false also for a relative path without
    // a store folder.
    bool Save(const std::string& file);
    // Writes the registry file named at Restore now, in one piece as Save
    // does, without the locations' prompts. Adding, removing and default
    // destinations call it themselves; whoever changes a location's path
    // rules calls it after. A failure is told through the prompter
    // (StoreFailure) and answered false; before Restore there is nothing to
    // write.
    bool Store();
    // Store for a caller that tells a failure itself, when and as often as it sees fit.
    bool StoreUntold();
    // The message of a failed Store: "The locations could not be saved to ...".
    std::string StoreFailure() const;
    static constexpr char StoreFailureCaption[] = "Cannot Save Locations";

    // What Restore found when the file was not read whole: the names of the
    // locations it could not read, the default destinations the damage
    // touched, and the path of the damaged file's copy (empty when it could
    // not be kept).
    bool Damaged() const { return m_damaged; }
    const LocationsDamage& Damage() const { return m_damage; }
    const std::vector<std::string>& LostLocations() const { return m_damage.lost; }
    const std::string& DamagedCopy() const { return m_damage.copy; }
    // The message that tells the user of a damaged registry file, whole
    // and by paragraphs.
    std::string DamageReport() const;
    std::vector<LocationsDamage::Paragraph> DamageParagraphs() const;

    // Makes and registers a location: an SD drive, a settings or data folder,
    // or the attached logger with that device path. Empty for another type
    // code, a duplicate, a logger that cannot be made, or a name or path with
    // a character XML cannot hold.
    std::shared_ptr<Location> Add(const std::string& name, const std::string& path, std::int32_t type);
    // Registers location in front of the first one of a higher type code.
    // False, and nothing changes, for an empty pointer or when an equal
    // location (same path, same type) is registered already, or when its
    // name or path holds a character XML cannot hold. A stored kind of
    // location is written to the registry file at once (Store).
    bool Add(const std::shared_ptr<Location>& location);
    // Unregisters the first location equal to the given one and drops every
    // default destination that is this very object, then writes the registry
    // file (Store) when anything changed. True when one was removed.
    bool Remove(const std::shared_ptr<Location>& location);
    // All locations with type 0, else those of exactly that type; registry order.
    LocationList GetLocations(std::int32_t type) const;

    // The data folder that takes the data of the logger with this serial
    // number: its own entry, else the first entry's location when that is a
    // data folder, else (no entries at all) the first registered data folder.
    std::shared_ptr<Location> DefaultDataLogDestination(const std::string& key) const;
    // Records location as the default for key; an empty pointer forgets key.
    // A change is written to the registry file at once (Store).
    void DefaultDataLogDestination(const std::string& key, const std::shared_ptr<Location>& location);

    // Folder of the registry file; relative registry paths are completed against it.
    const std::string& StoreFolder() const { return m_storeFolder; }

    // A registry file larger than this is not read: it is far above what any
    // user registers, so such a file is no registry and would only fill memory.
    static constexpr std::size_t MaxFileBytes = 16 * 1024 * 1024;

private:
    friend class boost::serialization::access;

    LocationsManager();

    template <class Archive>
    void save(Archive& archive, const unsigned int version) const;
    template <class Archive>
    void load(Archive& archive, const unsigned int version);
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    // Reads the archive into the lists; false when it could not be read whole.
    bool ReadFile(const std::string& path);
    // Keeps the first of locations listed more than once, and sends their
    // default destinations there; true when there were any.
    bool DropDuplicates();
    // Writes the stored locations and default destinations to path.
    bool WriteFile(const std::string& path);
    // Keeps the damaged file aside before anything replaces it.
    bool KeepDamagedFile();
    void AddDefaultFolders();
    void AddAttachedLoggers();
    // Where the data of a logger without an entry go: the first entry's
    // location when that is a data folder, else (no entries at all) the
    // first registered data folder.
    std::shared_ptr<Location> FallbackDestination() const;

    // Persisted: every registered location but the attached loggers, and the
    // default destinations by serial number.
    LocationList locations;
    std::map<std::string, std::shared_ptr<Location>> defaultDataLogLocations;

    std::string m_storeFolder;
    // The registry file named at Restore; every change is written to it.
    std::string m_file;
    // The registry file that Restore could not read whole, until it is kept aside.
    std::string m_damagedFile;
    bool m_damaged = false;
    LocationsDamage m_damage;
};

} // namespace vtx
