#include "locations/Location.h"

#include "locations/DeleteRun.h"
#include "locations/FileKind.h"
#include "locations/FolderScan.h"
#include "locations/ItemFactory.h"
#include "locations/ItemOrder.h"
#include "locations/ListedCheck.h"
#include "locations/LocationItemNode.h"
#include "locations/NoCase.h"
#include "platform/DiskSync.h"
#include "platform/EventFile.h"
#include "platform/FileCopy.h"
#include "platform/FileDescriptor.h"
#include "platform/FileStamp.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace vtx {

namespace {

std::shared_ptr<LocationItemNode> AsNode(const LocationItemPtr& item)
{
    return item && item->IsNode() ? std::dynamic_pointer_cast<LocationItemNode>(item) : nullptr;
}

// The kind of file added by path, as the extension names it (case-sensitive;
// an event file is reached through its data file).
std::string WithExtension(const std::string& path, const std::string& extension)
{
    const std::string leaf = PathText::Stem(path) + (extension.empty() ? "" : "." + extension);
    return PathText::Join(PathText::Parent(path), leaf);
}

std::string Normal(const std::string& path)
{
    return PathText::TrimTrailingSeparators(fs::path(path).lexically_normal().string());
}

// The part of path below folder, without leading separators; empty when path
// is the folder itself.
std::string Below(const std::string& path, const std::string& folder)
{
    std::string rest = path.substr(PathText::TrimTrailingSeparators(folder).size());
    rest.erase(0, rest.find_first_not_of(PathText::Separator));
    return rest;
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Position of the first entry that does not go before item in list order.
ItemList::iterator PlaceOf(ItemList& items, const LocationItemPtr& item)
{
    return std::find_if(items.begin(), items.end(),
                        [&](const LocationItemPtr& entry) { return !ItemPtrGreaterThan(entry, item); });
}

bool Taken(const std::string& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// Opens the folder of a copy's target on its file system, unless the batch
// has a folder open there already, before the first copy to it: the sync of
// the batch then hears of every write error since. False, saying why, when
// the folder cannot be opened.
bool OpenDisk(CopyBatch& batch, const std::string& folder, std::string& why)
{
    // Most copies go into the folder of the one before.
    if (folder == batch.lastFolder)
        return true;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        why = std::generic_category().message(errno);
        return false;
    }
    const auto known = std::find_if(batch.disks.begin(), batch.disks.end(),
                                    [&info](const auto& disk) { return disk.first == info.st_dev; });
    if (known == batch.disks.end()) {
        FileDescriptor open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (open.get() < 0) {
            why = std::generic_category().message(errno);
            return false;
        }
        batch.disks.emplace_back(info.st_dev, std::move(open));
    }
    batch.lastFolder = folder;
    return true;
}

// Copies one file of the batch, noting it as written, of the recording
// whose data file is recording.
bool CopyInto(const std::string& source, const std::string& target, const std::string& recording, std::string& why,
              CopyBatch& batch)
{
    if (!OpenDisk(batch, PathText::Parent(target), why)
        || !FileCopy::CopyNew(source, target, why, &batch.sweep, batch.cancel))
        return false;
    batch.written.push_back({source, target, recording});
    return true;
}

// Copies a file added to the location. A data file travels with its event
// file; neither copy may replace a file, and a half-done pair is undone. A
// pair cut off between its two copies (its data file there with the same
// bytes, its event file missing) is completed. A file not copied joins the
// batch's failures with the reason, named as the source spells it; a
// recording is named by its data file, whichever of its files stopped it.
bool CopyRecording(const std::string& source, const std::string& target, std::int32_t kind, CopyBatch& batch)
{
    const auto cancelled = [&batch] { return batch.cancel && batch.cancel->load(); };
    const auto fail = [&](std::string reason) {
        if (!cancelled())
            batch.failures.push_back({source, std::move(reason)});
        return false;
    };
    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    if (error)
        return fail(error.message());
    if (!fs::exists(status))
        return fail(std::generic_category().message(ENOENT));
    if (!fs::is_regular_file(status))
        return fail("not a regular file");
    // The event file keeps its own spelling of the extension ("LOG00005.EVT").
    const std::string events = EventFile::Of(source);
    const bool withEvents = kind == DATA_LOG && IsRegularFile(events);
    const std::string eventTarget = WithExtension(target, PathText::Extension(events).substr(1));
    std::string why;
    const bool eventsTaken = withEvents && Taken(eventTarget);
    if (withEvents && !eventsTaken && Taken(target) && FileCopy::SameBytes(source, target))
        return CopyInto(events, eventTarget, source, why, batch) || fail(why);
    if (eventsTaken)
        return fail(eventTarget + " already exists");
    if (!CopyInto(source, target, source, why, batch))
        return fail(why);
    if (withEvents && !CopyInto(events, eventTarget, source, why, batch)) {
        fs::remove(target, error);
        batch.written.pop_back();
        return fail(why);
    }
    return true;
}

// The topmost folder of the chain above path that does not exist; empty when
// path's folder exists.
std::string FirstMissingFolder(const std::string& path)
{
    std::string missing;
    for (std::string folder = PathText::Parent(path); !folder.empty() && !Taken(folder);
         folder = PathText::Parent(folder))
        missing = folder;
    return missing;
}

// Removes the folders above path up to made, the first one a copy made, as
// far as they stayed empty.
void RemoveMadeFolders(const std::string& path, const std::string& made)
{
    if (made.empty())
        return;
    std::error_code error;
    for (std::string folder = PathText::Parent(path); PathText::IsInside(folder, made);
         folder = PathText::Parent(folder)) {
        if (!fs::remove(folder, error) || folder == made)
            return;
    }
}

} // namespace

std::string Location::defaultsDirPath;

Location::Location() : m_pather(std::make_shared<vtx::PathBuilder>()) {}

Location::Location(std::string name, const std::string& path, std::int32_t type)
    : m_name(std::move(name))
    , m_path(type == SD_DRIVE ? path : PathText::Complete(path, defaultsDirPath))
    , m_locType(type)
    , m_pather(std::make_shared<vtx::PathBuilder>())
{
}

Location::~Location() = default;

const ItemList& Location::EmptyList()
{
    static const ItemList empty;
    return empty;
}

bool Location::operator==(const Location& other) const
{
    // "/t/s/" and "/t/s" are one folder.
    return m_locType == other.m_locType
        && PathText::TrimTrailingSeparators(m_path) == PathText::TrimTrailingSeparators(other.m_path);
}

std::string Location::Identity() const
{
    return std::to_string(m_locType) + '\n' + PathText::TrimTrailingSeparators(m_path);
}

std::shared_ptr<LocationItemNode> Location::MakeNode(const std::string& folder, std::int32_t type, int level)
{
    return ItemFactory::MakeNode(folder, type, level, weak_from_this());
}

LocationItemPtr Location::MakeItem(std::int32_t fileType, const std::string& path, int level,
    const std::optional<FileStamp>& stamp)
{
    return ItemFactory::Make(fileType, path, level, weak_from_this(), stamp);
}

bool Location::RecheckItems(ItemList& items, bool readChanged)
{
    ListedCheck check(items, weak_from_this(), readChanged);
    check.Run();
    return check.Apply(items);
}

bool Location::StillThere(const LocationItem& item)
{
    if (item.IsNode() || !item.ListedStamp())
        return item.Unchanged();
    const std::optional<FileStamp> now = FileStamp::Of(item.FilePath());
    return now && item.SameFile(*now, true);
}

bool Location::Lists(const LocationItemPtr& item)
{
    return item && StillThere(*item);
}

int Location::Enumerate(ItemList& items, const std::string& folder, std::int32_t mask, int level)
{
    FolderScan scan(folder, mask, level, weak_from_this(), {});
    scan.Run();
    return scan.Take(items, {});
}

int Location::ReEnumerate(ItemList& items, const std::string& folder, std::int32_t mask, int level)
{
    FolderScan scan(folder, mask, level, weak_from_this(), items);
    scan.Run();
    if (!scan.Complete())
        return 0;
    ItemList found;
    const int count = scan.Take(found, items);
    items = std::move(found);
    return count;
}

ItemList& Location::ListOf(ItemList& items, const std::string& holder)
{
    ItemList* list = &items;
    std::string folder = PathText::TrimTrailingSeparators(m_path);
    int level = 0;
    // Walk down the nodes of the folders that hold the item, making those a
    // scan would have made, so the item never lands in a neighbour's folder.
    while (holder != folder && PathText::IsInside(holder, folder)) {
        const auto node = std::find_if(list->begin(), list->end(), [&](const LocationItemPtr& entry) {
            const std::string nodePath = PathText::TrimTrailingSeparators(entry->FilePath());
            return entry->IsNode() && nodePath != folder && PathText::IsInside(holder, nodePath)
                && PathText::IsInside(nodePath, folder);
        });
        std::shared_ptr<LocationItemNode> next = node != list->end() ? AsNode(*node) : nullptr;
        if (!next) {
            const std::string below = Below(holder, folder);
            const std::string child = PathText::Join(folder, below.substr(0, below.find(PathText::Separator)));
            next = MakeNode(child, DATA_FOLDER_NODE, level);
            list->insert(PlaceOf(*list, next), next);
        }
        folder = PathText::TrimTrailingSeparators(next->FilePath());
        list = &next->Children();
        level = next->Level() + 1;
    }
    return *list;
}

LocationItemPtr Location::InsertItem(ItemList& items, const LocationItemPtr& item)
{
    if (!item)
        return {};
    ItemList& list = ListOf(items, PathText::Parent(item->FilePath()));
    list.insert(PlaceOf(list, item), item);
    return item;
}

LocationItemPtr Location::Place(ItemList& items, CopyBatch& batch)
{
    // The batch's items by the folder that holds them, folders in order of
    // their first item.
    std::unordered_map<std::string, std::vector<std::size_t>> byFolder;
    std::vector<const std::string*> folders;
    for (std::size_t i = 0; i < batch.copies.size(); ++i) {
        const auto [group, added] = byFolder.try_emplace(PathText::Parent(batch.copies[i]->FilePath()));
        if (added)
            folders.push_back(&group->first);
        group->second.push_back(i);
    }
    std::vector<LocationItemPtr> listed(batch.copies.size());
    for (const std::string* folder : folders) {
        ItemList& list = ListOf(items, *folder);
        // A completed pair's data file may be listed already.
        std::unordered_map<std::string_view, LocationItemPtr> present;
        present.reserve(list.size());
        for (const LocationItemPtr& entry : list)
            present.emplace(entry->FilePath(), entry);
        ItemList fresh;
        for (const std::size_t i : byFolder[*folder]) {
            LocationItemPtr& item = batch.copies[i];
            const auto [entry, added] = present.try_emplace(item->FilePath(), item);
            listed[i] = entry->second;
            if (added)
                fresh.push_back(std::move(item));
        }
        // Merged in list order; a new item goes before an equal one listed.
        std::stable_sort(fresh.begin(), fresh.end(), ItemPtrGreaterThan);
        ItemList merged;
        merged.reserve(list.size() + fresh.size());
        std::merge(std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()),
                   std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()),
                   std::back_inserter(merged), ItemPtrGreaterThan);
        list = std::move(merged);
    }
    batch.copies.clear();
    const auto first = std::find_if(listed.begin(), listed.end(), [](const LocationItemPtr& item) { return item; });
    return first != listed.end() ? *first : LocationItemPtr();
}

