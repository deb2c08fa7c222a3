#include "locations/FolderScan.h"

#include "locations/ItemFactory.h"
#include "locations/ItemOrder.h"
#include "locations/LocationItemNode.h"
#include "locations/NoCase.h"
#include "platform/FileDescriptor.h"
#include "platform/FileSystemTypes.h"
#include "platform/PathText.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>

namespace fs = std::filesystem;

namespace vtx {

namespace {

// The kind of file a folder scan lists: any letter case of the extension.
std::int32_t ScannedKind(const std::string& leaf, std::int32_t mask)
{
    const std::string extension = PathText::Extension(leaf);
    if ((mask & DATA_LOG) && nocase_compare(extension, ".dat"))
        return DATA_LOG;
    if ((mask & CSV_LOG) && nocase_compare(extension, ".csv"))
        return CSV_LOG;
    return 0;
}

// The folder a scan of path reads: the path itself, or a file's folder;
// nothing when the path does not exist.
std::optional<std::string> ScannedFolder(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return std::nullopt;
    return fs::is_regular_file(status) ? PathText::Parent(path) : path;
}

// Sorts the entries of one folder scan by ItemPtrGreaterThan. Their paths
// are the folder's path and their leaves, and none is a settings file, so the
// leaves alone decide the order: comparing them spares the long shared folder
// path, and keys side by side spare following two pointers per comparison.
void SortScanned(ItemList& items, std::size_t folderLength)
{
    struct Keyed {
        std::string_view leaf;
        LocationItemPtr item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (LocationItemPtr& item : items)
        keyed.push_back({std::string_view(item->FilePath()).substr(folderLength), std::move(item)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return ItemPathLess(b.leaf, a.leaf); });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        items[i] = std::move(keyed[i].item);
}

// The number of items of a listed tree and the length of their paths.
void Count(const ItemList& items, std::size_t& count, std::size_t& bytes)
{
    for (const LocationItemPtr& item : items) {
        ++count;
        bytes += item->FilePath().size();
        if (item->IsNode())
            Count(item->Children(), count, bytes);
    }
}

// Every item of a listed tree, in the order FolderScan::Collect takes them;
// held, as taking items in replaces the children of nodes.
void Places(const ItemList& items, ItemList& places)
{
    for (const LocationItemPtr& item : items) {
        places.push_back(item);
        if (item->IsNode())
            Places(item->Children(), places);
    }
}

} // namespace

FolderScan::FolderScan(std::string folder, std::int32_t mask, int level, std::weak_ptr<Location> owner,
    const ItemList& known)
    : m_folder(std::move(folder))
    , m_mask(mask)
    , m_level(level)
    , m_owner(std::move(owner))
{
    // Only copied here, in one piece: the look-up is made where the scan runs.
    std::size_t count = 0;
    std::size_t bytes = 0;
    Count(known, count, bytes);
    m_knownPaths.Reserve(count, bytes);
    m_knownItems.reserve(count);
    Collect(known);
}

void FolderScan::Collect(const ItemList& known)
{
    for (const LocationItemPtr& item : known) {
        m_knownPaths.Add(item->FilePath());
        m_knownItems.push_back({item->IsNode(), item->FileType(), item->Mark()});
        if (item->IsNode())
            Collect(item->Children());
    }
}

void FolderScan::Run(const std::function<void(int)>& found, const std::atomic<bool>* cancel)
{
    m_found = found;
    m_cancel = cancel;
    // A later entry of one path wins, as it did when a re-read searched the
    // list from its end.
    m_known.reserve(m_knownItems.size());
    for (std::size_t index = 0; index < m_knownItems.size(); ++index)
        m_known.insert_or_assign(m_knownPaths.At(index), &m_knownItems[index]);
    const std::optional<std::string> folder = ScannedFolder(m_folder);
    m_present = folder.has_value();
    if (m_present)
        Scan(m_items, *folder, m_level);
}

void FolderScan::Scan(ItemList& found, const std::string& folder, int level)
{
    // A re-read of a file system whose stamps can miss a rewrite compares
    // the first bytes of the files that were read, too; asked once a folder,
    // when a file of it was listed before.
    std::optional<bool> coarseStamps;
    const auto coarse = [&] {
        if (!coarseStamps)
            coarseStamps = FileSystemTypes::CoarseStamps(folder);
        return *coarseStamps;
    };
    std::error_code error;
    // Held open while its entries are examined, so that each file is looked
    // up by its leaf alone.
    const FileDescriptor open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        if (m_cancel && m_cancel->load()) {
            m_cancelled = true;
            break;
        }
        const fs::directory_entry& entry = *entries;
        const std::string leaf = entry.path().filename().string();
        const std::string path = PathText::Join(folder, leaf);
        // The entry's own type comes with the listing; only a link costs a
        // stat, to learn what it points to.
        std::error_code typeError;
        const bool link = entry.is_symlink(typeError);
        const bool directory = !typeError && entry.is_directory(typeError);
        const bool regular = !typeError && !directory && entry.is_regular_file(typeError);
        if (typeError)
            continue;
        if (directory) {
            if (link)
                continue;
            ItemList children;
            Scan(children, path, level + 1);
            if (children.empty())
                continue;
            auto node = ItemFactory::MakeNode(path, DATA_FOLDER_NODE, level, m_owner);
            node->Children() = std::move(children);
            if (const auto known = m_known.find(path); known != m_known.end() && known->second->node)
                NoteKnown(*node, known->second);
            found.push_back(std::move(node));
        } else if (regular) {
            const std::int32_t kind = ScannedKind(leaf, m_mask);
            // A name that is all extension cannot be rebuilt from stem and extension.
            if (!kind || PathText::Stem(leaf).empty())
                continue;
            // An item keeps what it read from its file only while the file
            // is the same one, unchanged; otherwise the file gets a new item.
            const std::optional<FileStamp> stamp =
                open.get() >= 0 ? FileStamp::Of(open.get(), leaf.c_str()) : FileStamp::Of(path);
            if (!stamp)
                continue;
            LocationItemPtr item = ItemFactory::Make(kind, path, level, m_owner, stamp);
            if (!item)
                continue;
            const auto known = m_known.find(path);
            if (known != m_known.end() && !known->second->node && known->second->kind == kind
                && known->second->mark.Matches(path, *stamp, coarse()))
                NoteKnown(*item, known->second);
            found.push_back(std::move(item));
            ++m_count;
            if (m_found)
                m_found(m_count);
        }
    }
    // Every entry's path is PathText::Join(folder, leaf).
    SortScanned(found, PathText::Join(folder, "-").size() - 1);
}

void FolderScan::NoteKnown(const LocationItem& item, const Known* known)
{
    m_sameAs.emplace(&item, static_cast<std::size_t>(known - m_knownItems.data()));
}

const LocationItemPtr* FolderScan::KnownFor(const LocationItem& item, const ItemList& known) const
{
    const auto same = m_sameAs.find(&item);
    if (same == m_sameAs.end() || same->second >= known.size())
        return nullptr;
    const LocationItemPtr& listed = known[same->second];
    return listed->FilePath() == m_knownPaths.At(same->second) ? &listed : nullptr;
}

int FolderScan::Take(ItemList& items, const ItemList& known)
{
    // No look-up by path here: the scan noted the places of what it found again.
    ItemList places;
    places.reserve(m_knownItems.size());
    Places(known, places);
    Keep(m_items, places);
    items.insert(items.end(), std::make_move_iterator(m_items.begin()), std::make_move_iterator(m_items.end()));
    m_items.clear();
    return m_count;
}

void FolderScan::Keep(ItemList& items, const ItemList& known)
{
    for (LocationItemPtr& item : items) {
        const LocationItemPtr* listed = KnownFor(*item, known);
        if (item->IsNode()) {
            auto& children = std::static_pointer_cast<LocationItemNode>(item)->Children();
            Keep(children, known);
            if (!listed || !(*listed)->IsNode())
                continue;
            // The node of a folder found again, with the user's expansion.
            const auto node = std::static_pointer_cast<LocationItemNode>(*listed);
            node->Children() = std::move(children);
            m_discarded.push_back(std::exchange(item, node));
        } else if (listed && !(*listed)->IsNode() && (*listed)->FileType() == item->FileType()
                   // Kept only while it is what the scan compared with: an
                   // item that read its file meanwhile was not compared by
                   // its first bytes.
                   && (*listed)->Mark() == m_knownItems[m_sameAs.at(item.get())].mark) {
            m_discarded.push_back(std::exchange(item, *listed));
        }
    }
}

} // namespace vtx
