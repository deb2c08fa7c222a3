#include "ui/PageTurnKeys.h"

#include <QComboBox>
#include <QCoreApplication>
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
    auto* keys = new PageTurnKeys(tabs);
    tabs.installEventFilter(keys);
    // A drop-down list takes every key it is given, the page keys among them,
    // for its search by typing, so its keys are looked at before it has them.
    // The pages' lists come and go with their panels: the filter watches the
    // application and picks out the lists on these pages.
    QCoreApplication::instance()->installEventFilter(keys);
}

bool PageTurnKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool turnKey =
        modifiers == Qt::ControlModifier && (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp);
    const bool tabKey = (modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier &&
                        (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab);
    if (watched != &m_tabs) {
        auto* list = qobject_cast<QComboBox*>(watched);
        if (!(turnKey || tabKey) || !list || !m_tabs.isAncestorOf(list))
            return false;
        // The tab control turns the page as if the list had passed the key on.
        QKeyEvent passed(key->type(), key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(&m_tabs, &passed);
        return true;
    }
    // Also the keys the controls of a page passed on; Ctrl+Tab is the tab
    // control's own.
    if (!turnKey)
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
