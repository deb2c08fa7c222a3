#pragma once

#include "locations/Location.h"
#include "locations/eDeviceType.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vtx {

class Config;

// A settings folder or a data folder on a local disk. Its settings files and
// its tree of data and CSV files are read on first use and re-read on
// refresh; settings files come and go under names not yet taken, and at
// shut-down the user is offered to save every settings file left modified.
class Repository : public Location {
public:
    Repository() = default;
    // type is SETTINGS_FOLDER or DATA_FOLDER.
    Repository(std::string name, const std::string& path, std::int32_t type);

    // Asks about every modified settings file, in list order, and saves those
    // the user says Yes to; a save that fails is reported with its reason and
    // ends the round with false. Nothing is asked when the folder is gone.
    bool Save(const std::string& registryFolder) override;
    const ItemList& DataLogList() override;
    void RefreshDataList() override;
    // Reads the settings files again; records whose files are still there,
    // unchanged, stay the same objects, and so do records with unsaved
    // changes; a changed file gives a new record.
    void RefreshConfigList() override;
    bool Lists(const LocationItemPtr& item) override;
    bool Recheck(bool readChanged) override;
    // Settings records and data items as listed now. A record whose file is
    // found gone leaves the list as a recheck would drop it: not one never
    // written, nor one holding unsaved changes.
    std::shared_ptr<DeleteRun> BeginDelete(const ItemList& chosen) override;
    bool EndDelete(DeleteRun& run) override;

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
    std::vector<std::shared_ptr<Config>> Candidates(eDeviceType deviceType);
    // Copies a settings file to a free name in the folder and opens the copy.
    std::shared_ptr<Config> CopyIn(const std::string& source, const std::string& leaf);

    ItemList m_dataList;
    std::vector<std::shared_ptr<Config>> m_configList;
};

} // namespace vtx
