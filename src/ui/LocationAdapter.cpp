/*
 * Wraps each Location for the user interface and keeps lazily built lists of every location and of
 * the data folders, which share the same adapter objects. Each adapter turns its location's
 * contents into a flat list of row adapters: ModelRows gathers what to show for the location's
 * type, and SyncRows rebuilds the list, keeping the existing row object of any item still shown. A
 * read runs between BeginRead and EndRead, and while m_reading is set, contents not yet read are
 * held back. Changes such as Add, RemoveAt and deletes act on the location first and then resync
 * the rows. Dispose drops the location and the rows; after that, getters return empty values and
 * Name returns the saved name.
 */
#include "ui/LocationAdapter.h"

#include "locations/DeleteRun.h"
#include "locations/DeviceStorage.h"
#include "locations/FileKind.h"
#include "locations/LocationType.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "logger/Config.h"
#include "logger/USB2440QRTDevice.h"
#include "logger/USB2440QRTDeviceConfig.h"
#include "logger/USB2440QRTDeviceInfo.h"
#include "ui/ConfigCreator.h"
#include "ui/LocationTypeName.h"
#include "ui/StringConversion.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace vtx {

namespace {

using qrt7700::USB2440QRTDevice;

// Absent until first asked for; used from the user-interface thread only.
std::optional<LocationAdapterList> g_locations;
// Holds a subset of g_locations, pointing at the same adapters; both lists are built and reset
// together.
std::optional<LocationAdapterList> g_dataLocations;

void BuildLists()
{
    // One check covers both lists, since they are always set and reset as a pair.
    if (g_locations)
        return;
    g_locations.emplace();
    g_dataLocations.emplace();
    for (const auto& location : LocationsManager::instance().GetLocations(0)) {
        // Building an adapter also records whether a folder location's directory exists now.
        auto adapter = std::make_shared<LocationAdapter>(location);
        g_locations->push_back(adapter);
        if (location->Type() == DATA_FOLDER)
            g_dataLocations->push_back(adapter);
    }
}

// Depth first: nodes are recursed whether they are expanded or not, only DATA_LOG leaves are
// gathered, and other leaves are dropped.
void AppendDataFiles(ItemList& files, const ItemList& items)
{
    for (const LocationItemPtr& item : items) {
        if (item->IsNode())
            AppendDataFiles(files, item->Children());
        else if (item->FileType() == DATA_LOG)
            files.push_back(item);
    }
}

} // namespace

// m_reads is null when the location cannot be read in the background; BeginRead then returns null.
LocationAdapter::LocationAdapter(std::shared_ptr<Location> location)
    : _loc(std::move(location))
    , m_reads(std::dynamic_pointer_cast<LocationReading>(_loc))
{
    // A drive is followed by its card, not by the folder at its path.
    m_hasFolder = _loc && (_loc->Type() == SETTINGS_FOLDER || _loc->Type() == DATA_FOLDER);
    // The existence seen here is the baseline that Items and BeginRead compare against later.
    if (m_hasFolder)
        LookAtFolder();
}

LocationAdapter::~LocationAdapter() = default;

LocationAdapterList& LocationAdapter::Locations()
{
    BuildLists();
    return *g_locations;
}

LocationAdapterList& LocationAdapter::DataLocations()
{
    BuildLists();
    return *g_dataLocations;
}

LocationAdapterPtr LocationAdapter::Create(const QString& name, const QString& path, std::int32_t type)
{
    BuildLists();
    std::shared_ptr<Location> location = LocationsManager::instance().Add(StlString(name), StlString(path), type);
    if (!location)
        return nullptr;
    // The adapter goes into the lists only once the manager has accepted the location; a refusal
    // leaves both lists unchanged.
    auto adapter = std::make_shared<LocationAdapter>(std::move(location));
    if (adapter->Type() == DATA_FOLDER)
        g_dataLocations->push_back(adapter);
    g_locations->push_back(adapter);
    return adapter;
}

