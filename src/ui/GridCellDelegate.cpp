#include "ui/GridCellDelegate.h"

#include "ui/GridKeys.h"
#include "ui/ModuloNValidator.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace Tallix::qrt7700 {

GridCellDelegate::GridCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

GridChoices GridCellDelegate::ChoicesOf(const QModelIndex& index) const
{
    if (choices)
        return choices(index);
    return {index.data(ChoiceNamesRole).toStringList(), index.data(ChoiceCodesRole).toList()};
}

bool GridCellDelegate::IsDropDown(const QModelIndex& index) const
{
    // A cell offering a list is a drop-down even while its row has no entry to offer.
    return choices ? !choices(index).codes.isEmpty() : index.data(ChoiceCodesRole).isValid();
}

void GridCellDelegate::Commit(QAbstractItemModel* model, const QModelIndex& index, const QVariant& value) const
{
    if (commit)
        commit(index, value);
    else
        model->setData(index, value, Qt::EditRole);
}

void GridCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Every edit ends here, whether this delegate or the view closed it.
    m_editing = QPersistentModelIndex();
    m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
    if (editEnded && index.isValid())
        editEnded(index);
}

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    m_editing = index;
    if (IsDropDown(index)) {
        auto* box = new QComboBox(parent);
        // A choice takes effect at once, not only when the cell is left.
        connect(box, &QComboBox::activated, this, [this, box](int) {
            auto* self = const_cast<GridCellDelegate*>(this);
            emit self->commitData(box);
            if (choiceEndsEdit)
                emit self->closeEditor(box);
        });
        m_dropDown.Opened(box, index);
        m_editor = box;
        return box;
    }
    auto* line = new QLineEdit(parent);
    m_editor = line;
    // A click elsewhere in the grid must not leave a refused entry behind.
    parent->installEventFilter(const_cast<GridCellDelegate*>(this));
    line->setFrame(false);
    const QVariant cellLength = index.data(MaxLengthRole);
    if (cellLength.isValid())
        line->setMaxLength(cellLength.toInt());
    else if (maxLength > 0)
        line->setMaxLength(maxLength);
    const QVariant moduloN = index.data(ModuloNRole);
    if (moduloN.isValid())
        line->setValidator(new ModuloNValidator(moduloN.toBool(), line));
    return line;
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Not while the user is choosing in the open list.
        if (box->view()->isVisible())
            return;
        // Filled anew: the row's list may have changed with its other cells.
        const GridChoices list = ChoicesOf(index);
        const QVariant current = currentChoice ? currentChoice(index) : index.data(Qt::EditRole);
        box->clear();
        int selected = -1;
        for (int i = 0; i < list.names.size() && i < list.codes.size(); ++i) {
            box->addItem(list.names[i], list.codes[i]);
            if (current.isValid() && list.codes[i] == current)
                selected = i;
        }
        // A cell without a value selects nothing.
        box->setCurrentIndex(selected);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Set once: the model changing under an open editor keeps what is typed.
        if (!line->isModified()) {
            const QVariant editText = index.data(EditTextRole);
            line->setText(editText.isValid() ? editText.toString() : index.data(Qt::DisplayRole).toString());
        }
    }
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (box->currentIndex() >= 0)
            Commit(model, index, box->currentData());
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Checked again here: the view also commits when the user moves to
        // another cell, and a refused entry must not get through that way.
        const Verdict verdict = validate ? validate(index, line->text()) : Verdict();
        if (!verdict.error.isEmpty() || (line->validator() && !line->hasAcceptableInput()))
            return;
        Commit(model, index, verdict.value.isValid() ? verdict.value : QVariant(line->text()));
    }
}

bool GridCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    m_dropDown.Seen(event, index);
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool GridCellDelegate::Accepts(QWidget* editor)
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return true;
    // The check first, so that it can say why an entry is refused.
    if (validate && m_editing.isValid() && !validate(m_editing, line->text()).error.isEmpty())
        return false;
    return !line->validator() || line->hasAcceptableInput();
}

bool GridCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (const auto* view = qobject_cast<QAbstractItemView*>(object->parent()); view && object == view->viewport()) {
        // The grid's own click would close the editor, losing what was typed:
        // a refused entry keeps its cell, as when the focus leaves it.
        if (m_editor && m_editor->parentWidget() == object
            && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            && !Accepts(m_editor)) {
            m_editor->setFocus();
            return true;
        }
        return false;
    }
    auto* editor = qobject_cast<QWidget*>(object);
    auto* line = qobject_cast<QLineEdit*>(object);
    if (editor && event->type() == QEvent::KeyPress && LeavesGrid(editor, static_cast<QKeyEvent*>(event)))
        return true;
    if (line && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        // Keys the text box leaves to the grid, which would move to another cell.
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (!Accepts(editor))
                return true;
            break;
        case Qt::Key_Escape:
            break;
        default:
            if (acceptKey && m_editing.isValid() && !key->text().isEmpty() && key->text().at(0).isPrint()
                && !acceptKey(m_editing, key->text().at(0), line->text()))
                return true;
            break;
        }
    } else if (line && event->type() == QEvent::FocusOut && !Accepts(editor)) {
        // Refused: the cell stays in edit, also on a page that was put away,
        // so that whoever put it away can still find the entry and refuse the step.
        if (line->isVisible())
            QTimer::singleShot(0, line, [line] { line->setFocus(); });
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool GridCellDelegate::LeavesGrid(QWidget* editor, QKeyEvent* key)
{
    auto* grid = qobject_cast<QTableView*>(editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr);
    const bool turnsPage = GridKeys::TurnsPage(*key);
    const int direction = GridKeys::TabDirection(*key);
    if (!grid || (!turnsPage && (direction == 0 || !GridKeys::Leaves(*grid, direction > 0))))
        return false;
    // A refused entry keeps its cell, as Tab to another cell does.
    if (!Accepts(editor))
        return true;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (turnsPage) {
        // On to the controls around the grid, from the grid, which has the focus back.
        key->ignore();
        return true;
    }
    GridKeys::Leave(*grid, direction > 0);
    return true;
}

bool GridCellDelegate::CommitEdit()
{
    QWidget* editor = m_editor;
    if (!Accepts(editor)) {
        // Once whatever hid the cell has shown it again.
        QTimer::singleShot(0, editor, [editor] { editor->setFocus(); });
        return false;
    }
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool GridCellDelegate::CommitEdits(const QWidget& root)
{
    for (GridCellDelegate* delegate : root.findChildren<GridCellDelegate*>()) {
        // A tab page just left still counts; a trigger panel of another
        // trigger type, put away, does not.
        if (delegate->m_editor && delegate->m_editor->isVisibleTo(&root) && !delegate->CommitEdit())
            return false;
    }
    return true;
}

} // namespace Tallix::qrt7700