void Location::Flush(CopyBatch& batch)
{
    bool synced = true;
    std::string why;
    for (const auto& [device, folder] : batch.disks) {
        std::string reason;
        if (!DiskSync::Current()->Sync(folder.get(), reason) && synced) {
            synced = false;
            why = reason;
        }
    }
    batch.disks.clear();
    batch.lastFolder.clear();
    std::vector<CopyBatch::Copied> written;
    written.swap(batch.written);
    if (synced)
        return;
    // Copies not known to be whole on disk are taken back and named, each
    // recording once, and their items are not listed; files listed where
    // they are stay.
    std::unordered_set<std::string> taken;
    std::unordered_set<std::string> named;
    std::error_code error;
    for (const CopyBatch::Copied& file : written) {
        fs::remove(file.target, error);
        taken.insert(file.target);
        if (named.insert(file.recording).second)
            batch.failures.push_back({file.recording, "it could not be put on the disk: " + why});
        const std::string root = PathText::TrimTrailingSeparators(m_path);
        for (std::string folder = PathText::Parent(file.target); folder != root && PathText::IsInside(folder, root);
             folder = PathText::Parent(folder)) {
            if (!fs::remove(folder, error))
                break;
        }
    }
    std::erase_if(batch.copies, [&](const LocationItemPtr& item) { return taken.contains(item->FilePath()); });
}

