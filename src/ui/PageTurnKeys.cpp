#include "ui/PageTurnKeys.h"

#include <QKeyEvent>
#include <QTabWidget>

namespace Tallix::qrt7700 {

PageTurnKeys::PageTurnKeys(QTabWidget& tabs)
    : QObject(&tabs)
    , m_tabs(tabs)
{
}

void PageTurnKeys::Install(QTabWidget& tabs)
{
    tabs.installEventFilter(new PageTurnKeys(tabs));
}

bool PageTurnKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_tabs || event->type() != QEvent::KeyPress)
        return false;
    // Also the keys the controls of a page passed on.
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::ControlModifier || (key->key() != Qt::Key_PageDown && key->key() != Qt::Key_PageUp))
        return false;
    const int count = m_tabs.count();
    const int step = key->key() == Qt::Key_PageDown ? 1 : -1;
    // Round past the last page to the first, past disabled pages, as Ctrl+Tab goes.
    for (int turned = 1; turned < count; ++turned) {
        const int page = ((m_tabs.currentIndex() + step * turned) % count + count) % count;
        if (m_tabs.isTabEnabled(page)) {
            m_tabs.setCurrentIndex(page);
            break;
        }
    }
    return true;
}

} // namespace Tallix::qrt7700
