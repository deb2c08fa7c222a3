/*
 * Serves one location's rows to a list view as a flat list, with each row's indent taken from its
 * item's level. Rows are read from the location's Items() on SetLocation, Reload and Toggle, and
 * are always replaced whole through SetRows. SetRows also clears the item-to-row index that RowOf
 * rebuilds lazily. Name and dirty changes come from the shared adapter event source and redraw
 * only the rows that hold the sender. A drag carries the topmost selected items, plus a data log's
 * event file when it exists.
 */
#include "shell/explorer/ItemListModel.h"

#include "shell/explorer/ItemDragData.h"
#include "shell/explorer/ItemRowDelegate.h"

#include "locations/eFileType.h"
#include "platform/EventFile.h"

#include "ui/ItemAdapterEvents.h"
#include "ui/StringConversion.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace Tallix {

ItemListModel::ItemListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // One connection for all rows, however many there are.
    const vtx::ItemAdapterEvents& events = vtx::ItemAdapterEvents::Instance();
    // Every adapter's signals come through this one source, so the slots get only the sender and
    // must search the rows for it.
    connect(&events, &vtx::ItemAdapterEvents::DisplayNameChanged, this, &ItemListModel::UpdateItemName);
    connect(&events, &vtx::ItemAdapterEvents::DirtyChanged, this, &ItemListModel::UpdateItemMark);
}

ItemListModel::~ItemListModel() = default;

void ItemListModel::SetLocation(vtx::LocationAdapter* location)
{
    // A null location is allowed: Reload then shows no rows.
    m_location = location;
    Reload();
}

void ItemListModel::Reload()
{
    // The reset wraps the swap so views drop every index and selection that points into the old
    // rows.
    beginResetModel();
    SetRows(m_location ? m_location->Items() : vtx::ItemAdapterList());
    endResetModel();
}

void ItemListModel::SetRows(vtx::ItemAdapterList rows)
{
    m_rows = std::move(rows);
    // m_rowOf holds row numbers of the old list. Clearing it here makes RowOf rebuild it on its
    // next call, so m_rows must change only through SetRows.
    m_rowOf.clear();
}

void ItemListModel::UpdateItemName(vtx::LocationItemAdapter* sender)
{
    UpdateItem(sender, {Qt::DisplayRole, Qt::FontRole});
}

void ItemListModel::UpdateItemMark(vtx::LocationItemAdapter* sender)
{
    UpdateItem(sender, {ItemRowDelegate::DirtyRole});
}

void ItemListModel::UpdateItem(const vtx::LocationItemAdapter* sender, const QList<int>& roles)
{
    // The scan goes on after a match, so each row holding sender is signalled; a sender that no
    // row holds signals nothing.
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].get() == sender) {
            const QModelIndex changed = index(static_cast<int>(row));
            emit dataChanged(changed, changed, roles);
        }
    }
}

vtx::LocationItemAdapterPtr ItemListModel::AdapterAt(int row) const
{
    // Out-of-range rows give null instead of failing; data, Toggle and DragItems all depend on
    // that.
    if (row < 0 || row >= Count())
        return nullptr;
    return m_rows[static_cast<size_t>(row)];
}

int ItemListModel::RowOf(const vtx::LocationItemPtr& item) const
{
    if (!item)
        return -1;
    // Indexed once for the rows taken, so that finding every row of a large
    // selection again after a reload costs a look-up each.
    if (m_rowOf.empty() && !m_rows.empty()) {
        // emplace keeps an existing key, so if two rows held the same item, the lower row would be
        // the one found.
        m_rowOf.reserve(m_rows.size());
        for (std::size_t row = 0; row < m_rows.size(); ++row)
            m_rowOf.emplace(m_rows[row]->Item().get(), static_cast<int>(row));
    }
    const auto found = m_rowOf.find(item.get());
    return found != m_rowOf.end() ? found->second : -1;
}

