/*
 * Paints a fixed-size, frameless splash window centred on its screen, showing the company's splash
 * picture or a bundled one. ShowNow makes it visible and drawn before the caller blocks the event
 * loop, by pumping non-input events until the window is exposed or half a second has passed.
 */
#include "shell/dialogs/SplashForm.h"

#include "ui/CompanyInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace Tallix {

namespace {

const QSize ClientSize(498, 298);
// How long ShowNow waits for the window system to map the window.
const int ExposeTimeoutMs = 500;

} // namespace

SplashForm::SplashForm(QWidget* parent)
    : SplashForm(CompanyInfo::Values(), parent)
{
}

SplashForm::SplashForm(const CompanyInfoValues& companyInfo, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_background(companyInfo.SplashPixmap())
{
    setObjectName(QStringLiteral("SplashForm"));
    if (m_background.isNull())
        m_background = QPixmap(QStringLiteral(":/images/splash.svg"));
    setFixedSize(ClientSize);
    // Without a known screen the window is not moved.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashForm::ShowNow()
{
    show();
    raise();
    QWindow* window = windowHandle();
    const QDeadlineTimer deadline(ExposeTimeoutMs);
    // Excluding user input keeps clicks and keys from reaching the application while waiting; each
    // pass waits at most 10 ms for events.
    while (window && !window->isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    // repaint draws at once instead of queueing a paint event that the busy caller would not
    // process.
    repaint();
}

void SplashForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // Centred and unscaled, as the picture was made.
    const QRect picture(QPoint(0, 0), m_background.deviceIndependentSize().toSize());
    // Example: a 400x200 picture in the 498x298 window has centre (199, 99) against (248, 148), so
    // it is drawn from (49, 49).
    painter.drawPixmap(picture.translated(rect().center() - picture.center()).topLeft(), m_background);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace Tallix
