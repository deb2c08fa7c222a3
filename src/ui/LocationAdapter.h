#pragma once

#include "locations/Location.h"
#include "locations/LocationRead.h"
#include "locations/LocationReading.h"
#include "locations/Repository.h"
#include "locations/eFileType.h"
#include "ui/LocationItemAdapter.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace vtx {

class DeleteRun;
class LocationAdapter;

using LocationAdapterPtr = std::shared_ptr<LocationAdapter>;
using LocationAdapterList = std::vector<LocationAdapterPtr>;
using ItemAdapterList = std::vector<LocationItemAdapterPtr>;

// What the windows hold for one location (settings folder, data folder, SD
// drive or attached logger). It shows the location's items as a flat list of
// visible rows: a depth-first walk in which an expanded folder node is
// followed at once by its children's rows. It adds, copies and deletes items,
// creates new settings files and passes the location's path rules through.
// The adapter keeps the location alive until it is disposed.
//
// The whole interface works with one set of location adapters, built once
// from the locations registry and kept in two static lists. Used from the
// user-interface thread only.
class LocationAdapter : public QObject {
    Q_OBJECT
public:
    explicit LocationAdapter(std::shared_ptr<Location> location);
    ~LocationAdapter() override;

    // Every registered location's adapter, in registry order, made on first use.
    static LocationAdapterList& Locations();
    // The data folders among them, in the same order.
    static LocationAdapterList& DataLocations();
    // Registers a new location of that type and gives its adapter, now in the
    // lists; null when the registry refuses it (already registered, or a path
    // that makes no logger).
    static LocationAdapterPtr Create(const QString& name, const QString& path, std::int32_t type);
    // Unregisters the adapter's location and disposes the adapter; nothing on
    // disk changes.
    static void Remove(const LocationAdapterPtr& location);
    // At shut-down: disposes every adapter and empties both lists.
    static void Destroy();

    const std::shared_ptr<Location>& Loc() const { return _loc; }
    // Once disposed, the name the location had, so that a message about a
    // location that went (a logger unplugged) can still name it.
    QString Name() const;
    QString Description() const;
    void Description(const QString& description);
    std::int32_t Type() const;
    QString TypeName() const;
    QString Path() const;
    // A logger's serial number; any other location's path.
    QString SerialNo() const;
    bool IsReady() const;
    // Told that the location became ready or not (a card put in or pulled),
    // and says so with OnReadyChanged.
    void IsReady(bool ready);
    QString Hint() const;

    // The settings records with unsaved changes that a drive dropped with its
    // card since the last call, named as their rows showed them; the call
    // forgets them. None for any other location.
    QStringList TakeLostSettings();
    // A logger's settings record holding changes not yet written into the
    // logger, named as its row shows it; empty when there is none.
    QString UnsavedSettingsName() const;

    // The visible rows. A location whose folder is missing is refreshed on
    // every read, and so is one whose folder came or went since the last read.
    // A drive shows the card in it at each read: nothing without one.
    const ItemAdapterList& Items();

    // The location's path rules.
    QString DataLogBaseName() const;
    void DataLogBaseName(const QString& base);
    QString EventLogBaseName() const;
    void EventLogBaseName(const QString& base);
    bool SplitDateDirectory() const;
    void SplitDateDirectory(bool split);
    bool HyphenateDateDirectory() const;
    void HyphenateDateDirectory(bool hyphenate);
    bool IncludeDeviceName() const;
    void IncludeDeviceName(bool include);
    bool IncludeSerialNo() const;
    void IncludeSerialNo(bool include);
    QString GetDestPath(const QString& source, const QString& deviceName, const QString& serialNo) const;

    // Re-reads the location and builds the rows anew.
    void Refresh();
    // A location's lists read off the window's thread (a drive's card, a
    // folder's files), in two halves: BeginRead gives the read to run
    // (LocationRead::Run), none when the location has nothing to read so (a
    // logger, a drive without its card); until EndRead takes it in, the rows
    // show what was listed before it, none while the location was never
    // read, and the location's lists are not read here. A folder chosen
    // (Mode::Kept) is read anew when it came back since the last look.
    // EndRead is true when the read was taken in; the rows follow it either
    // way. A card mounted while the read ran, or a folder whose list changed
    // meanwhile, keeps the adapter reading (Reading), for a read of its own.
    std::shared_ptr<LocationRead> BeginRead(LocationRead::Mode mode);
    bool EndRead(LocationRead& read);
    bool Reading() const { return m_reading; }
    // True for a location whose lists were never read: a drive whose card in
    // it now was not read yet, a folder not read since the program started.
    bool NeedsRead() const;
    // After the location's lists changed without this adapter (a conversion
    // wrote new files): the rows follow them. Rows of items still there keep
    // their adapters; rows not built yet stay so.
    void FollowLocation();
    // After the expanded flag of the node at row index changed: shows or
    // hides the rows below it.
    void PrepareNodes(int index, bool expand);
    // The number of visible rows below row index.
    int ObtainExpandedChildrenCount(int index) const;