bool ItemListModel::Toggle(int row)
{
    const vtx::LocationItemAdapterPtr node = AdapterAt(row);
    // A false return leaves both the rows and the node's state untouched.
    if (!m_location || !node || !node->IsNode())
        return false;
    const bool expand = !node->IsExpanded();
    node->IsExpanded(expand);
    // The state is flipped on the adapter first, so the location prepares the node's rows for the
    // new state.
    m_location->PrepareNodes(row, expand);
    vtx::ItemAdapterList rows = m_location->Items();
    // The new count minus the old. Example: 10 rows, and expanding row 4 adds 3 children: 13 - 10
    // = 3.
    const int change = static_cast<int>(rows.size()) - Count();
    // A card swapped under the list gives other rows altogether.
    if (static_cast<std::size_t>(row) >= rows.size() || rows[static_cast<std::size_t>(row)] != node ||
        (expand ? change < 0 : change > 0)) {
        beginResetModel();
        SetRows(std::move(rows));
        endResetModel();
        return true;
    }
    // Example: collapsing row 2 of 8 rows down to 5 gives change = -3, so rows 3 to 5 (row + 1 to
    // row - change) are removed.
    if (change > 0)
        beginInsertRows({}, row + 1, row + change);
    else if (change < 0)
        beginRemoveRows({}, row + 1, row - change);
    // The rows are swapped between begin and end, so views see the old count at begin and the new
    // count at end.
    SetRows(std::move(rows));
    if (change > 0)
        endInsertRows();
    else if (change < 0)
        endRemoveRows();
    const QModelIndex toggled = index(row);
    // Only ExpandedRole changes on the toggled row, which makes the delegate swap its open and
    // closed folder glyph.
    emit dataChanged(toggled, toggled, {ItemRowDelegate::ExpandedRole});
    return true;
}

int ItemListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : Count();
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    // An index that belongs to another model is refused.
    if (!index.isValid() || index.model() != this)
        return {};
    const vtx::LocationItemAdapterPtr item = AdapterAt(index.row());
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return item->DisplayName();
    case Qt::ToolTipRole:
        return item->Hint();
    case ItemRowDelegate::TypeRole:
        return item->Type();
    case ItemRowDelegate::LevelRole:
        return item->Level();
    case ItemRowDelegate::ExpandedRole:
        // A file row always reads as not expanded, whatever the adapter holds.
        return item->IsNode() && item->IsExpanded();
    case ItemRowDelegate::DirtyRole:
        return item->Dirty();
    default:
        return {};
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Available Items");
    return {};
}

void ItemListModel::UpdateRows()
{
    // An empty list signals nothing; with no roles given, every role of every row counts as
    // changed.
    if (Count() > 0)
        emit dataChanged(index(0), index(Count() - 1));
}

vtx::ItemAdapterList ItemListModel::DragItems(QModelIndexList rows) const
{
    // Sorting by row puts a parent before the rows under it, which the level filter below depends
    // on.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    vtx::ItemAdapterList items;
    // Starts high so that the first valid row is taken whatever its level. Example: selected
    // levels 1, 2, 2, 1 take the first and the last row only.
    int level = 1000;
    for (const QModelIndex& row : rows) {
        const vtx::LocationItemAdapterPtr item = AdapterAt(row.row());
        if (!item || item->Level() > level)
            continue;
        level = item->Level();
        items.push_back(item);
    }
    return items;
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No drop flag is set: this list only starts drags.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList ItemListModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* ItemListModel::mimeData(const QModelIndexList& indexes) const
{
    // DragItems has already dropped the rows covered by a taken ancestor, so each file is listed
    // once.
    vtx::ItemAdapterList items = DragItems(indexes);
    QList<QUrl> files;
    for (const vtx::LocationItemAdapterPtr& item : items) {
        files.append(QUrl::fromLocalFile(item->Path()));
        if (item->Type() == vtx::DATA_LOG) {
            const QString events = vtx::NetString(vtx::EventFile::Of(vtx::StlString(item->Path())));
            // The event file goes into the drag only when it exists as a regular file.
            if (QFileInfo(events).isFile())
                files.append(QUrl::fromLocalFile(events));
        }
    }
    // The same items ride along, so a drop inside the explorer copies the items themselves. The
    // caller takes ownership of the returned data.
    auto* data = new ItemDragData(std::move(items));
    data->setUrls(files);
    return data;
}

Qt::DropActions ItemListModel::supportedDragActions() const
{
    // Copy only: a drag never removes items from this location.
    return Qt::CopyAction;
}

} // namespace Tallix
