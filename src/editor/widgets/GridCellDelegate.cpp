#include "editor/widgets/GridCellDelegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace Tallix::qrt7700 {

GridCellDelegate::GridCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void GridCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Every edit ends here, whether this delegate or the view closed it.
    m_editing = QPersistentModelIndex();
    QStyledItemDelegate::destroyEditor(editor, index);
    if (editEnded && index.isValid())
        editEnded(index);
}

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    m_editing = index;
    const Choices list = choices ? choices(index) : Choices();
    if (!list.empty()) {
        auto* box = new QComboBox(parent);
        for (const auto& [label, code] : list)
            box->addItem(label, code);
        // A choice takes effect at once, not only when the cell is left.
        connect(box, &QComboBox::activated, this, [this, box](int) {
            auto* self = const_cast<GridCellDelegate*>(this);
            emit self->commitData(box);
        });
        m_dropDown.Opened(box, index);
        return box;
    }
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    if (maxLength > 0)
        line->setMaxLength(maxLength);
    return line;
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Not while the user is choosing in the open list.
        if (currentChoice && !box->view()->isVisible())
            box->setCurrentIndex(box->findData(currentChoice(index)));
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Set once: the model changing under an open editor keeps what is typed.
        if (!line->isModified())
            line->setText(index.data(Qt::DisplayRole).toString());
    }
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    if (!commit)
        return;
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (box->currentIndex() >= 0)
            commit(index, box->currentData());
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Checked again here: the view also commits when the user moves to
        // another cell, and a refused entry must not get through that way.
        if (!validate) {
            commit(index, line->text());
            return;
        }
        const Verdict verdict = validate(index, line->text());
        if (verdict.error.isEmpty())
            commit(index, verdict.value.isValid() ? verdict.value : QVariant(line->text()));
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
    if (!line || !validate || !m_editing.isValid())
        return true;
    return validate(m_editing, line->text()).error.isEmpty();
}

bool GridCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    auto* line = qobject_cast<QLineEdit*>(object);
    if (line && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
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
    } else if (line && event->type() == QEvent::FocusOut && line->isVisible()) {
        if (!Accepts(editor)) {
            // Refused: the cell stays in edit.
            QTimer::singleShot(0, line, [line] { line->setFocus(); });
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace Tallix::qrt7700
