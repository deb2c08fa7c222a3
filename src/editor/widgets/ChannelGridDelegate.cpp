/*
 * Gives the channel grids their cell editors. A cell whose model offers choice codes gets a combo
 * box; any other cell gets the standard editor, with a length limit or a ModuloNValidator when the
 * cell asks for one. setEditorData fills the combo from the row's own names and codes, and
 * setModelData writes the chosen code back under EditRole. createEditor and editorEvent report to
 * DropDownOnClick, and the event filter keeps focus in a line edit whose text the validator
 * refuses.
 */
#include "editor/widgets/ChannelGridDelegate.h"

#include "editor/widgets/ModuloNValidator.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace Tallix::qrt7700 {

QWidget* ChannelGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    // Only the presence of the codes list decides this. The names list is read in setEditorData,
    // where entries beyond the shorter of the two lists are dropped.
    if (index.data(ChoiceCodesRole).isValid()) {
        auto* combo = new QComboBox(parent);
        // activated fires on each user choice, even of the current entry, so the value is
        // committed and the editor closed without leaving the cell. The const_cast is needed
        // because createEditor is const and the signals are not.
        connect(combo, &QComboBox::activated, this, [this, combo]() {
            auto* self = const_cast<ChannelGridDelegate*>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        // m_dropDown is mutable so that this const method can tell it which combo opened for which
        // index.
        m_dropDown.Opened(combo, index);
        return combo;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        const QVariant maxLength = index.data(MaxLengthRole);
        if (maxLength.isValid())
            line->setMaxLength(maxLength.toInt());
        const QVariant moduloN = index.data(ModuloNRole);
        if (moduloN.isValid())
            line->setValidator(new ModuloNValidator(moduloN.toBool(), line));
    }
    return editor;
}

void ChannelGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QStringList names = index.data(ChoiceNamesRole).toStringList();
    const QVariantList codes = index.data(ChoiceCodesRole).toList();
    const QVariant current = index.data(Qt::EditRole);
    combo->clear();
    // Stays -1 when the cell has no valid value or no code matches it, and setCurrentIndex(-1)
    // leaves the combo blank.
    int selected = -1;
    for (int i = 0; i < names.size() && i < codes.size(); ++i) {
        combo->addItem(names[i], codes[i]);
        if (current.isValid() && codes[i] == current)
            selected = i;
    }
    // A cell without a value selects nothing.
    combo->setCurrentIndex(selected);
}

void ChannelGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // A blank combo writes nothing, so the model keeps its value.
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentData(), Qt::EditRole);
}

bool ChannelGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    // Every event on a cell is passed to DropDownOnClick first; this does not change what the base
    // class returns.
    m_dropDown.Seen(event, index);
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ChannelGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* line = qobject_cast<QLineEdit*>(object);
    // Only a line edit with a validator whose current text is not acceptable is held here. Any
    // other editor falls through to the base filter, which commits on Return, Tab and loss of
    // focus.
    if (line && line->validator() && !line->hasAcceptableInput()) {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                // Swallowing these keys keeps the base filter from committing and closing the
                // editor, so the cell stays in edit. Escape still reaches the base filter and
                // cancels.
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut && line->isVisible()) {
            // Focus is taken back on the next pass of the event loop, after the focus change has
            // completed. Returning true keeps the base filter from committing on the focus loss.
            // An editor that is no longer visible is let go.
            QTimer::singleShot(0, line, [line] { line->setFocus(); });
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace Tallix::qrt7700
