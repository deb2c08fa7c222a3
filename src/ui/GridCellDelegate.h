#pragma once

#include "ui/DropDownOnClick.h"
#include "ui/GridChoices.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QKeyEvent;

namespace Tallix::qrt7700 {

// Cell editing of every grid: a drop-down of choices that commits as soon as a
// choice is made, or a text box with an optional key filter, length limit and
// check that can refuse the entry, keeping the cell in edit.
//
// A cell describes itself by the roles below, or its owner answers for it by
// the callbacks: those are for grids whose owner keeps the values and sets the
// cells itself; without a commit callback the value is written to the model.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        ChoiceNamesRole = Qt::UserRole + 1,  // QStringList
        ChoiceCodesRole,                     // QVariantList; an invalid entry is the blank one
        MaxLengthRole,                       // int
        ModuloNRole,                         // bool: hexadecimal
        EditTextRole,                        // QString: the text an editor opens with, when not the shown one
    };
    struct Verdict {
        QString error;   // not empty: the entry is refused
        QVariant value;  // what is committed when accepted; the text when empty
    };

    explicit GridCellDelegate(QObject* parent = nullptr);

    // The choices of a cell edited by a drop-down; by default its choice roles.
    std::function<GridChoices(const QModelIndex&)> choices;
    // The code the drop-down of a cell opens on; by default its edit role.
    std::function<QVariant(const QModelIndex&)> currentChoice;
    // Whether a typed character may go into the text (control keys always do).
    std::function<bool(const QModelIndex&, QChar typed, const QString& text)> acceptKey;
    // Checked whenever a text cell is left; the cell's text is given.
    std::function<Verdict(const QModelIndex&, const QString& text)> validate;
    // A committed code (int), checked value, or entered text (QString).
    std::function<void(const QModelIndex&, const QVariant& value)> commit;
    // Every end of an edit, committed or cancelled.
    std::function<void(const QModelIndex&)> editEnded;
    // For every text cell without a length of its own; 0: no limit.
    int maxLength = 0;
    // A choice also ends the edit, rather than leaving the drop-down in place.
    bool choiceEndsEdit = false;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Ends the open edit of every grid shown within root as leaving the cell
    // does: an accepted entry is committed and its editor closed; a refused
    // one keeps its cell in edit, with its error shown and the focus back in
    // it, and the result is false. A grid on a panel put away is passed over.
    static bool CommitEdits(const QWidget& root);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    GridChoices ChoicesOf(const QModelIndex& index) const;
    bool IsDropDown(const QModelIndex& index) const;
    void Commit(QAbstractItemModel* model, const QModelIndex& index, const QVariant& value) const;
    // Tab from the grid's last cell, Shift+Tab from its first, and the keys
    // that turn pages end the edit as leaving the cell does and leave the
    // grid; true when the key is dealt with.
    bool LeavesGrid(QWidget* editor, QKeyEvent* key);
    // CommitEdits for this grid's open editor.
    bool CommitEdit();
    bool Accepts(QWidget* editor);

    mutable QPersistentModelIndex m_editing;
    mutable QPointer<QWidget> m_editor;
    mutable DropDownOnClick m_dropDown;
};

} // namespace Tallix::qrt7700
