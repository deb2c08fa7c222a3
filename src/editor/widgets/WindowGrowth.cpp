#include "editor/widgets/WindowGrowth.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Tallix::qrt7700 {

WindowGrowth::~WindowGrowth()
{
    Restore();
}

void WindowGrowth::Grow(QWidget* inside, int extra)
{
    // A page that is its own window has no window to borrow from.
    QWidget* window = inside ? inside->window() : nullptr;
    if (window != inside)
        Apply(window, extra);
}

void WindowGrowth::Apply(QWidget* window, int extra)
{
    if (!window || (m_window && window != m_window))
        return;
    if (m_grown > 0 && window->size() != m_size) {
        // Resized by the user: that size stands, and nothing is owed back.
        m_grown = 0;
    }
    if (extra > 0 && window->screen()) {
        const int frame = window->frameGeometry().height() - window->height();
        const int room = window->screen()->availableGeometry().height() - frame - (window->height() - m_grown);
        extra = std::min(extra, std::max(room, 0));
    }
    extra = std::max(extra, 0);
    if (extra == m_grown)
        return;
    m_window = window;
    window->resize(window->width(), window->height() - m_grown + extra);
    m_grown = extra;
    m_size = window->size();
}

} // namespace Tallix::qrt7700
