#pragma once

#include <QTableView>

namespace Tallix::qrt7700 {

class GridCellDelegate;

// A grid of channel rows: one row per channel, none added, deleted or
// resized, no row headers, and all rows shown without scrolling. Tab walks
// its cells and leaves it after the last (GridKeys).
class ChannelGrid : public QTableView {
    Q_OBJECT
public:
    explicit ChannelGrid(QWidget* parent = nullptr);

    // Rows as high as their text and a check box need; the style's own rows
    // are taller and would make the pages scroll. For every editor grid.
    static void CompactRows(QTableView& grid);

    // The cell editing of the grid.
    GridCellDelegate* Delegate() const { return m_delegate; }

    void setModel(QAbstractItemModel* model) override;
    // The column that takes the spare width.
    void StretchColumn(int column);
    // Shows only the given columns of the model, in the model's order.
    void ShowColumns(std::initializer_list<int> columns);
    // The height that shows the header and every row.
    int FullHeight() const;
    // The width that shows every shown column without cutting its text.
    int FullWidth() const;

protected:
    // A drop-down column is as wide as its widest choice in a drop-down box,
    // so the list being edited shows its text whole.
    int sizeHintForColumn(int column) const override;

private:
    GridCellDelegate* m_delegate;
};

} // namespace Tallix::qrt7700
