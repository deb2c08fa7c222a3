#include "locations/LocationItemNode.h"

#include "locations/ItemOrder.h"
#include "platform/PathText.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace vtx {

namespace {

LocationItemNode* AsNode(const LocationItemPtr& item)
{
    return item->IsNode() ? dynamic_cast<LocationItemNode*>(item.get()) : nullptr;
}

// Whether entry goes before an item of path, no settings file, in list order.
bool GoesBefore(const LocationItemPtr& entry, std::string_view path)
{
    return entry->FileType() == SETTINGS_FILE || ItemPathLess(path, entry->FilePath());
}

// The node of the ordered list items whose folder is folder, found by a binary search; null when none.
LocationItemNode* NodeOf(ItemList& items, std::string_view folder)
{
    const auto found = std::partition_point(items.begin(), items.end(),
        [folder](const LocationItemPtr& entry) { return GoesBefore(entry, folder); });
    if (found == items.end() || (*found)->FilePath() != folder)
        return nullptr;
    return AsNode(*found);
}

// The list that holds the item of path by its place: the children of the
// deepest node below items whose folder holds path, else items itself; and
// how many first characters of path its entries share (the node's folder
// with its separator; none for items).
std::pair<ItemList*, std::size_t> HolderOf(ItemList& items, const std::string& path)
{
    ItemList* list = &items;
    std::size_t shared = 0;
    for (;;) {
        LocationItemNode* node = nullptr;
        for (std::size_t cut = path.find(PathText::Separator, shared + 1); cut != std::string::npos && !node;
             cut = path.find(PathText::Separator, cut + 1)) {
            node = NodeOf(*list, std::string_view(path).substr(0, cut));
            if (node)
                shared = cut + 1;
        }
        if (!node)
            return {list, shared};
        list = &node->Children();
    }
}

std::optional<LocationItemNode::Listing> Search(ItemList& items, const LocationItemPtr& item)
{
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (*it == item)
            return LocationItemNode::Listing{&items, it};
        if (LocationItemNode* node = AsNode(*it)) {
            if (auto found = Search(node->Children(), item))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

LocationItemNode::LocationItemNode()
{
    FileType(FOLDER_NODE);
}

void LocationItemNode::AddChildren(const ItemList& items)
{
    if (items.empty())
        return;
    const auto position = std::find_if(m_children.begin(), m_children.end(), [&](const LocationItemPtr& child) {
        return !ItemPtrLessThan(child, items.front());
    });
    m_children.insert(position, items.begin(), items.end());
}

void LocationItemNode::RemoveChild(const LocationItemPtr& item)
{
    std::erase(m_children, item);
}

LocationItemPtr LocationItemNode::InsertItem(const LocationItemPtr& item)
{
    const std::string& path = item->FilePath();
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        const LocationItemPtr& child = *it;
        if (child->IsNode()) {
            // Whether the child's folder holds the item is a question of identity:
            // exact, and on a component boundary.
            if (PathText::IsInside(path, child->FilePath()))
                return child->InsertItem(item);
        } else if (ItemPathLess(child->FilePath(), path)) {
            m_children.insert(it, item);
            return item;
        }
    }
    m_children.push_back(item);
    return item;
}

void LocationItemNode::Loc(const std::weak_ptr<Location>& owner)
{
    LocationItem::Loc(owner);
    for (const LocationItemPtr& child : m_children)
        child->Loc(owner);
}

bool LocationItemNode::DeleteItem(const LocationItemPtr& item)
{
    const std::optional<Listing> listed = Locate(m_children, item);
    if (!listed || !item->DeleteFiles())
        return false;
    listed->list->erase(listed->position);
    return true;
}

bool LocationItemNode::DeleteFiles()
{
    bool deletedAll = true;
    std::erase_if(m_children, [&](const LocationItemPtr& child) {
        const bool deleted = child->DeleteFiles();
        deletedAll = deletedAll && deleted;
        return deleted;
    });

    // Only an empty folder is removed: anything the node did not list stays,
    // and then so does the folder.
    namespace fs = std::filesystem;
    const fs::path folder(FilePath());
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(folder, error)) && fs::is_empty(folder, error) && !error)
        fs::remove(folder, error);
    const auto status = fs::symlink_status(folder, error);
    return deletedAll && status.type() == fs::file_type::not_found;
}

bool LocationItemNode::Unchanged() const
{
    return std::all_of(m_children.begin(), m_children.end(), [](const LocationItemPtr& child) { return child->Unchanged(); });
}

int LocationItemNode::ItemCount() const
{
    return 1 + (m_expanded ? RowCount(m_children) : 0);
}

LocationItemPtr LocationItemNode::ItemAtRow(const ItemList& items, int row)
{
    for (const LocationItemPtr& item : items) {
        if (row <= 0)
            return item;
        const int rows = item->ItemCount();
        if (row >= rows) {
            row -= rows;
            continue;
        }
        const auto node = std::dynamic_pointer_cast<LocationItemNode>(item);
        return node ? node->GetItem(row - 1) : LocationItemPtr();
    }
    return {};
}

std::optional<LocationItemNode::Listing> LocationItemNode::Locate(ItemList& items, const LocationItemPtr& item)
{
    if (!item)
        return std::nullopt;
    const auto [holder, shared] = HolderOf(items, item->FilePath());
    // Rows deleted from the last up, as a selection goes, are each the last of their list.
    if (!holder->empty() && holder->back() == item)
        return Listing{holder, holder->end() - 1};
    auto it = std::partition_point(holder->begin(), holder->end(),
        [&](const LocationItemPtr& entry) { return ItemGreaterThan(*entry, *item, shared); });
    // Entries of the same place hold the same path: another item of it is another file.
    for (; it != holder->end() && !ItemGreaterThan(*item, **it, shared); ++it) {
        if (*it == item)
            return Listing{holder, it};
    }
    return Search(items, item);
}

std::size_t LocationItemNode::TakeOut(ItemList& items, const ItemSet& taken)
{
    std::size_t count = 0;
    std::erase_if(items, [&](const LocationItemPtr& item) {
        if (taken.Contains(item.get())) {
            ++count;
            return true;
        }
        if (LocationItemNode* node = AsNode(item))
            count += TakeOut(node->Children(), taken);
        return false;
    });
    return count;
}

int LocationItemNode::RowCount(const ItemList& items)
{
    int rows = 0;
    for (const LocationItemPtr& item : items)
        rows += item->ItemCount();
    return rows;
}

} // namespace vtx
