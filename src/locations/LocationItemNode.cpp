#include "locations/LocationItemNode.h"

#include "locations/ItemOrder.h"
#include "platform/PathText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vtx {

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
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        const LocationItemPtr child = *it;
        if (child == item) {
            if (!child->DeleteFiles())
                return false;
            m_children.erase(it);
            return true;
        }
        if (child->DeleteItem(item))
            return true;
    }
    return false;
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

int LocationItemNode::RowCount(const ItemList& items)
{
    int rows = 0;
    for (const LocationItemPtr& item : items)
        rows += item->ItemCount();
    return rows;
}

} // namespace vtx
