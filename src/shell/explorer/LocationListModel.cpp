/*
 * Keeps the explorer's location entries in four vectors, one per group, and serves them to a tree
 * view as a two-level Qt item model. Every index carries a number in its internal id: a group
 * header stores GroupCount there, and an entry stores its group number, so IsGroupIndex and
 * parent() can tell the two apart and find the header without a pointer. Append and Remove change
 * the vectors inside begin/end notifications. SetText and SetGreyed emit dataChanged for exactly
 * the roles they touch. EntryAt is the check that an index is a live entry of this model, and
 * every writer calls it before it touches a vector.
 */
#include "shell/explorer/LocationListModel.h"

#include "locations/LocationType.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace Tallix {

namespace {

// GroupCount is 4, one past the last group number 3, so a header's id never equals an entry's id.
const quintptr GroupRowId = LocationListModel::GroupCount;

// Indexed by Group. GroupRole returns these names, which differ from the display headers that
// GroupHeader gives.
const char* const GroupNames[LocationListModel::GroupCount] = {"Devices", "DeviceStorage", "ConfigStores",
                                                               "DataStores"};

} // namespace

LocationListModel::LocationListModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

LocationListModel::~LocationListModel() = default;

LocationListModel::Group LocationListModel::GroupOf(int locationType)
{
    // Each type other than the three named here goes into Devices, so loggers and any unknown type
    // share that group.
    switch (locationType) {
    case vtx::SD_DRIVE:
        return DeviceStorage;
    case vtx::SETTINGS_FOLDER:
        return ConfigStores;
    case vtx::DATA_FOLDER:
        return DataStores;
    default:
        return Devices;
    }
}

QString LocationListModel::GroupHeader(Group group)
{
    switch (group) {
    case Devices:
        return QStringLiteral("Logger Devices");
    case DeviceStorage:
        return QStringLiteral("SD Drives");
    case ConfigStores:
        return QStringLiteral("Logger Settings Folders");
    case DataStores:
        return QStringLiteral("Data File Folders");
    }
    // Reached only for a value outside the enum, which then gets an empty header.
    return {};
}

bool LocationListModel::IsGroupIndex(const QModelIndex& index)
{
    return index.isValid() && index.internalId() == GroupRowId;
}

QModelIndex LocationListModel::Append(Group group, Entry entry)
{
    // group indexes the array without a check, so it must be 0 to 3.
    std::vector<Entry>& entries = m_groups[group];
    const int row = static_cast<int>(entries.size());
    // The parent is the group's header. The new row number is the current size: a group holding 2
    // entries gets row 2.
    beginInsertRows(index(group, 0), row, row);
    entries.push_back(std::move(entry));
    endInsertRows();
    // Made after endInsertRows, once rowCount counts the new row, because index() refuses rows
    // past the end.
    return index(row, 0, index(group, 0));
}

void LocationListModel::Remove(const QModelIndex& entry)
{
    // A header, a stale index or an index of another model is ignored.
    if (!EntryAt(entry))
        return;
    std::vector<Entry>& entries = m_groups[entry.internalId()];
    beginRemoveRows(entry.parent(), entry.row(), entry.row());
    // The entries after the removed one move up a row, so an index a caller kept past it now names
    // the next entry.
    entries.erase(entries.begin() + entry.row());
    endRemoveRows();
}

void LocationListModel::SetText(const QModelIndex& index, const QString& text)
{
    if (!EntryAt(index))
        return;
    m_groups[index.internalId()][static_cast<size_t>(index.row())].text = text;
    // The tooltip role is included because an entry without a tooltip of its own shows its text
    // there.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::ToolTipRole});
}

void LocationListModel::SetGreyed(const QModelIndex& index, bool greyed)
{
    if (!EntryAt(index))
        return;
    m_groups[index.internalId()][static_cast<size_t>(index.row())].greyed = greyed;
    emit dataChanged(index, index, {Qt::ForegroundRole});
}

const LocationListModel::Entry* LocationListModel::EntryAt(const QModelIndex& index) const
{
    // The model check keeps an index of another model from being read through this model's
    // vectors.
    if (!index.isValid() || index.model() != this || IsGroupIndex(index))
        return nullptr;
    const std::vector<Entry>& entries = m_groups[index.internalId()];
    // An index kept after a Remove may point past the end. It gives null rather than a read out of
    // range.
    if (index.row() < 0 || static_cast<size_t>(index.row()) >= entries.size())
        return nullptr;
    return &entries[static_cast<size_t>(index.row())];
}

