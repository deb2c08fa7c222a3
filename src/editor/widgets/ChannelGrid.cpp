/*
 * Builds the table view that every channel grid uses: fixed compact rows, no row header, no
 * vertical scroll bar, columns sized to their contents, and a GridCellDelegate that edits the
 * cells. setModel fixes the height to FullHeight, so the rows never scroll. FullWidth adds up the
 * shown columns through the overridden sizeHintForColumn, which widens a drop-down column to fit a
 * combo box holding its longest choice. CompactRows is static, and DAQPage calls it on its own
 * scanning table.
 */
#include "editor/widgets/ChannelGrid.h"

#include "ui/GridCellDelegate.h"
#include "ui/GridKeys.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace Tallix::qrt7700 {

ChannelGrid::ChannelGrid(QWidget* parent)
    : QTableView(parent)
    , m_delegate(new GridCellDelegate(this))
{
    // The choice is in the settings at once; the cell shows it as text again.
    m_delegate->choiceEndsEdit = true;
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    // Fixed sections keep every row at the default size that CompactRows sets, and FullHeight
    // relies on this when it multiplies that size by the row count.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    CompactRows(*this);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The bar stays off because setModel sizes the view to show every row.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    GridKeys::Install(*this);
    // A drop-down cell opens on the first click, whether or not it was current.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Only editable choice cells open here; a text cell still needs one of the edit triggers
        // set above.
        if (index.data(GridCellDelegate::ChoiceCodesRole).isValid() && (index.flags() & Qt::ItemIsEditable))
            edit(index);
    });
}

void ChannelGrid::CompactRows(QTableView& grid)
{
    // Font height plus 8 pixels, never under 22. For example, a 15-pixel font gives 23 and a
    // 12-pixel font gives 22.
    grid.verticalHeader()->setDefaultSectionSize(std::max(grid.fontMetrics().height() + 8, 22));
}

void ChannelGrid::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // The height is computed once here, from the new model's row count.
    setFixedHeight(FullHeight());
}

void ChannelGrid::StretchColumn(int column)
{
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
}

void ChannelGrid::ShowColumns(std::initializer_list<int> columns)
{
    // Without a model there are no columns to hide; a call after setModel applies the list.
    if (!model())
        return;
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnHidden(column, std::find(columns.begin(), columns.end(), column) == columns.end());
}

int ChannelGrid::sizeHintForColumn(int column) const
{
    const int hint = QTableView::sizeHintForColumn(column);
    // Only a column whose first row offers choice codes is sized as a drop-down; the first row
    // stands for the whole column.
    if (!model() || model()->rowCount() == 0
        || !model()->index(0, column).data(GridCellDelegate::ChoiceCodesRole).isValid())
        return hint;
    int widest = 0;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, column);
        const QStringList names = index.data(GridCellDelegate::ChoiceNamesRole).toStringList();
        for (const QString& name : names)
            widest = std::max(widest, fontMetrics().horizontalAdvance(name));
        // The shown text counts too, because a value may be missing from the row's choice names.
        widest = std::max(widest, fontMetrics().horizontalAdvance(index.data().toString()));
    }
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = false;
    // The style adds the frame and arrow of a non-editable combo box around the widest text.
    const QSize box = style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                QSize(widest, fontMetrics().height()), this);
    return std::max(hint, box.width());
}

int ChannelGrid::FullWidth() const
{
    // Both frame edges, then each shown column at the larger of its content width and its header
    // width.
    int width = 2 * frameWidth();
    for (int column = 0; model() && column < model()->columnCount(); ++column) {
        if (!isColumnHidden(column))
            width += std::max(sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column));
    }
    return width;
}

int ChannelGrid::FullHeight() const
{
    const int rows = model() ? model()->rowCount() : 0;
    const int header = horizontalHeader()->sizeHint().height();
    // For example, a 24-pixel header, 4 rows of 23 and a 1-pixel frame give 24 + 92 + 2 = 118.
    return header + rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
}

} // namespace Tallix::qrt7700
