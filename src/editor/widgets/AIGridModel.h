#pragma once

#include "editor/AIAdapter.h"
#include "editor/widgets/ChannelGridModel.h"
#include "ui/GridChoices.h"


#include <vector>

namespace Tallix::qrt7700 {

// The rows of the analog input grid, one per channel adapter.
class AIGridModel : public ChannelGridModel {
    Q_OBJECT
public:
    enum Column { ChanColumn, LogColumn, NameColumn, ModeColumn, RangeColumn, UnitsColumn, ColumnCount };

    // The rows are the 16 adapters of a record.
    AIGridModel(std::vector<vtx::qrt7700::AIAdapterPtr> rows, QObject* parent = nullptr);
    ~AIGridModel() override;

    const std::vector<vtx::qrt7700::AIAdapterPtr>& Rows() const { return m_rows; }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The user changed the range of a channel, or with it of its partner,
    // that feeds the multi-channel trigger.
    void TriggerInputRangeChanged(int row);

private:
    GridChoices RowChoices(int row, int column) const;

    std::vector<vtx::qrt7700::AIAdapterPtr> m_rows;
    std::vector<int> m_handlerIds;
    GridChoices m_rangeNames;
};

} // namespace Tallix::qrt7700
