#pragma once

#include "editor/CIAdapter.h"
#include "editor/widgets/ChannelGridModel.h"
#include "ui/GridChoices.h"


#include <vector>

namespace Tallix::qrt7700 {

// The rows of the counter grids, one per counter adapter. The three grids of
// the counter page show different columns of this one model, so they share
// the current row.
class CIGridModel : public ChannelGridModel {
    Q_OBJECT
public:
    enum Column {
        ChanColumn, LogColumn, NameColumn, ModeColumn, OptionColumn, TickSizeColumn,
        FreeRunColumn, IndexColumn, IndexEdgeColumn, ModuloNColumn, ModuloModeColumn,
        DebounceColumn, DebounceModeColumn, DebounceTimeColumn, AEdgeColumn, BEdgeColumn,
        ColumnCount
    };

    CIGridModel(std::vector<vtx::qrt7700::CIAdapterPtr> rows, vtx::eDeviceType deviceType,
                QObject* parent = nullptr);

    const std::vector<vtx::qrt7700::CIAdapterPtr>& Rows() const { return m_rows; }
    // Shows and reads "Modulo N" in hexadecimal, else in decimal.
    void ModuloNHexadecimal(bool hexadecimal);
    bool ModuloNHexadecimal() const { return m_hexadecimal; }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    static bool IsCheckColumn(int column);
    // The list that names a column's values in every row.
    const GridChoices* ColumnChoices(int column) const;
    // The list a row offers while its cell is edited.
    GridChoices RowChoices(vtx::qrt7700::CIAdapter& adapter, int column) const;
    QVariant Code(const vtx::qrt7700::CIAdapter& adapter, int column) const;

    std::vector<vtx::qrt7700::CIAdapterPtr> m_rows;
    vtx::eDeviceType m_deviceType;
    bool m_hexadecimal = false;
    GridChoices m_modes;
    GridChoices m_options;
    GridChoices m_tickSizes;
    GridChoices m_indexModes;
    GridChoices m_edges;
    GridChoices m_moduloModes;
    GridChoices m_debounceModes;
    GridChoices m_debounceTimes;
};

} // namespace Tallix::qrt7700