QModelIndex LocationListModel::Find(const std::function<bool(const Entry&)>& match) const
{
    // Entries yields only live entry indexes, so EntryAt is never null here. The search runs
    // Devices, DeviceStorage, ConfigStores, then DataStores.
    for (const QModelIndex& entry : Entries()) {
        if (match(*EntryAt(entry)))
            return entry;
    }
    return {};
}

QList<QModelIndex> LocationListModel::Entries() const
{
    QList<QModelIndex> entries;
    for (int group = 0; group < GroupCount; ++group) {
        const QModelIndex header = index(group, 0);
        for (int row = 0; row < rowCount(header); ++row)
            entries.append(index(row, 0, header));
    }
    return entries;
}

QModelIndex LocationListModel::index(int row, int column, const QModelIndex& parent) const
{
    // The model has one column, and negative rows are refused.
    if (column != 0 || row < 0)
        return {};
    // At the top level, rows 0 to 3 are the group headers. Any other row gives an invalid index.
    if (!parent.isValid())
        return row < GroupCount ? createIndex(row, 0, GroupRowId) : QModelIndex();
    // Only a header has children. Entries have none, so the tree never goes deeper than two
    // levels.
    if (!IsGroupIndex(parent) || parent.column() != 0)
        return {};
    if (static_cast<size_t>(row) >= m_groups[parent.row()].size())
        return {};
    // The entry's id is its parent's row, which is the group; parent() reads it back.
    return createIndex(row, 0, static_cast<quintptr>(parent.row()));
}

QModelIndex LocationListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || IsGroupIndex(child))
        return {};
    // An entry with id 2 gives header row 2, ConfigStores.
    return createIndex(static_cast<int>(child.internalId()), 0, GroupRowId);
}

int LocationListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return GroupCount;
    // A header counts its group's entries. An entry, or a column other than 0, has no children.
    if (IsGroupIndex(parent) && parent.column() == 0)
        return static_cast<int>(m_groups[parent.row()].size());
    return 0;
}

int LocationListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant LocationListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    if (IsGroupIndex(index)) {
        switch (role) {
        case Qt::DisplayRole:
            return GroupHeader(static_cast<Group>(index.row()));
        case Qt::FontRole: {
            // Headers use the application font, made bold.
            QFont font = QApplication::font();
            font.setBold(true);
            return font;
        }
        case Qt::ForegroundRole:
            // Headers cannot be selected, yet are not to look disabled.
            return QApplication::palette().brush(QPalette::Active, QPalette::Highlight);
        case GroupRole:
            return QString::fromLatin1(GroupNames[index.row()]);
        case IsGroupRole:
            return true;
        default:
            return {};
        }
    }
    const Entry* entry = EntryAt(index);
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return entry->text;
    case Qt::ToolTipRole:
        // An entry without a hint of its own shows its whole text, which the
        // narrow pane may cut (a card's label with its mount point).
        return entry->toolTip.isEmpty() ? entry->text : entry->toolTip;
    case Qt::DecorationRole:
        return ExplorerImages::Icon(entry->image);
    case Qt::ForegroundRole:
        // A greyed entry is drawn with the disabled text brush, yet its flags still make it
        // selectable and a drop target.
        return QApplication::palette().brush(entry->greyed ? QPalette::Disabled : QPalette::Active, QPalette::Text);
    case GroupRole:
        return QString::fromLatin1(GroupNames[index.internalId()]);
    case IsGroupRole:
        return false;
    default:
        return {};
    }
}

QVariant LocationListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Locations");
    return {};
}

Qt::ItemFlags LocationListModel::flags(const QModelIndex& index) const
{
    // A header gets no flags, so it cannot be selected, reached by key or dropped on.
    if (IsGroupIndex(index))
        return Qt::NoItemFlags;
    // Entries take drops so that the view lets a drag land on them. Which data is taken is decided
    // elsewhere.
    if (EntryAt(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    return Qt::NoItemFlags;
}

} // namespace Tallix