void LocationAdapter::Remove(const LocationAdapterPtr& location)
{
    if (!location)
        return;
    BuildLists();
    std::erase(*g_dataLocations, location);
    // A disposed adapter no longer has a location to unregister. Dispose comes last, so Loc() is
    // still set above.
    if (location->Loc())
        LocationsManager::instance().Remove(location->Loc());
    std::erase(*g_locations, location);
    location->Dispose();
}

// Each adapter is disposed, but no location is unregistered from the manager.
void LocationAdapter::Destroy()
{
    if (g_locations) {
        for (const auto& location : *g_locations)
            location->Dispose();
    }
    // The next use builds the lists afresh from the registry then in place.
    g_dataLocations.reset();
    g_locations.reset();
}

QString LocationAdapter::Name() const
{
    // After Dispose, the name taken at that moment is still returned, so a row can keep its label.
    return _loc ? NetString(_loc->Name()) : m_disposedName;
}

QString LocationAdapter::Description() const
{
    return _loc ? NetString(_loc->Description()) : QString();
}

void LocationAdapter::Description(const QString& description)
{
    if (_loc)
        _loc->Description(StlString(description));
}

std::int32_t LocationAdapter::Type() const
{
    // 0 after Dispose, which matches no location case, so the type switches below fall to default.
    return _loc ? _loc->Type() : 0;
}

QString LocationAdapter::TypeName() const
{
    return _loc ? NetString(LocationTypeName(*_loc)) : QString();
}

QString LocationAdapter::Path() const
{
    return _loc ? NetString(_loc->Path()) : QString();
}

QString LocationAdapter::SerialNo() const
{
    // Logger devices are identified by serial number; every other location by its path.
    if (const auto device = std::dynamic_pointer_cast<USB2440QRTDevice>(_loc))
        return NetString(device->SerialNo());
    return Path();
}

bool LocationAdapter::IsReady() const
{
    return _loc && _loc->Ready();
}

void LocationAdapter::IsReady(bool ready)
{
    if (!_loc)
        return;
    _loc->Ready(ready);
    // The signal fires on every call, even when the value does not change.
    emit OnReadyChanged(this, ready);
}

QStringList LocationAdapter::TakeLostSettings()
{
    QStringList names;
    if (m_reads) {
        // Each settings object is turned into its display name; without a reading side the list
        // stays empty.
        for (const std::shared_ptr<Config>& settings : m_reads->TakeLostSettings())
            names.append(LocationItemAdapter(settings).DisplayName());
    }
    return names;
}

QString LocationAdapter::UnsavedSettingsName() const
{
    const auto logger = std::dynamic_pointer_cast<USB2440QRTDevice>(_loc);
    const auto unsaved = logger ? logger->UnsavedConfig() : nullptr;
    // Empty for anything other than a logger, or for a logger with no unsaved settings.
    return unsaved ? LocationItemAdapter(unsaved).DisplayName() : QString();
}

QString LocationAdapter::Hint() const
{
    const std::int32_t type = Type();
    // Example: a data folder at p with notes d gives "Path: p", then "Type: Data File Folder",
    // then "Notes: d" on separate lines; a logger gives its serial number and never notes.
    QString hint =
        type == LOGGER_DEVICE ? QStringLiteral("Serial No.: ") + SerialNo() : QStringLiteral("Path: ") + Path();
    switch (type) {
    case SD_DRIVE:
        hint += QStringLiteral("\nType: SD Drive");
        break;
    case SETTINGS_FOLDER:
        hint += QStringLiteral("\nType: Logger Settings Folder");
        break;
    case DATA_FOLDER:
        hint += QStringLiteral("\nType: Data File Folder");
        break;
    case LOGGER_DEVICE:
        hint += QStringLiteral("\nType: Logger Device");
        break;
    default:
        break;
    }
    const QString notes = Description();
    if (type != LOGGER_DEVICE && !notes.isEmpty())
        hint += QStringLiteral("\nNotes: ") + notes;
    return hint;
}

