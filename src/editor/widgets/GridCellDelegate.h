#pragma once

#include "editor/widgets/DropDownOnClick.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>
#include <utility>
#include <vector>

namespace Tallix::qrt7700 {

// Cell editing of the editor grids, with the rules in the owner's hands: a
// drop-down of (label, code) choices that commits as soon as a choice is made,
// or a text box with an optional key filter and a check that can refuse the
// entry, keeping the cell in edit. The model is never written here: the owner
// receives every commit and sets the cell itself.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Choices = std::vector<std::pair<QString, int>>;
    struct Verdict {
        QString error;   // not empty: the entry is refused
        QVariant value;  // what is committed when accepted; the text when empty
    };

    explicit GridCellDelegate(QObject* parent = nullptr);

    // Non-empty for a cell edited by a drop-down.
    std::function<Choices(const QModelIndex&)> choices;
    // The code the drop-down of a cell opens on.
    std::function<int(const QModelIndex&)> currentChoice;
    // Whether a typed character may go into the text (control keys always do).
    std::function<bool(const QModelIndex&, QChar typed, const QString& text)> acceptKey;
    // Checked whenever a text cell is left; the cell's text is given.
    std::function<Verdict(const QModelIndex&, const QString& text)> validate;
    // A committed code (int), checked value, or entered text (QString).
    std::function<void(const QModelIndex&, const QVariant& value)> commit;
    // Every end of an edit, committed or cancelled.
    std::function<void(const QModelIndex&)> editEnded;
    int maxLength = 0;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool Accepts(QWidget* editor);

    mutable QPersistentModelIndex m_editing;
    mutable DropDownOnClick m_dropDown;
};

} // namespace Tallix::qrt7700
