/*
 * Table model behind the three counter grids, one row per counter adapter, with sixteen columns of
 * which each grid shows a few. Three columns are check boxes, the Name and Modulo N columns are
 * text, and the rest are code columns whose values are named through GridChoices lists. Each code
 * column has one list built at construction for naming values in any row, while editing asks the
 * row's adapter for the narrower list it allows. Modulo N is shown and parsed in decimal or
 * hexadecimal, following a flag that the page sets. Writes go straight to the adapters and emit
 * dataChanged, for the whole row when the mode changes.
 */
#include "editor/widgets/CIGridModel.h"

#include "editor/ModuloNText.h"
#include "ui/GridCellDelegate.h"
#include "ui/StringConversion.h"

namespace Tallix::qrt7700 {

using vtx::qrt7700::CIAdapter;
using vtx::qrt7700::CIAdapterPtr;

namespace {

// An invalid variant yields no code at all, which clears the setting; any valid variant is read as
// an int and converted to the code type's enumeration.
template <class Code>
std::optional<Code> OptionalCode(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    // Code::Code is the enumeration type that the code class wraps.
    return Code(static_cast<typename Code::Code>(value.toInt()));
}

} // namespace

CIGridModel::CIGridModel(std::vector<CIAdapterPtr> rows, vtx::eDeviceType deviceType, QObject* parent)
    : ChannelGridModel(static_cast<int>(rows.size()),
                       {QStringLiteral("Ctr #"), QStringLiteral("Log"), QStringLiteral("Name"),
                        QStringLiteral("Mode"), QStringLiteral("Option"), QStringLiteral("Tick Size"),
                        QStringLiteral("No Reset"), QStringLiteral("Index"), QStringLiteral("Index Edge"),
                        QStringLiteral("Modulo N"), QStringLiteral("Modulo Mode"), QStringLiteral("Debounce"),
                        QStringLiteral("Debounce Mode"), QStringLiteral("Debounce Time"),
                        QStringLiteral("Phase A Edge"), QStringLiteral("Phase B Edge")},
                       parent)
    , m_rows(std::move(rows))
    , m_deviceType(deviceType)
    , m_options(EntryChoices(CIAdapter::AllOptions(deviceType)))
    , m_tickSizes(EntryChoices(CIAdapter::TickSizes()))
    , m_indexModes(EntryChoices(CIAdapter::AllIndexModes()))
    , m_edges(EntryChoices(CIAdapter::DebounceEdges()))
    , m_moduloModes(EntryChoices(CIAdapter::ModuloModes()))
    , m_debounceModes(EntryChoices(CIAdapter::DebounceModes()))
    , m_debounceTimes(EntryChoices(CIAdapter::DebounceTimes()))
{
    // The column-wide mode list comes from the first row only; with no rows it stays empty.
    if (!m_rows.empty())
        m_modes = EntryChoices(m_rows.front()->Modes(deviceType));
}

void CIGridModel::ModuloNHexadecimal(bool hexadecimal)
{
    m_hexadecimal = hexadecimal;
    // data reads the flag on every call, so the text of every row follows the new base.
    Refresh();
}

bool CIGridModel::IsCheckColumn(int column)
{
    // Log, No Reset (FreeRun) and Debounce hold booleans and answer only the check-state role.
    return column == LogColumn || column == FreeRunColumn || column == DebounceColumn;
}

const GridChoices* CIGridModel::ColumnChoices(int column) const
{
    switch (column) {
    // A non-null result marks the column as a choice column in data.
    case ModeColumn: return &m_modes;
    case OptionColumn: return &m_options;
    case TickSizeColumn: return &m_tickSizes;
    case IndexColumn: return &m_indexModes;
    case IndexEdgeColumn:
    case AEdgeColumn:
    // The index edge and the two phase edges share one list of edges.
    case BEdgeColumn: return &m_edges;
    case ModuloModeColumn: return &m_moduloModes;
    case DebounceModeColumn: return &m_debounceModes;
    case DebounceTimeColumn: return &m_debounceTimes;
    default: return nullptr;
    }
}

GridChoices CIGridModel::RowChoices(CIAdapter& adapter, int column) const
{
    switch (column) {
    case ModeColumn: return EntryChoices(adapter.Modes(m_deviceType));
    case OptionColumn: return EntryChoices(adapter.Options());
    case TickSizeColumn: return EntryChoices(adapter.MyTickSizes());
    case IndexColumn: return EntryChoices(adapter.IndexModes());
    case IndexEdgeColumn:
    case AEdgeColumn:
    case BEdgeColumn: return EntryChoices(adapter.Edges());
    // ColumnChoices is dereferenced without a check, so this is only called for choice columns;
    // data makes sure of that.
    default: return *ColumnChoices(column);
    }
}

QVariant CIGridModel::Code(const CIAdapter& adapter, int column) const
{
    switch (column) {
    case ModeColumn: return CodeVariant(adapter.Mode());
    case OptionColumn: return CodeVariant(adapter.Option());
    case TickSizeColumn: return CodeVariant(adapter.TickSize());
    case IndexColumn: return CodeVariant(adapter.IndexMode());
    case IndexEdgeColumn: return CodeVariant(adapter.IndexEdge());
    case ModuloModeColumn: return CodeVariant(adapter.ModuloMode());
    case DebounceModeColumn: return CodeVariant(adapter.DebounceMode());
    case DebounceTimeColumn: return CodeVariant(adapter.DebounceTime());
    case AEdgeColumn: return CodeVariant(adapter.AEdge());
    case BEdgeColumn: return CodeVariant(adapter.BEdge());
    default: return {};
    }
}

QVariant CIGridModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    CIAdapter& adapter = *m_rows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    // A check column has no text; any role other than the check state gets an empty variant.
    if (IsCheckColumn(column)) {
        if (role != Qt::CheckStateRole)
            return {};
        const bool on = column == LogColumn ? adapter.Enabled()
                      : column == FreeRunColumn ? adapter.FreeRun()
                      : adapter.DebounceApply();
        return CheckState(on);
    }
    if (const GridChoices* choices = ColumnChoices(column)) {
        switch (role) {
        case Qt::DisplayRole:
            // The display text comes from the column-wide list, which can name a code the row's
            // own list does not offer.
            return choices->NameOf(Code(adapter, column));
        case Qt::EditRole:
            return Code(adapter, column);
        case GridCellDelegate::ChoiceNamesRole:
            // Names and codes are two parallel lists taken from the same row list, for the
            // delegate's editor.
            return RowChoices(adapter, column).names;
        case GridCellDelegate::ChoiceCodesRole:
            return RowChoices(adapter, column).codes;
        default:
            return {};
        }
    }
    switch (column) {
    case ChanColumn:
        return role == Qt::DisplayRole ? QVariant(adapter.Chan()) : QVariant();
    case NameColumn:
        return NameCell(adapter.Name(), role);
    case ModuloNColumn:
        // Tells the delegate which base the cell uses.
        if (role == GridCellDelegate::ModuloNRole)
            return m_hexadecimal;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return vtx::NetString(vtx::qrt7700::ModuloNText::Text(adapter.ModuloN(), m_hexadecimal));
        return {};
    default:
        return {};
    }
}