QString LocationAdapter::DataLogBaseName() const
{
    return _loc ? NetString(_loc->PathBuilder()->DataLogBaseName()) : QString();
}

void LocationAdapter::DataLogBaseName(const QString& base)
{
    // Each path-builder setter does nothing on a disposed adapter, and each getter gives false or
    // empty.
    if (_loc)
        _loc->PathBuilder()->DataLogBaseName(StlString(base));
}

QString LocationAdapter::EventLogBaseName() const
{
    return _loc ? NetString(_loc->PathBuilder()->EventBaseName()) : QString();
}

void LocationAdapter::EventLogBaseName(const QString& base)
{
    if (_loc)
        _loc->PathBuilder()->EventBaseName(StlString(base));
}

bool LocationAdapter::SplitDateDirectory() const
{
    return _loc && _loc->PathBuilder()->SplitDirectoryDate();
}

void LocationAdapter::SplitDateDirectory(bool split)
{
    if (_loc)
        _loc->PathBuilder()->SplitDirectoryDate(split);
}

bool LocationAdapter::HyphenateDateDirectory() const
{
    return _loc && _loc->PathBuilder()->HyphenateDirectoryDate();
}

void LocationAdapter::HyphenateDateDirectory(bool hyphenate)
{
    if (_loc)
        _loc->PathBuilder()->HyphenateDirectoryDate(hyphenate);
}

bool LocationAdapter::IncludeDeviceName() const
{
    return _loc && _loc->PathBuilder()->InsertDeviceName();
}

void LocationAdapter::IncludeDeviceName(bool include)
{
    if (_loc)
        _loc->PathBuilder()->InsertDeviceName(include);
}

bool LocationAdapter::IncludeSerialNo() const
{
    return _loc && _loc->PathBuilder()->InsertDeviceSerialNo();
}

void LocationAdapter::IncludeSerialNo(bool include)
{
    if (_loc)
        _loc->PathBuilder()->InsertDeviceSerialNo(include);
}

QString LocationAdapter::GetDestPath(const QString& source, const QString& deviceName, const QString& serialNo) const
{
    // A disposed adapter gives an empty path; otherwise the location's path builder composes it.
    if (!_loc)
        return {};
    return NetString(_loc->PathBuilder()->GetDestPath(StlString(source), StlString(deviceName), StlString(serialNo)));
}

bool LocationAdapter::LookAtFolder()
{
    std::error_code error;
    // The error_code overload keeps the call from throwing, and an error counts as no directory.
    m_folderExisted = std::filesystem::is_directory(_loc->Path(), error);
    return m_folderExisted;
}

const ItemAdapterList& LocationAdapter::Items()
{
    if (!_loc)
        return _items;
    // A drive's rows are rebuilt against the location on every call, reusing the row objects still
    // shown.
    if (_loc->Type() == SD_DRIVE) {
        // The card in the drive now: none shows nothing, and one put in since
        // the rows were made, read by the readiness test, shows itself.
        SyncRows();
        return _items;
    }
    // A folder being read elsewhere is not looked at here as well.
    if (m_hasFolder && !m_reading) {
        const bool existed = m_folderExisted;
        const bool exists = LookAtFolder();
        // Example: existed and still exists means no refresh. Gone means a refresh on every call
        // while gone. Came back means one refresh, after which it counts as existing.
        if (!exists || exists != existed) {
            Refresh();
            return _items;
        }
    }
    // Other rows are built on first request only; later calls return them as they stand.
    if (_items.empty())
        InitItems();
    return _items;
}

// Pre-order, and children of collapsed nodes are left out, so the flat list matches the tree as
// drawn.
void LocationAdapter::AppendVisible(ItemList& rows, const ItemList& items)
{
    for (const LocationItemPtr& item : items) {
        rows.push_back(item);
        if (item->IsNode() && item->IsExpanded())
            AppendVisible(rows, item->Children());
    }
}

