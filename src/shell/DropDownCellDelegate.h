#pragma once

#include <QStyledItemDelegate>

namespace Tallix {

// Edits a grid cell with a drop-down of the texts the cell carries in
// ChoicesRole (a QStringList). Choosing an entry commits it and ends the edit
// at once, so the choice applies without leaving the cell.
class DropDownCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int ChoicesRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

} // namespace Tallix
