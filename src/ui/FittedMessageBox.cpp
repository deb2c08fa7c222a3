#include "ui/FittedMessageBox.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QStyle>

#include <algorithm>

namespace Tallix {

FittedMessageBox::FittedMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                                   QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent)
{
}

void FittedMessageBox::showEvent(QShowEvent* event)
{
    // The box takes its size as it is shown; the text is cut to that.
    QMessageBox::showEvent(event);
    Fit();
}

int FittedMessageBox::FrameLimit() const
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry().height() : 0;
}

void FittedMessageBox::Fit()
{
    const int limit = FrameLimit();
    // A frame not yet known is taken as a title bar's height.
    const int frame = std::max(frameGeometry().height() - height(), style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const auto fits = [&] { return height() + frame <= limit; };
    if (limit <= 0 || fits())
        return;
    const QString whole = text();
    const QStringList lines = whole.split(QLatin1Char('\n'));
    if (detailedText().isEmpty())
        setDetailedText(whole);
    const auto show = [&](qsizetype kept) {
        QStringList shown = lines.mid(0, kept);
        shown.append(QStringLiteral("... and %1 more.").arg(lines.size() - kept));
        setText(shown.join(QLatin1Char('\n')));
    };
    // No more lines than the height holds at one line each; then the most
    // that fit, wrapped as they are.
    qsizetype low = 0;
    qsizetype high = std::min<qsizetype>(lines.size() - 1, limit / std::max(1, fontMetrics().lineSpacing()));
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        show(middle);
        if (fits())
            low = middle;
        else
            high = middle - 1;
    }
    show(low);
    // Placed while it was taller: its frame goes back onto the screen.
    if (const QScreen* shown = screen()) {
        const QRect available = shown->availableGeometry();
        const int top = std::clamp(frameGeometry().top(), available.top(),
                                   std::max(available.top(), available.bottom() + 1 - frameGeometry().height()));
        move(pos().x(), pos().y() + top - frameGeometry().top());
    }
}

} // namespace Tallix