ItemList LocationAdapter::ModelRows()
{
    ItemList rows;
    // Callers make sure the adapter is not disposed, since _loc is dereferenced here unchecked.
    switch (_loc->Type()) {
    case LOGGER_DEVICE: {
        const auto device = std::dynamic_pointer_cast<USB2440QRTDevice>(_loc);
        if (!device)
            break;
        // Each call makes a new device information item; the row keeps its own.
        const auto shown = std::find_if(_items.begin(), _items.end(),
            [](const LocationItemAdapterPtr& row) { return row->Type() == DEVICE_INFO; });
        // Reusing the shown item keeps the same pointer, so SyncRows keeps that row instead of
        // replacing it on every sync.
        LocationItemPtr info = shown != _items.end() ? (*shown)->Item() : device->GetDeviceInfo();
        if (info)
            rows.push_back(std::move(info));
        if (auto settings = device->GetConfig())
            rows.push_back(std::move(settings));
        break;
    }
    case SD_DRIVE:
        if (const auto drive = std::dynamic_pointer_cast<DeviceStorage>(_loc); drive && drive->Ready()) {
            // A card being read elsewhere is not read here as well: what it
            // holds shows once read.
            if (auto settings = !m_reading || drive->SettingsRead() ? drive->GetConfig() : nullptr)
                rows.push_back(std::move(settings));
            if (!m_reading || drive->DataRead())
                AppendVisible(rows, drive->DataLogList());
        }
        break;
    case SETTINGS_FOLDER:
        // A folder being read elsewhere is not read here as well: what it
        // holds shows once read.
        if (const auto folder = std::dynamic_pointer_cast<Repository>(_loc);
            folder && (!m_reading || folder->SettingsRead())) {
            // Every settings index is asked for, and any that yields none is skipped.
            const int count = folder->GetConfigCount(ANY_DEVICE);
            for (int index = 0; index < count; ++index) {
                if (auto settings = folder->GetConfig(index, ANY_DEVICE))
                    rows.push_back(std::move(settings));
            }
        }
        break;
    case DATA_FOLDER:
        if (const auto folder = std::dynamic_pointer_cast<Repository>(_loc);
            !m_reading || !folder || folder->DataRead())
            AppendVisible(rows, _loc->DataLogList());
        break;
    default:
        break;
    }
    return rows;
}

void LocationAdapter::InitItems()
{
    // Every row gets a new adapter, unlike SyncRows. Expansion survives because AppendVisible
    // reads it from the items themselves.
    _items.clear();
    for (const LocationItemPtr& item : ModelRows())
        _items.push_back(std::make_shared<LocationItemAdapter>(item));
}

void LocationAdapter::SyncRows()
{
    const ItemList model = ModelRows();
    // Keyed by the raw item pointer; a row without an item is not entered, so it drops out.
    std::unordered_map<const LocationItem*, LocationItemAdapterPtr> shown;
    for (const LocationItemAdapterPtr& row : _items) {
        if (row->Item())
            shown.emplace(row->Item().get(), row);
    }
    ItemAdapterList rows;
    rows.reserve(model.size());
    for (const LocationItemPtr& item : model) {
        const auto found = shown.find(item.get());
        // Example: shown rows A, B and model B, C give rows B (the same adapter) and a new C. A's
        // adapter is dropped from the list without being disposed.
        rows.push_back(found != shown.end() ? found->second : std::make_shared<LocationItemAdapter>(item));
    }
    _items = std::move(rows);
}

LocationItemAdapterPtr LocationAdapter::RowOf(const LocationItemPtr& item) const
{
    const auto found = std::find_if(_items.begin(), _items.end(),
        [&](const LocationItemAdapterPtr& row) { return row->Item() == item; });
    // Matched by item pointer; null when no row shows the item.
    return found != _items.end() ? *found : nullptr;
}

void LocationAdapter::Refresh()
{
    if (!_loc)
        return;
    // The location is refreshed before the folder check and the new rows, so the rows reflect the
    // refreshed contents.
    _loc->Refresh();
    if (m_hasFolder)
        LookAtFolder();
    InitItems();
}