void Location::Collect(CopyBatch& batch, const std::string& path)
{
    if (path.empty())
        return;
    std::string target = Normal(PathText::Complete(path, m_path));
    const bool inside = target != Normal(m_path) && PathText::IsInside(target, m_path);
    std::error_code error;
    if (!inside && fs::is_directory(target, error))
        return CopyFolder(batch, target);
    const std::int32_t kind = FileKind::Of(path);
    if (!kind)
        return;
    int level = 0;
    if (inside) {
        // Already inside: listed where it is.
        const std::string below = Below(target, m_path);
        level = static_cast<int>(std::count(below.begin(), below.end(), PathText::Separator));
    } else {
        const std::string source = target;
        target = PathText::Join(m_path, PathText::Leaf(source));
        if ((batch.proceed && !batch.proceed(source)) || !CopyRecording(source, target, kind, batch))
            return;
    }
    if (LocationItemPtr item = MakeItem(kind, target, level, FileStamp::Of(target)))
        batch.copies.push_back(std::move(item));
}

LocationItemPtr Location::AddItem(ItemList& items, const std::string& path, CopyFailures& failures)
{
    CopyBatch batch;
    Collect(batch, path);
    Flush(batch);
    failures.insert(failures.end(), batch.failures.begin(), batch.failures.end());
    return Place(items, batch);
}

