/*
 * Cells whose ChoicesRole list is non-empty are edited with a combo box of those texts, and all
 * other cells get the standard editor. The combo box opens on the entry matching the cell's shown
 * text. It writes back the chosen text as the edit value, and picking an entry commits and closes
 * the editor at once.
 */
#include "shell/DropDownCellDelegate.h"

#include <QComboBox>

namespace Tallix {

QWidget* DropDownCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    const QStringList choices = index.data(ChoicesRole).toStringList();
    // A cell without choices keeps ordinary editing.
    if (choices.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("dropDownCellEditor"));
    box->addItems(choices);
    connect(box, &QComboBox::activated, this, [this, box] {
        // The lambda sees a const this, but the signals need a non-const object. commitData goes
        // first so the value is written before closeEditor disposes of the box.
        auto* self = const_cast<DropDownCellDelegate*>(this);
        emit self->commitData(box);
        emit self->closeEditor(box);
    });
    return box;
}

void DropDownCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentIndex(box->findText(index.data(Qt::DisplayRole).toString()));
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void DropDownCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // With no entry selected the model is left as it was rather than given an empty text.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentText(), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

} // namespace Tallix