std::shared_ptr<LocationRead> LocationAdapter::BeginRead(LocationRead::Mode mode)
{
    if (m_hasFolder) {
        // A folder that came back is read anew; of one that is gone, the
        // files listed are looked at, and go.
        const bool existed = m_folderExisted;
        // The mode becomes Anew only when the folder has reappeared since the last look; a folder
        // that is gone keeps the mode given.
        if (LookAtFolder() && !existed)
            mode = LocationRead::Mode::Anew;
    }
    std::shared_ptr<LocationRead> read = m_reads ? m_reads->BeginRead(mode) : nullptr;
    // m_reading is set only when a read actually started, so a refused read holds nothing back.
    m_reading = read != nullptr;
    return read;
}

bool LocationAdapter::EndRead(LocationRead& read)
{
    const bool taken = m_reads && m_reads->EndRead(read);
    // A card mounted while the read ran waits for a read of its own, and so
    // does a folder whose list changed while it was read.
    m_reading = m_reads && (m_reads->NeedsRead() || (m_hasFolder && !taken));
    // Rows are synced whether or not the read was taken.
    if (_loc)
        SyncRows();
    return taken;
}

bool LocationAdapter::NeedsRead() const
{
    return m_reads && m_reads->NeedsRead();
}

void LocationAdapter::FollowLocation()
{
    // Rows never built stay unbuilt; Items builds them on first request.
    if (_loc && !_items.empty())
        SyncRows();
}

int LocationAdapter::ObtainExpandedChildrenCount(int index) const
{
    // An index out of range counts as having no children.
    if (index < 0 || static_cast<std::size_t>(index) >= _items.size())
        return 0;
    const int level = _items[static_cast<std::size_t>(index)]->Level();
    std::size_t next = static_cast<std::size_t>(index) + 1;
    // Counts the following rows that are deeper than the node. Example: levels 0, 1, 2, 1, 0 at
    // index 0 give 3.
    while (next < _items.size() && _items[next]->Level() > level)
        ++next;
    return static_cast<int>(next - static_cast<std::size_t>(index) - 1);
}

void LocationAdapter::RemoveRows(std::size_t first, std::size_t count)
{
    // The caller keeps first plus count within the list; no bounds are checked here.
    const auto begin = _items.begin() + static_cast<std::ptrdiff_t>(first);
    _items.erase(begin, begin + static_cast<std::ptrdiff_t>(count));
}

void LocationAdapter::PrepareNodes(int index, bool expand)
{
    if (index < 0 || static_cast<std::size_t>(index) >= _items.size())
        return;
    const LocationItemAdapterPtr node = _items[static_cast<std::size_t>(index)];
    if (!node->IsNode())
        return;
    // Whatever was shown below the node goes first, so that a repeated
    // expansion does not show its children twice.
    const std::size_t first = static_cast<std::size_t>(index) + 1;
    RemoveRows(first, static_cast<std::size_t>(ObtainExpandedChildrenCount(index)));
    if (!expand)
        return;
    ItemList below;
    // Descendants are taken as drawn, so expanded grandchildren come in as well.
    AppendVisible(below, node->Item()->Children());
    ItemAdapterList rows;
    rows.reserve(below.size());
    for (const LocationItemPtr& item : below)
        rows.push_back(std::make_shared<LocationItemAdapter>(item));
    _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(first), rows.begin(), rows.end());
}