    // Adds a file by path: a settings file to a logger, a card or a settings
    // folder, a data or CSV file or a folder to a data folder (an event file
    // brings its data file). True when the location took it. The files a data
    // folder did not copy join failures, when given.
    bool Add(const QString& path, CopyFailures* failures = nullptr);
    // Copies an item of another location into this one; true when something
    // was copied. The files a data folder did not copy join failures, when given.
    bool Add(const LocationItemAdapter& item, CopyFailures* failures = nullptr);
    // A data folder's copies of many rows and files (dragged or dropped) as
    // one command: its model copies them in on another thread
    // (Repository::CollectDataLogs), then Place lists the copies in one pass
    // and follows them with the rows; true when something was added.
    // DataFolder is null but for a ready data folder.
    std::shared_ptr<Repository> DataFolder() const;
    bool Place(CopyBatch& batch);
    // The New command: a settings file made by the new-settings wizard. The
    // new row's adapter, or null.
    LocationItemAdapterPtr Add(eFileType type);
    // Deletes the item of a row from the location, a node with its subtree.
    // Its rows go only when the item went; false when nothing was deleted.
    bool RemoveAt(int index);
    // The Delete command over many rows, as one run of plain values
    // (Location::BeginDelete): BeginDelete makes it of the chosen items, to
    // be run anywhere (DeleteRun::Run), and EndDelete takes the items whose
    // files went out of the location and the rows out with them, in one
    // pass; the rows follow the location either way. Null without a location.
    std::shared_ptr<DeleteRun> BeginDelete(const ItemList& items);
    void EndDelete(DeleteRun& run);
    // The number of rows as last built, without looking at the location.
    int RowCount() const { return static_cast<int>(_items.size()); }
    // Drops the rows of files gone from disk and, with readChanged, reads the
    // files changed since they were listed anew (Location::Recheck); the rows
    // of items that stay keep their adapters. True when rows changed.
    bool Recheck(bool readChanged);
    // The row of this very adapter; the row count when it is none of them.
    int IndexOf(const LocationItemAdapter* item) const;
    // The data files a row stands for: for a folder node every data file
    // below it, each in a new adapter; for a data file the adapter itself.
    ItemAdapterList ObtainAllDataFiles(const LocationItemAdapterPtr& item) const;
    // The same data files as model items, without an adapter for each.
    ItemList DataFilesOf(const LocationItemPtr& item) const;

    // Releases the location and the rows; afterwards the adapter only answers its name.
    void Dispose();

signals:
    void OnItemsCountChanged(vtx::LocationAdapter* sender, int count);
    void OnReadyChanged(vtx::LocationAdapter* sender, bool ready);

private:
    // The items the rows show, in row order, as a fresh read of the location
    // gives them. A logger's device information row is kept when there is one.
    ItemList ModelRows();
    static void AppendVisible(ItemList& rows, const ItemList& items);
    void InitItems();
    // Brings the rows in line with the location's items after a change, so
    // that a new row stands where a fresh read would show it; rows of items
    // that are still there keep their adapters.
    void SyncRows();
    // The row of this very item, or null.
    LocationItemAdapterPtr RowOf(const LocationItemPtr& item) const;
    void RemoveRows(std::size_t first, std::size_t count);
    bool LookAtFolder();

    std::shared_ptr<Location> _loc;
    // The location as one whose lists are read off the window's thread; none for a logger.
    std::shared_ptr<LocationReading> m_reads;
    QString m_disposedName;
    ItemAdapterList _items;
    // Whether the location's folder existed at the last look; none for a logger.
    bool m_hasFolder = false;
    bool m_folderExisted = false;
    bool m_reading = false;
};

} // namespace vtx