bool CIGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A disabled cell refuses every write.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !(flags(index) & Qt::ItemIsEnabled))
        return false;
    CIAdapter& adapter = *m_rows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (IsCheckColumn(column)) {
        // A check column accepts only a check-state write, and only when its flags make it
        // checkable.
        if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
            return false;
        const bool on = IsChecked(value);
        if (column == LogColumn)
            adapter.Enabled(on);
        else if (column == FreeRunColumn)
            adapter.FreeRun(on);
        else
            adapter.DebounceApply(on);
        emit dataChanged(index, index);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // Computed before the validity checks; an invalid variant gives 0 here, but every enumeration
    // column refuses it below.
    const int code = value.toInt();
    switch (column) {
    case NameColumn:
        adapter.Name(NameOf(value));
        break;
    case ModeColumn:
        if (!value.isValid())
            return false;
        adapter.Mode(static_cast<vtx::eCIMode>(code));
        // The mode decides the option, tick size and index mode shown beside it.
        RowChanged(index.row(), 0, ColumnCount - 1);
        return true;
    case OptionColumn:
        // Unlike the mode, an invalid value here is accepted and clears the option.
        adapter.Option(OptionalCode<vtx::qrt7700::CounterOptionCode>(value));
        break;
    case TickSizeColumn:
        adapter.TickSize(OptionalCode<vtx::qrt7700::TickSizeCode>(value));
        break;
    case ModuloNColumn: {
        const auto count = vtx::qrt7700::ModuloNText::Parse(vtx::StlString(value.toString()), m_hexadecimal);
        // Text that does not parse in the current base is refused and the adapter keeps its count.
        if (!count)
            return false;
        adapter.ModuloN(*count);
        break;
    }
    default:
        if (!value.isValid())
            return false;
        switch (column) {
        case IndexColumn: adapter.IndexMode(vtx::qrt7700::IndexModeCode(static_cast<vtx::eZMode>(code))); break;
        case IndexEdgeColumn: adapter.IndexEdge(static_cast<vtx::eDebounceEdge>(code)); break;
        case ModuloModeColumn: adapter.ModuloMode(static_cast<vtx::eModuloMode>(code)); break;
        case DebounceModeColumn: adapter.DebounceMode(static_cast<vtx::eDebounceMode>(code)); break;
        case DebounceTimeColumn: adapter.DebounceTime(static_cast<vtx::eDebounceTime>(code)); break;
        case AEdgeColumn: adapter.AEdge(static_cast<vtx::eDebounceEdge>(code)); break;
        case BEdgeColumn: adapter.BEdge(static_cast<vtx::eDebounceEdge>(code)); break;
        default: return false;
        }
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags CIGridModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    const int column = index.column();
    // The reduced model's debounce filter cannot be switched.
    if (column == DebounceColumn && m_deviceType == vtx::QRT_7725)
        return FlagsOf(Cell::ReadOnly);
    if (IsCheckColumn(column))
        return FlagsOf(Cell::Check);
    return ChannelGridModel::flags(index);
}

} // namespace Tallix::qrt7700