bool LocationAdapter::Add(const QString& path, CopyFailures* failures)
{
    if (!IsReady())
        return false;
    // Building the rows first lets the SyncRows after an addition reuse them rather than start
    // from nothing.
    Items();
    std::string file = StlString(path);
    const bool settingsFile = FileKind::IsSettingsFile(file);
    switch (Type()) {
    case LOGGER_DEVICE: {
        const auto device = std::dynamic_pointer_cast<USB2440QRTDevice>(_loc);
        if (!settingsFile || !device || !device->AddConfig(file))
            return false;
        SyncRows();
        // Only the logger path announces the new row count; the others just resync.
        emit OnItemsCountChanged(this, static_cast<int>(_items.size()));
        return true;
    }
    case SD_DRIVE: {
        const auto drive = std::dynamic_pointer_cast<DeviceStorage>(_loc);
        if (!settingsFile || !drive || !drive->AddConfig(file))
            return false;
        SyncRows();
        return true;
    }
    case SETTINGS_FOLDER: {
        const auto folder = std::dynamic_pointer_cast<Repository>(_loc);
        if (!settingsFile || !folder || !folder->AddConfig(file))
            return false;
        SyncRows();
        return true;
    }
    case DATA_FOLDER: {
        const auto folder = std::dynamic_pointer_cast<Repository>(_loc);
        const std::optional<std::string> data = Repository::DataLogPath(file);
        CopyFailures unreported;
        // A path that DataLogPath cannot map is refused. Copy failures go to a local list when the
        // caller passes none.
        if (!folder || !data || !folder->AddDataLog(*data, failures ? *failures : unreported))
            return false;
        SyncRows();
        return true;
    }
    default:
        return false;
    }
}

bool LocationAdapter::Add(const LocationItemAdapter& item, CopyFailures* failures)
{
    if (!IsReady() || !item.Item())
        return false;
    Items();
    const LocationItemPtr& source = item.Item();
    const bool settingsFile = source->FileType() == SETTINGS_FILE;
    bool added = false;
    switch (Type()) {
    case LOGGER_DEVICE:
        if (const auto device = std::dynamic_pointer_cast<USB2440QRTDevice>(_loc); device && settingsFile)
            added = device->SetConfig(source) != nullptr;
        break;
    case SD_DRIVE:
        if (const auto drive = std::dynamic_pointer_cast<DeviceStorage>(_loc)) {
            // A card takes settings by SetConfig and any other item as a data log.
            added = settingsFile ? drive->SetConfig(std::dynamic_pointer_cast<Config>(source)) != nullptr
                                 : drive->AddDataLog(source) != nullptr;
        }
        break;
    case SETTINGS_FOLDER:
        if (const auto folder = std::dynamic_pointer_cast<Repository>(_loc); folder && settingsFile)
            added = folder->AddConfig(source) != nullptr;
        break;
    case DATA_FOLDER:
        if (const auto folder = std::dynamic_pointer_cast<Repository>(_loc); folder && !settingsFile) {
            CopyFailures unreported;
            added = folder->AddDataLog(source, failures ? *failures : unreported) != nullptr;
        }
        break;
    default:
        break;
    }
    if (added)
        SyncRows();
    return added;
}

std::shared_ptr<Repository> LocationAdapter::DataFolder() const
{
    if (Type() != DATA_FOLDER || !IsReady())
        return nullptr;
    return std::dynamic_pointer_cast<Repository>(_loc);
}

bool LocationAdapter::Place(CopyBatch& batch)
{
    const auto folder = std::dynamic_pointer_cast<Repository>(_loc);
    if (!folder || Type() != DATA_FOLDER || !IsReady())
        return false;
    Items();
    if (!folder->PlaceDataLogs(batch))
        return false;
    SyncRows();
    return true;
}

LocationItemAdapterPtr LocationAdapter::Add(eFileType type)
{
    if (!IsReady())
        return nullptr;
    Items();
    const std::int32_t locationType = Type();
    if (type != SETTINGS_FILE
        || (locationType != LOGGER_DEVICE && locationType != SD_DRIVE && locationType != SETTINGS_FOLDER))
        return nullptr;
    const std::shared_ptr<Config> settings = ConfigCreator::Current()->CreateConfig(*this);
    // A logger unplugged while the wizard was open has left its adapter disposed.
    if (!settings || !_loc)
        return nullptr;
    // A folder's new file is written at once; a card's or a logger's waits
    // for the user's Save. A file that could not be written stays modified
    // and is offered for saving again at shut-down.
    if (locationType == SETTINGS_FOLDER)
        settings->Save(std::string());
    SyncRows();
    // The row that shows the new settings, or null when the sync did not place one.
    return RowOf(settings);
}

