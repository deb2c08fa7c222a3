#include "editor/widgets/ChannelGrid.h"

#include "editor/widgets/ChannelGridDelegate.h"

#include <QHeaderView>

#include <algorithm>

namespace Tallix::qrt7700 {

ChannelGrid::ChannelGrid(QWidget* parent)
    : QTableView(parent)
{
    setItemDelegate(new ChannelGridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    // A drop-down cell opens on the first click, whether or not it was current.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.data(ChannelGridDelegate::ChoiceCodesRole).isValid() && (index.flags() & Qt::ItemIsEditable))
            edit(index);
    });
}

void ChannelGrid::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    setFixedHeight(FullHeight());
}

void ChannelGrid::StretchColumn(int column)
{
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
}

void ChannelGrid::ShowColumns(std::initializer_list<int> columns)
{
    if (!model())
        return;
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnHidden(column, std::find(columns.begin(), columns.end(), column) == columns.end());
}

int ChannelGrid::FullHeight() const
{
    const int rows = model() ? model()->rowCount() : 0;
    const int header = horizontalHeader()->sizeHint().height();
    return header + rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
}

} // namespace Tallix::qrt7700
