/*
 * Decides whether a newly made drop-down editor opens its list at once. Seen records the cell a
 * mouse press or release landed on and forgets it on a key press, and Opened compares the new
 * editor's cell with that record. An editor made while a button is still down waits for the
 * release over the same cell instead.
 */
#include "ui/DropDownOnClick.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

namespace Tallix::qrt7700 {

namespace {

void ShowList(QComboBox* box)
{
    // Once the view has placed the editor over its cell.
    QTimer::singleShot(0, box, [box] {
        // Skips a box that was hidden or closed before this deferred call ran.
        if (box->isVisible())
            box->showPopup();
    });
}

} // namespace

void DropDownOnClick::Seen(const QEvent* event, const QModelIndex& index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_clicked = index;
        break;
    case QEvent::MouseButtonRelease:
        m_clicked = index;
        if (m_pressed && index.isValid() && index == QModelIndex(m_pressedIndex))
            ShowList(m_pressed);
        m_pressed.clear();
        break;
    case QEvent::KeyPress:
        m_clicked = QPersistentModelIndex();
        m_pressed.clear();
        break;
    default:
        break;
    }
}

void DropDownOnClick::Opened(QComboBox* box, const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        m_pressed = box;
        m_pressedIndex = index;
        return;
    }
    if (index == QModelIndex(m_clicked)) {
        m_clicked = QPersistentModelIndex();
        ShowList(box);
    }
}

} // namespace Tallix::qrt7700
