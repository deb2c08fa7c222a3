#pragma once

#include "locations/ItemSet.h"
#include "locations/LocationItem.h"

#include <cstddef>
#include <optional>

namespace vtx {

// A folder shown as an expandable row with child items. A node made by a
// folder scan has the folder as directory and empty name and extension, so
// its full path is the folder's path.
class LocationItemNode : public LocationItem {
public:
    LocationItemNode();

    using LocationItem::Children;
    using LocationItem::IsExpanded;
    using LocationItem::IsNode;
    using LocationItem::Loc;

    bool IsNode() const override { return true; }
    void IsExpanded(bool expanded) override { m_expanded = expanded; }
    bool IsExpanded() const override { return m_expanded; }
    int ChildCount() const override { return static_cast<int>(m_children.size()); }
    void AddChild(const LocationItemPtr& item) override { m_children.push_back(item); }
    // Inserts an already ordered run, in its own order, before the first child
    // that does not sort before the run's first item (ascending order).
    void AddChildren(const ItemList& items) override;
    // Removes every entry holding this very item.
    void RemoveChild(const LocationItemPtr& item) override;
    const ItemList& Children() const override { return m_children; }
    ItemList& Children() { return m_children; }
    // Places the item below the child node whose folder holds it, else before
    // the first plain child whose path sorts below the item's, else last.
    LocationItemPtr InsertItem(const LocationItemPtr& item) override;
    // The whole subtree changes owner.
    void Loc(const std::weak_ptr<Location>& owner) override;
    // Deletes the descendant that is this very item; another item of the same
    // path stands for another file and is not it. A descendant whose files
    // could not all be deleted stays listed. Found as Locate finds it.
    bool DeleteItem(const LocationItemPtr& item) override;
    // Deletes the listed items, then the folder if that left it empty. Files
    // the node does not list are never deleted; false when anything remains.
    bool DeleteFiles() override;
    int ItemCount() const override;
    bool Unchanged() const override;

    // Item at a visible row counted from 0 over the children's rows (an
    // expanded node's children follow it); empty past the last row, the first
    // child for a negative row.
    LocationItemPtr GetItem(int row) const { return ItemAtRow(m_children, row); }
    static LocationItemPtr ItemAtRow(const ItemList& items, int row);
    // Visible rows of a list: the sum of its items' row counts.
    static int RowCount(const ItemList& items);

    // Where this very item is listed, among items or below their nodes.
    struct Listing {
        ItemList* list = nullptr;
        ItemList::iterator position;
    };
    // The lists are followed down through the nodes whose folders hold the
    // item's path, each searched by its order (settings files first, then
    // descending paths), so the cost grows with the depth of the item and
    // the logarithm of the lists' lengths, not with the number of items; the
    // last item of its list, where deleting from the last row up finds each,
    // is found at once. An item listed out of its place is still found, by a
    // walk of the tree.
    static std::optional<Listing> Locate(ItemList& items, const LocationItemPtr& item);
    // Takes the items of taken out of items and out of the children of
    // their nodes, in one pass over the tree; returns how many went.
    static std::size_t TakeOut(ItemList& items, const ItemSet& taken);

private:
    bool m_expanded = false;
    ItemList m_children;
};

} // namespace vtx