bool LocationAdapter::RemoveAt(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= _items.size())
        return false;
    const LocationItemAdapterPtr row = _items[static_cast<std::size_t>(index)];
    const LocationItemPtr item = row->Item();
    // A row without an item cannot be deleted; a logger device case is absent, so deleting there
    // always fails.
    if (!item)
        return false;
    bool deleted = false;
    switch (Type()) {
    case SD_DRIVE:
        if (const auto drive = std::dynamic_pointer_cast<DeviceStorage>(_loc)) {
            deleted = item->FileType() == SETTINGS_FILE ? drive->DeleteConfig(std::dynamic_pointer_cast<Config>(item))
                                                        : drive->DeleteDataLog(item);
        }
        break;
    case SETTINGS_FOLDER:
        if (const auto folder = std::dynamic_pointer_cast<Repository>(_loc);
            folder && item->FileType() == SETTINGS_FILE)
            deleted = folder->DeleteConfig(item);
        break;
    case DATA_FOLDER:
        if (const auto folder = std::dynamic_pointer_cast<Repository>(_loc))
            deleted = folder->DeleteDataLog(item);
        break;
    default:
        break;
    }
    if (!deleted) {
        // What could not be deleted stays shown; of a node, only what is left.
        SyncRows();
        return false;
    }
    // The row and its expanded descendants are removed together, then the removed row's adapter is
    // disposed.
    RemoveRows(static_cast<std::size_t>(index), 1 + static_cast<std::size_t>(ObtainExpandedChildrenCount(index)));
    row->Dispose();
    return true;
}

std::shared_ptr<DeleteRun> LocationAdapter::BeginDelete(const ItemList& items)
{
    return _loc ? _loc->BeginDelete(items) : nullptr;
}

void LocationAdapter::EndDelete(DeleteRun& run)
{
    if (!_loc)
        return;
    // The rows follow even when nothing was taken out: a card taken out
    // meanwhile leaves none.
    _loc->EndDelete(run);
    // Rows never built stay unbuilt, as in FollowLocation.
    if (!_items.empty())
        SyncRows();
}

bool LocationAdapter::Recheck(bool readChanged)
{
    // No sync takes place when the location reports no change or no rows were ever built.
    if (!_loc || !_loc->Recheck(readChanged) || _items.empty())
        return false;
    SyncRows();
    return true;
}

int LocationAdapter::IndexOf(const LocationItemAdapter* item) const
{
    const auto found = std::find_if(_items.begin(), _items.end(),
        [&](const LocationItemAdapterPtr& row) { return row.get() == item; });
    // When the row is absent, the result equals the row count rather than -1.
    return static_cast<int>(found - _items.begin());
}

ItemAdapterList LocationAdapter::ObtainAllDataFiles(const LocationItemAdapterPtr& item) const
{
    ItemAdapterList files;
    if (!item || !item->Item())
        return files;
    if (item->IsNode()) {
        // A node yields a new adapter for every data file beneath it, whether collapsed or not; a
        // data-log leaf yields itself, and anything else yields nothing.
        for (const LocationItemPtr& file : DataFilesOf(item->Item()))
            files.push_back(std::make_shared<LocationItemAdapter>(file));
    } else if (item->Type() == DATA_LOG) {
        files.push_back(item);
    }
    return files;
}

ItemList LocationAdapter::DataFilesOf(const LocationItemPtr& item) const
{
    ItemList files;
    if (item && item->IsNode())
        AppendDataFiles(files, item->Children());
    else if (item && item->FileType() == DATA_LOG)
        files.push_back(item);
    return files;
}

void LocationAdapter::Dispose()
{
    // The name is captured before the reset, because Name reads it from _loc.
    if (_loc)
        m_disposedName = Name();
    _loc.reset();
    m_reads.reset();
    // Each row adapter is disposed before the list is emptied, so no row outlives its location in
    // use.
    for (const LocationItemAdapterPtr& row : _items)
        row->Dispose();
    _items.clear();
}

} // namespace vtx
