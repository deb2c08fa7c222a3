#pragma once

#include "editor/widgets/DropDownOnClick.h"

#include <QStyledItemDelegate>

namespace Tallix::qrt7700 {

// Cell editors of the channel grids. A cell offering ChoiceNamesRole and
// ChoiceCodesRole is edited in a drop-down holding that row's own list;
// choosing an entry ends the edit at once, so the value reaches the settings
// without leaving the cell. A cell offering MaxLengthRole takes no longer
// text; one offering ModuloNRole takes only a count in the base it gives,
// and a text that is no such count keeps the cell in edit until the user
// corrects or cancels it.
class ChannelGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        ChoiceNamesRole = Qt::UserRole + 1,  // QStringList
        ChoiceCodesRole,                     // QVariantList; an invalid entry is the blank one
        MaxLengthRole,                       // int
        ModuloNRole,                         // bool: hexadecimal
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    mutable DropDownOnClick m_dropDown;
};

} // namespace Tallix::qrt7700
