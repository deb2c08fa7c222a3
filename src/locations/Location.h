#pragma once

#include "locations/CopyBatch.h"
#include "locations/CopyFailure.h"
#include "locations/CopySource.h"
#include "locations/ItemSet.h"
#include "locations/LocationItem.h"
#include "locations/LocationType.h"
#include "locations/PathBuilder.h"

#include <boost/serialization/access.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vtx {

class Config;
class DeleteRun;
class LocationItemNode;

// Base of every place that holds items: SD-card drives, settings and data
// folders and attached loggers. The derived locations own their item lists
// and hand them to the list operations here. Items refer back to their
// location through a weak pointer, so a location must be owned by a shared
// pointer before it makes any item.
class Location : public std::enable_shared_from_this<Location> {
public:
    // Folder against which relative location paths are completed; set once at
    // start-up to the folder that holds the registry file.
    static std::string defaultsDirPath;

    Location();
    // Every type but SD_DRIVE completes a relative path against defaultsDirPath;
    // a drive keeps its mount point as given.
    Location(std::string name, const std::string& path, std::int32_t type);
    virtual ~Location();

    Location(const Location&) = delete;
    Location& operator=(const Location&) = delete;

    // Appends the data files (mask DATA_LOG) and CSV files (mask CSV_LOG) found
    // below folder to items as a tree of folder nodes, every level in list
    // order; folders without such files are left out. Symbolic links to
    // folders are not followed and unreadable folders are passed over. Returns
    // the number of file items made.
    virtual int Enumerate(ItemList& items, const std::string& folder, std::int32_t mask, int level);
    // The same scan, but items whose files are found again unchanged (the
    // same file, size and modification time as when they were listed) are
    // kept as the very same objects, and so are the nodes of folders found
    // again; a file replaced or rewritten gets a new item. The result replaces
    // items. A missing folder leaves items as they are.
    virtual int ReEnumerate(ItemList& items, const std::string& folder, std::int32_t mask, int level);
    virtual void Ready(bool ready) { m_ready = ready; }
    virtual bool Ready() { return m_ready; }
    virtual void Restore(const std::string&) {}
    // Called with the registry's folder at shut-down, before the registry is
    // written: locations with settings files offer to save them here. False
    // as soon as one the user chose to save could not be; the prompter has
    // said why, and nothing more is asked.
    virtual bool Save(const std::string&) { return true; }
    virtual std::string Name() { return m_name; }
    virtual void Name(const std::string& name) { m_name = name; }
    virtual void Description(const std::string& description) { m_description = description; }
    virtual std::string Description() const { return m_description; }
    virtual int Count() { return 0; }
    virtual const ItemList& CSVLogList() { return EmptyList(); }
    virtual const ItemList& DataLogList() { return EmptyList(); }
    virtual const ItemList& ConfigList() { return EmptyList(); }
    // Places item in the node of the folder that holds it, making the nodes of
    // missing folders, at its place in list order.
    virtual LocationItemPtr InsertItem(ItemList& items, const LocationItemPtr& item);
    // Copies an item of another location into this one: data and CSV files
    // under the name this location's path rules give them (a data file with
    // its event file), anything else under its own relative path; each copy
    // is listed in the node of its folder (InsertItem). A folder node copies
    // its files so, and makes no folder of its own. Never overwrites, but
    // completes a data file copied before without its event file. Empty when
    // nothing was copied; every file not copied joins failures.
    virtual LocationItemPtr AddItem(ItemList& items, const LocationItemPtr& source, CopyFailures& failures);
    // Adds a file by path: a file inside this location is listed as it is, a
    // file outside is copied into the location's folder. A folder outside
    // has its data and CSV files copied as those of a folder node are. Empty
    // when nothing was added; every file not copied joins failures.
    virtual LocationItemPtr AddItem(ItemList& items, const std::string& path, CopyFailures& failures);
    // The steps of the AddItem calls, for a command that copies many files:
    // Collect copies as AddItem does and keeps the copies' items in batch;
    // it touches no list. Flush puts the copies on disk, all at once; copies
    // the disk did not take whole are removed, not listed, and join the
    // failures. Place lists the batch's items in one pass, each in the node
    // of its folder; a file listed already keeps its item. Returns the first
    // item of the batch as listed; empty when none.
    // Collect of sources reads no item: it may run on another thread than the
    // one that owns the items they were taken from.
    void Collect(CopyBatch& batch, const LocationItemPtr& source);
    void Collect(CopyBatch& batch, const CopySources& sources);
    void Collect(CopyBatch& batch, const std::string& path);
    void Flush(CopyBatch& batch);
    LocationItemPtr Place(ItemList& items, CopyBatch& batch);
    // Deletes the item's files and drops it from the list. Only this very item
    // is deleted: another one of the same path, from an earlier or later
    // reading, stands for another file. An item whose files could not all be
    // deleted stays listed. The item is found by its place in the list
    // (LocationItemNode::Locate), so each deletion costs the same however
    // long the list is.
    virtual bool DeleteItem(ItemList& items, const LocationItemPtr& item);
    // The deletion of the chosen items as one command, in the steps of a
    // DeleteRun: BeginDelete makes the run of plain values from the items
    // listed now, each with everything listed below it (a chosen item below
    // another chosen one goes with that one); chosen items not listed are
    // named as changed. The run deletes on any thread, and EndDelete takes
    // the items whose files went out of the lists in one pass; false when
    // nothing was taken out. A location that lists nothing deletes nothing.
    virtual std::shared_ptr<DeleteRun> BeginDelete(const ItemList& chosen);
    virtual bool EndDelete(DeleteRun& run);
    // Item at a visible row (an expanded node's children follow it).
    virtual LocationItemPtr GetExpandedItem(const ItemList& items, int row);
    // Item with exactly this full path, searched through the nodes that hold it.
    virtual LocationItemPtr GetItem(const ItemList& items, const std::string& path);
    virtual int GetItemCount(const ItemList& items);
    // Re-reads the lists the location's type shows.
    virtual void Refresh();
    virtual void RefreshDataList() {}
    virtual void RefreshConfigList() {}
    // Takes back a settings record that this location's NewConfig made and
    // that was never saved, so a cancelled new record leaves the location as
    // it was. False when record is not such a record.
    virtual bool DiscardNewConfig(const std::shared_ptr<Config>& record) { return false; }
    // Why item's file may not be written now; empty when it may. Only a card
    // holds items that may not: see DeviceStorage.
    virtual std::string WriteRefusal(const LocationItem& /*item*/) { return {}; }
    // True when item is one the location lists now, for the file it was
    // listed for, there and unchanged since (LocationItem::Unchanged): only
    // such an item stands for what the user chose to act on.
    virtual bool Lists(const LocationItemPtr& item);
    // Brings what is listed in line with the disk without looking for new
    // files: items whose files are gone are dropped, and with readChanged
    // those whose files changed since they were listed are read anew in
    // their places (settings records too, but for one with unsaved changes,
    // whose Save asks first). True when a list changed.
    virtual bool Recheck(bool /*readChanged*/) { return false; }

