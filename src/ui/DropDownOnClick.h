#pragma once

#include <QPersistentModelIndex>
#include <QPointer>

class QComboBox;
class QEvent;

namespace Tallix::qrt7700 {

// Opens the list of a drop-down cell that the user clicked, so that one click
// shows the choices. A drop-down opened from the keyboard stays closed, as an
// open list would take the keys that move between cells.
class DropDownOnClick {
public:
    // Every event the delegate sees for a cell.
    void Seen(const QEvent* event, const QModelIndex& index);
    // A drop-down editor made for a cell.
    void Opened(QComboBox* box, const QModelIndex& index);

private:
    QPersistentModelIndex m_clicked;
    // Made while the button was down: its list opens when the button goes up,
    // so that the release does not choose the entry under the pointer.
    QPointer<QComboBox> m_pressed;
    QPersistentModelIndex m_pressedIndex;
};

} // namespace Tallix::qrt7700