void Location::CopyFolder(CopyBatch& batch, const std::string& folder)
{
    // Copying a folder that holds this location would copy the location into itself.
    if (PathText::IsInside(m_path, folder)) {
        batch.failures.push_back({folder, "it holds " + m_path});
        return;
    }
    // The folder's files, as a location on the folder above it lists them:
    // their relative paths start with the folder's name, as those of a folder
    // node of a card do.
    const auto holder = std::make_shared<Location>(std::string(), PathText::Parent(folder), m_locType);
    ItemList found;
    holder->Enumerate(found, folder, DATA_LOG | CSV_LOG, 1);
    CopySources sources;
    for (const LocationItemPtr& item : found)
        CopySource::Append(sources, *item);
    Collect(batch, sources);
}

void Location::Collect(CopyBatch& batch, const LocationItemPtr& source)
{
    if (!source)
        return;
    CopySources sources;
    CopySource::Append(sources, *source);
    Collect(batch, sources);
}

void Location::Collect(CopyBatch& batch, const CopySources& sources)
{
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!CollectSource(batch, sources[i]))
            i += sources[i].below;
    }
}

bool Location::CollectSource(CopyBatch& batch, const CopySource& source)
{
    const std::int32_t kind = source.kind;
    if (!source.node && kind != SETTINGS_FILE && kind != DATA_LOG && kind != CSV_LOG)
        return true;
    const std::string& from = source.path;
    if (!source.node && batch.proceed && !batch.proceed(from))
        return true;
    // A file that is gone is named when its copy is tried.
    std::error_code error;
    if (source.node && !fs::exists(from, error)) {
        batch.failures.push_back({from, error ? error.message() : std::generic_category().message(ENOENT)});
        return false;
    }
    std::string relative = source.relativePath;
    if (kind == DATA_LOG || kind == CSV_LOG) {
        // Named by the logger's serial number and model in the header of the
        // file as it is now, read through an item of its own: a file replaced
        // since it was listed goes where its own header sends it.
        const LocationItemPtr header = ItemFactory::Make(kind, from, 0, {}, std::nullopt);
        header->Name();
        relative = WithExtension(m_pather->GetDestPath(relative, header->DeviceName(), header->SerialNo()),
                                 header->FileExtension());
    }
    const std::string target = Normal(PathText::Join(m_path, relative));
    if (target == Normal(m_path) || !PathText::IsInside(target, m_path)) {
        batch.failures.push_back({from, "the folder's path rules give it no name"});
        return false;
    }
    // A node's files follow it, each going where its own rule sends it and
    // listed in the node of that folder, as a scan would list it. No folder
    // is made for the node itself: one that received none of its files would
    // stay empty.
    if (source.node)
        return true;

    if (target != from) {
        // Folders made for a file that is then not copied go again.
        const std::string made = FirstMissingFolder(target);
        if (!made.empty())
            fs::create_directories(PathText::Parent(target), error);
        if (error) {
            batch.failures.push_back({from, error.message()});
            RemoveMadeFolders(target, made);
            return true;
        }
        if (!CopyRecording(from, target, kind, batch)) {
            RemoveMadeFolders(target, made);
            return true;
        }
    }
    // The level of an item is the depth of its folder below this location's.
    const std::string below = Below(target, m_path);
    const int level = static_cast<int>(std::count(below.begin(), below.end(), PathText::Separator));
    if (LocationItemPtr item = MakeItem(kind, target, level, FileStamp::Of(target)))
        batch.copies.push_back(std::move(item));
    return true;
}