    const std::string& Path() const { return m_path; }
    void Path(const std::string& path) { m_path = path; }
    std::int32_t Type() const { return m_locType; }
    void Type(std::int32_t type) { m_locType = type; }
    // The location's own rules, shared: changes through it change the location.
    std::shared_ptr<vtx::PathBuilder> PathBuilder() const { return m_pather; }

    // The same location: the same path, exactly but for trailing separators,
    // and the same type.
    bool operator==(const Location& other) const;
    // What equality compares, as one text: equal locations give equal texts.
    std::string Identity() const;

protected:
    // Recheck for one list of data and CSV files, folder nodes included: a
    // node whose files are all gone goes too.
    bool RecheckItems(ItemList& items, bool readChanged);
    // The file of an item listed with a stamp is there and unchanged (and
    // every file below a node is unchanged); Lists for an item found listed.
    static bool StillThere(const LocationItem& item);
    // BeginDelete's walk of one list: each listed item of chosen joins the
    // run and leaves chosen, with everything below it.
    static void ChooseListed(DeleteRun& run, const ItemList& items, ItemSet& chosen);
    // Names the items of chosen not taken from set, in their order, as not listed.
    static void NameNotListed(DeleteRun& run, const ItemList& chosen, ItemSet& set);
    // The items a run deleted, to be taken out of the lists.
    static ItemSet DeletedItems(const DeleteRun& run);

private:
    friend class boost::serialization::access;

    // The registry file's form of a location. Files of class version 0 hold
    // no path rules; such a location keeps the default rules.
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version)
    {
        using boost::serialization::make_nvp;
        archive & make_nvp("name", m_name);
        archive & make_nvp("path", m_path);
        archive & make_nvp("locType", m_locType);
        archive & make_nvp("description", m_description);
        if (Archive::is_saving::value || version > 0)
            archive & make_nvp("pather", m_pather);
        if (!m_pather)
            m_pather = std::make_shared<vtx::PathBuilder>();
    }

    static const ItemList& EmptyList();
    // A folder node for folder at the given level, owned by this location.
    std::shared_ptr<LocationItemNode> MakeNode(const std::string& folder, std::int32_t type, int level);
    // A new item of the kind fileType, named by path, owned by this location,
    // listed with the file's stamp.
    LocationItemPtr MakeItem(std::int32_t fileType, const std::string& path, int level,
        const std::optional<FileStamp>& stamp);
    // Copies the data and CSV files below folder, which lies outside.
    void CopyFolder(CopyBatch& batch, const std::string& folder);
    // Collects one entry; false when the entries below a node are passed
    // over with it.
    bool CollectSource(CopyBatch& batch, const CopySource& source);
    // The list of the node of folder holder, making the nodes of missing
    // folders on the way down.
    ItemList& ListOf(ItemList& items, const std::string& holder);

    std::string m_name;
    std::string m_path;
    std::string m_description;
    std::int32_t m_locType = 0;
    bool m_ready = true;
    std::shared_ptr<vtx::PathBuilder> m_pather;
};

} // namespace vtx

BOOST_CLASS_VERSION(vtx::Location, 1)
