#pragma once

#include "locations/Location.h"
#include "locations/LocationReading.h"
#include "locations/eDeviceType.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vtx {

class Config;
class FolderRead;
struct RecordCheck;

// A settings folder or a data folder on a local disk. Its settings files and
// its tree of data and CSV files are read on first use and re-read on
// refresh; settings files come and go under names not yet taken, and at
// shut-down the user is offered to save every settings file left modified.
//
// The list its type shows (a settings folder's settings files, a data
// folder's data files) may also be read by a read begun with BeginRead,
// which runs on another thread (FolderRead). Every read keeps to the rule of
// what it may replace (Config::StandsAgainstRead): settings with unsaved
// changes are never dropped, not even when their file is gone; nor is a new
// record not written yet, which its maker writes or takes back
// (DiscardNewConfig).
class Repository : public Location, public LocationReading {
public:
    Repository() = default;
    // type is SETTINGS_FOLDER or DATA_FOLDER.
    Repository(std::string name, const std::string& path, std::int32_t type);

    // Asks about every modified settings file, in list order, and saves those
    // the user says Yes to; a save that fails is reported with its reason and
    // ends the round with false. Nothing is asked when the folder is gone.
    bool Save(const std::string& registryFolder) override;
    const ItemList& DataLogList() override;
    // Reads the data files again, as a read begun with BeginRead(Mode::Anew)
    // and run here: items of files found again unchanged stay the same
    // objects. A folder that is gone leaves the list as it was.
    void RefreshDataList() override;
    // Reads the settings files again, as a read begun with
    // BeginRead(Mode::Anew) and run here: records whose files are still
    // there, unchanged, stay the same objects, and so do records with unsaved
    // changes; a changed file gives a new record.
    void RefreshConfigList() override;
    bool Lists(const LocationItemPtr& item) override;
    bool Recheck(bool readChanged) override;
    // Settings records and data items as listed now. A record whose file is
    // found gone leaves the list as a recheck would drop it: not one never
    // written, nor one holding unsaved changes.
    std::shared_ptr<DeleteRun> BeginDelete(const ItemList& chosen) override;
    bool EndDelete(DeleteRun& run) override;

    // A read of the list the folder's type shows (a FolderRead), to be run
    // anywhere and handed back to EndRead. Read anew, the list is read whole;
    // kept, only its listed files are looked at again (a list that holds
    // nothing is read whole).
    std::shared_ptr<LocationRead> BeginRead(LocationRead::Mode mode) override;
    // Takes in what read found. A list read whole is taken only when the
    // folder did not change it since the read was begun; the files looked at
    // again are taken in whatever else changed, but for items and records
    // changed since (read anew, saved). False when nothing was taken: the
    // read is to be made again.
    bool EndRead(LocationRead& read) override;
    // True while the list the folder's type shows was never read.
    bool NeedsRead() override;
    // Whether the settings files, or the data files, were read.
    bool SettingsRead() const { return m_settingsRead; }
    bool DataRead() const { return m_dataRead; }

    // A new settings record under a free "log_cfg" name; nothing is written
    // until it is saved. Empty for a model the program does not support.
    virtual std::shared_ptr<Config> NewConfig(const std::string& name, eDeviceType deviceType);
    // Drops a listed record whose file does not exist: one that was never saved.
    bool DiscardNewConfig(const std::shared_ptr<Config>& record) override;
    // Copies a settings item's file (what is on disk, not unsaved changes)
    // into the folder under a free name and gives the copy a new GUID.
    virtual std::shared_ptr<Config> AddConfig(const LocationItemPtr& item);
    // Copies a settings file from anywhere into the folder under a free name
    // and gives the copy a new GUID.
    virtual std::shared_ptr<Config> AddConfig(const std::string& path);
    // Deletes the file of this very record and drops it; a record whose file
    // does not exist (never saved) stays listed and the answer is false.
    virtual bool DeleteConfig(const LocationItemPtr& item);
    // The index-th record of the model (ANY_DEVICE: of any model), or empty.
    virtual std::shared_ptr<Config> GetConfig(int index, eDeviceType deviceType);
    // Copies a data or CSV item (or a folder node's) of another location in,
    // named by this folder's path rules; files not copied join failures.
    virtual LocationItemPtr AddDataLog(const LocationItemPtr& item, CopyFailures& failures);
    // Adds a data or CSV file by path, copying it in when it lies outside (a
    // folder outside: its data and CSV files); files not copied join failures.
    virtual LocationItemPtr AddDataLog(const std::string& path, CopyFailures& failures);
    // The file a data folder takes for a path dropped on it: an event file
    // brings its data file; a settings file (by its extension, as the
    // windows tell the kinds apart) and a path where nothing is give none.
    static std::optional<std::string> DataLogPath(std::string path);
    // The copies of one command that drops rows (as sources) and files and
    // folders (by path) on this folder: copies them in and puts them on disk
    // (Collect, Flush), reading no item and touching no list, so that it may
    // run on another thread while nothing else changes the folder. Settings
    // files are not taken; a recording is copied once, whichever of its files
    // came and however often.
    void CollectDataLogs(CopyBatch& batch, const CopySources& sources, const std::vector<std::string>& paths);
    // Lists the copies a command made into this folder, in one pass (see
    // Location::Place); the first of them as listed, or empty.
    LocationItemPtr PlaceDataLogs(CopyBatch& batch);
    virtual bool DeleteDataLog(const LocationItemPtr& item);

    int GetConfigCount(eDeviceType deviceType);

    // path when no file or folder has it and no unsaved record of this
    // folder is to be saved there; otherwise the first free name of the
    // sequence log_cfg.set, log_cfg0.set, log_cfg1.set... (run9 is followed
    // by run10, run007 by run8). Empty when the folder cannot be examined.
    std::string GetUnusedFilePath(const std::string& path) const;

private:
    friend class boost::serialization::access;

    // Only the location itself is stored; its lists are read from the folder.
    template <class Archive>
    void serialize(Archive& archive, const unsigned int /*version*/)
    {
        archive & boost::serialization::make_nvp("Location", boost::serialization::base_object<Location>(*this));
    }

    void LoadConfigList();
    void LoadDataList();
    // A read of the settings files, of the data files, or of both.
    std::shared_ptr<FolderRead> MakeRead(LocationRead::Mode mode, bool settings, bool data);
    void RunInPlace(FolderRead& read);
    // Takes in what a read whole of the settings files found.
    void TakeSettings(FolderRead& read);
    // What looks at the listed records' files found: records that do not
    // stand (Config::StandsAgainstRead) give way to their files' records
    // now, or leave the list with their files. True when the list changed.
    bool TakeRecordChecks(std::vector<RecordCheck>& checks);
    std::vector<std::shared_ptr<Config>> Candidates(eDeviceType deviceType);
    // Copies a settings file to a free name in the folder and opens the copy.
    std::shared_ptr<Config> CopyIn(const std::string& source, const std::string& leaf);

    ItemList m_dataList;
    std::vector<std::shared_ptr<Config>> m_configList;
    bool m_settingsRead = false;
    bool m_dataRead = false;
    // Count the changes to each list, so that a read of it begun before one
    // is not taken in over it.
    std::uint64_t m_settingsEpoch = 0;
    std::uint64_t m_dataEpoch = 0;
};

} // namespace vtx