LocationItemPtr Location::AddItem(ItemList& items, const LocationItemPtr& source, CopyFailures& failures)
{
    CopyBatch batch;
    Collect(batch, source);
    Flush(batch);
    failures.insert(failures.end(), batch.failures.begin(), batch.failures.end());
    LocationItemPtr first = Place(items, batch);
    if (first && source->IsNode()) {
        const std::string target = Normal(PathText::Join(m_path, source->RelativePath()));
        if (const LocationItemPtr listed = AsNode(GetItem(items, target)))
            return listed;
    }
    return first;
}

bool Location::DeleteItem(ItemList& items, const LocationItemPtr& item)
{
    const std::optional<LocationItemNode::Listing> listed = LocationItemNode::Locate(items, item);
    if (!listed || !item->DeleteFiles())
        return false;
    listed->list->erase(listed->position);
    return true;
}

std::shared_ptr<DeleteRun> Location::BeginDelete(const ItemList& chosen)
{
    auto run = std::make_shared<DeleteRun>(Path(), chosen.size());
    ItemSet set(chosen);
    NameNotListed(*run, chosen, set);
    return run;
}

bool Location::EndDelete(DeleteRun&)
{
    return false;
}

void Location::ChooseListed(DeleteRun& run, const ItemList& items, ItemSet& chosen)
{
    const std::function<void(const ItemList&)> leave = [&](const ItemList& below) {
        for (const LocationItemPtr& item : below) {
            chosen.Take(item.get());
            leave(item->Children());
        }
    };
    for (const LocationItemPtr& item : items) {
        if (chosen.AllTaken())
            return;
        if (chosen.Take(item.get())) {
            run.Append(item);
            leave(item->Children());
        } else if (item->IsNode()) {
            ChooseListed(run, item->Children(), chosen);
        }
    }
}

void Location::NameNotListed(DeleteRun& run, const ItemList& chosen, ItemSet& set)
{
    for (const LocationItemPtr& item : chosen) {
        if (item && set.Take(item.get()))
            run.NotListed(*item);
    }
}

ItemSet Location::DeletedItems(const DeleteRun& run)
{
    return ItemSet(run.TakenItems());
}

LocationItemPtr Location::GetItem(const ItemList& items, const std::string& path)
{
    for (const LocationItemPtr& entry : items) {
        if (entry->FilePath() == path)
            return entry;
        if (entry->IsNode() && PathText::IsInside(path, entry->FilePath())) {
            if (LocationItemPtr found = GetItem(entry->Children(), path))
                return found;
        }
    }
    return {};
}

LocationItemPtr Location::GetExpandedItem(const ItemList& items, int row)
{
    return LocationItemNode::ItemAtRow(items, row);
}

int Location::GetItemCount(const ItemList& items)
{
    return LocationItemNode::RowCount(items);
}

void Location::Refresh()
{
    switch (m_locType) {
    case SD_DRIVE:
        RefreshConfigList();
        RefreshDataList();
        break;
    case SETTINGS_FOLDER:
    case LOGGER_DEVICE:
        RefreshConfigList();
        break;
    case DATA_FOLDER:
        RefreshDataList();
        break;
    default:
        break;
    }
}

} // namespace vtx
