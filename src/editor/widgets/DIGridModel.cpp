/*
 * Serves the digital port grid's cells from a list of port adapters, one row per adapter, and
 * writes edits back into them. data answers each column only for the roles it uses: the port
 * number as display text, the log flag as a check state, the name through NameCell, and the format
 * as a name for display, a code for editing and the two choice lists the cell delegate reads.
 * setData accepts just the log check state and the name and format edits, then reports the one
 * changed cell.
 */
#include "editor/widgets/DIGridModel.h"

#include "ui/GridCellDelegate.h"
#include "ui/GridChoices.h"
#include "ui/StringConversion.h"

namespace Tallix::qrt7700 {

using vtx::qrt7700::DIAdapter;

// The base class is built before m_rows, so rows.size() is read before the vector is moved; the
// four titles follow the order of the Column enum.
DIGridModel::DIGridModel(std::vector<vtx::qrt7700::DIAdapterPtr> rows, QObject* parent)
    : ChannelGridModel(static_cast<int>(rows.size()),
                       {QStringLiteral("Port #"), QStringLiteral("Log"), QStringLiteral("Name"),
                        QStringLiteral("Format")},
                       parent)
    , m_rows(std::move(rows))
{
}

QVariant DIGridModel::data(const QModelIndex& index, int role) const
{
    // An index that fails checkIndex, such as one from another model, gets an empty value for
    // every role.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const DIAdapter& adapter = *m_rows[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case PortColumn:
        return role == Qt::DisplayRole ? QVariant(adapter.Chan()) : QVariant();
    case LogColumn:
        return role == Qt::CheckStateRole ? CheckState(adapter.Enabled()) : QVariant();
    case NameColumn:
        return NameCell(adapter.Name(), role);
    case FormatColumn: {
        // The choice list is rebuilt from the adapter's format entries on each call.
        const GridChoices formats = EntryChoices(DIAdapter::Formats());
        switch (role) {
        case Qt::DisplayRole:
            return formats.NameOf(CodeVariant(adapter.Format()));
        case Qt::EditRole:
            return CodeVariant(adapter.Format());
        case GridCellDelegate::ChoiceNamesRole:
            return formats.names;
        case GridCellDelegate::ChoiceCodesRole:
            return formats.codes;
        default:
            return {};
        }
    }
    default:
        return {};
    }
}

bool DIGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An invalid QVariant is refused before any column is looked at, leaving the adapter
    // unchanged.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !value.isValid())
        return false;
    DIAdapter& adapter = *m_rows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (column == LogColumn && role == Qt::CheckStateRole)
        adapter.Enabled(IsChecked(value));
    else if (column == NameColumn && role == Qt::EditRole)
        adapter.Name(NameOf(value));
    else if (column == FormatColumn && role == Qt::EditRole)
        adapter.Format(static_cast<vtx::eDIFormat>(value.toInt()));
    else
        return false;
    // Emitted only after the adapter holds the new value, so views that repaint read it back.
    emit dataChanged(index, index);
    return true;
}

} // namespace Tallix::qrt7700
