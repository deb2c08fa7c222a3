#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>

namespace vtx {

// Shows the wait cursor over a widget for the life of the object, then gives
// the widget back the cursor it had. Nested wait cursors over one widget
// unwind in order.
class WaitCursor {
public:
    explicit WaitCursor(QWidget* parent);
    ~WaitCursor();

    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    // The widget may go away while the cursor is shown.
    QPointer<QWidget> m_parent;
    QCursor m_orig;
    // A widget without a cursor of its own takes its parent's; it gets that back.
    bool m_hadOwnCursor = false;
};

} // namespace vtx
