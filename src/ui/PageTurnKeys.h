#pragma once

#include <QObject>

class QTabWidget;

namespace Tallix::qrt7700 {

// Ctrl+PgDn and Ctrl+PgUp turn a tab control's page, as Ctrl+Tab and
// Ctrl+Shift+Tab do, from wherever the focus is on its pages.
class PageTurnKeys : public QObject {
    Q_OBJECT
public:
    static void Install(QTabWidget& tabs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PageTurnKeys(QTabWidget& tabs);

    QTabWidget& m_tabs;
};

} // namespace Tallix::qrt7700
