/*
 * Serves the analog input grid's cells from a list of channel adapters, one row each. data maps
 * each column and role to the adapter's values and to per-row choice lists for the editor
 * delegate, and setData writes edits back through the adapter's setters. The constructor
 * subscribes to each adapter's property changes so that a range change made on a channel through
 * its partner repaints that row. The destructor removes each subscription by its id. A range edit
 * that moves the range of a channel feeding the multi-channel trigger raises
 * TriggerInputRangeChanged.
 */
#include "editor/widgets/AIGridModel.h"

#include "logger/ValueLists.h"
#include "ui/GridCellDelegate.h"
#include "ui/StringConversion.h"

namespace Tallix::qrt7700 {

using vtx::qrt7700::AIAdapter;
using vtx::qrt7700::AIAdapterPtr;

AIGridModel::AIGridModel(std::vector<AIAdapterPtr> rows, QObject* parent)
    : ChannelGridModel(static_cast<int>(rows.size()),
                       {QStringLiteral("Chan"), QStringLiteral("Log"), QStringLiteral("Name"),
                        QStringLiteral("Mode"), QStringLiteral("Range"), QStringLiteral("Units")},
                       parent)
    , m_rows(std::move(rows))
    // Every range a file can hold: a file of the reduced model may still hold ±30 V.
    , m_rangeNames(EntryChoices(vtx::qrt7700::ValueLists::Ranges(vtx::ANY_DEVICE)))
{
    // A range change of a partner channel shows in the partner's row at once.
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        // Handler ids are kept in row order because the destructor pairs m_handlerIds[row] with
        // m_rows[row] to remove them. The handler captures this, so it must be removed before the
        // model goes away.
        m_handlerIds.push_back(m_rows[row]->AddPropertyChanged([this, row](AIAdapter&, std::string_view property) {
            if (property == "Range")
                RowChanged(static_cast<int>(row), RangeColumn, RangeColumn);
        }));
    }
}

AIGridModel::~AIGridModel()
{
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        m_rows[row]->RemovePropertyChanged(m_handlerIds[row]);
}

// Mode and range choices are asked of the row's own adapter; the units list is the same for every
// row.
GridChoices AIGridModel::RowChoices(int row, int column) const
{
    AIAdapter& adapter = *m_rows[static_cast<std::size_t>(row)];
    switch (column) {
    case ModeColumn:
        return EnumChoices(adapter.Modes());
    case RangeColumn:
        return EntryChoices(adapter.Ranges());
    case UnitsColumn:
        return EnumChoices(AIAdapter::Units());
    default:
        return {};
    }
}

QVariant AIGridModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const AIAdapter& adapter = *m_rows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    // The Log column is a check box and answers only the check-state role, even for the choice
    // roles below.
    if (column == LogColumn)
        return role == Qt::CheckStateRole ? CheckState(adapter.Enabled()) : QVariant();
    if (role == GridCellDelegate::ChoiceNamesRole || role == GridCellDelegate::ChoiceCodesRole) {
        const GridChoices choices = RowChoices(index.row(), column);
        // An empty code list means the column has no choices, so the delegate gets no value.
        if (choices.codes.isEmpty())
            return {};
        return role == GridCellDelegate::ChoiceNamesRole ? QVariant(choices.names) : QVariant(choices.codes);
    }
    switch (column) {
    case ChanColumn:
        return role == Qt::DisplayRole ? QVariant(adapter.Chan()) : QVariant();
    case NameColumn:
        return NameCell(adapter.Name(), role);
    case ModeColumn:
        if (role == Qt::EditRole)
            return CodeVariant(adapter.Mode());
        return role == Qt::DisplayRole ? QVariant(vtx::NetString(vtx::EnumeratorText::Name(adapter.Mode())))
                                       : QVariant();
    case RangeColumn:
        if (role == Qt::EditRole)
            return CodeVariant(adapter.Range());
        // The display text comes from the full range list, so a range missing from the row's own
        // choices still shows its name.
        return role == Qt::DisplayRole ? QVariant(m_rangeNames.NameOf(CodeVariant(adapter.Range()))) : QVariant();
    case UnitsColumn:
        if (role == Qt::EditRole)
            return CodeVariant(adapter.Unit());
        return role == Qt::DisplayRole ? QVariant(vtx::NetString(vtx::EnumeratorText::Name(adapter.Unit())))
                                       : QVariant();
    default:
        return {};
    }
}

bool AIGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !value.isValid())
        return false;
    AIAdapter& adapter = *m_rows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    // Check-state edits apply only to the Log column; every other column accepts only the edit
    // role.
    if (column == LogColumn && role == Qt::CheckStateRole)
        adapter.Enabled(IsChecked(value));
    else if (role != Qt::EditRole)
        return false;
    else if (column == NameColumn)
        adapter.Name(NameOf(value));
    else if (column == ModeColumn)
        adapter.Mode(static_cast<vtx::eAIMode>(value.toInt()));
    else if (column == UnitsColumn)
        adapter.Unit(static_cast<vtx::eAIUnits>(value.toInt()));
    else if (column == RangeColumn) {
        // The ranges of both this channel and its partner are taken before the change, since
        // setting one can change the other.
        const vtx::eVRange before = adapter.Range();
        const AIAdapterPtr partner = adapter.Brother();
        const vtx::eVRange partnerBefore = partner ? partner->Range() : before;
        adapter.Range(static_cast<vtx::eVRange>(value.toInt()));
        // Either channel counts only if its range actually moved and it feeds the multi-channel
        // trigger.
        if ((adapter.Range() != before && adapter.MCT())
            || (partner && partner->Range() != partnerBefore && partner->MCT()))
            emit TriggerInputRangeChanged(index.row());
    } else
        return false;
    emit dataChanged(index, index);
    return true;
}

} // namespace Tallix::qrt7700
