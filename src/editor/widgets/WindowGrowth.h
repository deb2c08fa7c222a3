#pragma once

#include <QPointer>
#include <QSize>

class QWidget;

namespace Tallix::qrt7700 {

// Lends a window the extra height a page needs to show a panel whole, and
// gives it back when the page goes, so that the window is its own size again
// for the next view. A window the user has resized meanwhile keeps its size.
class WindowGrowth {
public:
    ~WindowGrowth();

    // The window of the widget grows (or shrinks back) so that it is `extra`
    // pixels higher than before the first growth, as far as its screen allows.
    void Grow(QWidget* inside, int extra);
    int Grown() const { return m_grown; }
    void Restore() { Apply(m_window, 0); }

private:
    void Apply(QWidget* window, int extra);

    QPointer<QWidget> m_window;
    int m_grown = 0;
    QSize m_size;  // the window's size after the last growth
};

} // namespace Tallix::qrt7700
