#pragma once

#include "editor/DIAdapter.h"
#include "editor/widgets/ChannelGridModel.h"


#include <vector>

namespace Tallix::qrt7700 {

// The rows of the digital port grid, one per port adapter.
class DIGridModel : public ChannelGridModel {
    Q_OBJECT
public:
    enum Column { PortColumn, LogColumn, NameColumn, FormatColumn, ColumnCount };

    DIGridModel(std::vector<vtx::qrt7700::DIAdapterPtr> rows, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    std::vector<vtx::qrt7700::DIAdapterPtr> m_rows;
};

} // namespace Tallix::qrt7700
