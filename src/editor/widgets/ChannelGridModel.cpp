/*
 * Base of the channel grid models. It holds a row count and a header list fixed at construction,
 * gives flags by column position, and provides static helpers that subclasses use to turn settings
 * values into cells and back. Refresh and RowChanged only emit dataChanged; this class holds no
 * cell values.
 */
#include "editor/widgets/ChannelGridModel.h"

#include "ui/GridCellDelegate.h"
#include "ui/StringConversion.h"

namespace Tallix::qrt7700 {

namespace {

constexpr int MaxNameLength = 32;

} // namespace

ChannelGridModel::ChannelGridModel(int rows, QStringList headers, QObject* parent)
    : QAbstractTableModel(parent)
    , m_rows(rows)
    , m_headers(std::move(headers))
{
}

void ChannelGridModel::Refresh()
{
    // With no rows there is no valid index to emit, so nothing is sent.
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

int ChannelGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ChannelGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant ChannelGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The grids hide the row header, so only column titles are answered.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return {};
    return m_headers[section];
}

Qt::ItemFlags ChannelGridModel::FlagsOf(Cell cell)
{
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (cell) {
    case Cell::Check:
        return base | Qt::ItemIsUserCheckable;
    case Cell::Editable:
        return base | Qt::ItemIsEditable;
    default:
        return base;
    }
}

Qt::ItemFlags ChannelGridModel::flags(const QModelIndex& index) const
{
    // An index that belongs to another model or is out of range gets no flags, so it can be
    // neither selected nor edited.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    switch (index.column()) {
    case 0:
        return FlagsOf(Cell::ReadOnly);
    case 1:
        return FlagsOf(Cell::Check);
    default:
        return FlagsOf(Cell::Editable);
    }
}

QVariant ChannelGridModel::NameCell(const std::string& name, int role)
{
    // The delegate limits the cell's editor to 32 characters through this role.
    if (role == GridCellDelegate::MaxLengthRole)
        return MaxNameLength;
    return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(vtx::NetString(name)) : QVariant();
}

std::string ChannelGridModel::NameOf(const QVariant& value)
{
    // The text is cut again here, so a value set without the editor still fits in 32 characters.
    return vtx::StlString(value.toString().left(MaxNameLength));
}

void ChannelGridModel::RowChanged(int row, int firstColumn, int lastColumn)
{
    emit dataChanged(index(row, firstColumn), index(row, lastColumn));
}

} // namespace Tallix::qrt7700
