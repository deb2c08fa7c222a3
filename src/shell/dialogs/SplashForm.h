#pragma once

#include "ui/CompanyInfoValues.h"

#include <QPixmap>
#include <QWidget>

namespace Tallix {

// The window shown while the main window builds itself: a picture in a thin
// frame, without title bar, centred on the screen and kept out of the task bar.
class SplashForm : public QWidget {
    Q_OBJECT
public:
    // With the company information of this run.
    explicit SplashForm(QWidget* parent = nullptr);
    explicit SplashForm(const CompanyInfoValues& companyInfo, QWidget* parent = nullptr);

    // Shows the window and paints it at once, for callers that keep the event
    // loop busy until they hide it again.
    void ShowNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
};

} // namespace Tallix
