#include "ui/FittedMessageBox.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>

namespace Tallix {

FittedMessageBox::FittedMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                                   QWidget* parent)
    : FittedMessageBox(icon, title, QList<Paragraph>{{QString(), text.split(QLatin1Char('\n'))}}, buttons, parent)
{
}

FittedMessageBox::FittedMessageBox(Icon icon, const QString& title, const QList<Paragraph>& paragraphs,
                                   StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, QString(), buttons, parent)
    , m_paragraphs(paragraphs)
{
    setText(Composed(-1));
}

void FittedMessageBox::showEvent(QShowEvent* event)
{
    // The box takes its size as it is shown; the text is cut to that.
    QMessageBox::showEvent(event);
    Fit();
}

void FittedMessageBox::resizeEvent(QResizeEvent* event)
{
    QMessageBox::resizeEvent(event);
    // Details opened grow the box downwards.
    if (isVisible())
        KeepOnScreen();
}

QString FittedMessageBox::Composed(qsizetype listed) const
{
    QStringList paragraphs;
    for (const Paragraph& paragraph : m_paragraphs) {
        QStringList lines;
        if (!paragraph.head.isEmpty())
            lines.append(paragraph.head);
        if (listed < 0 || paragraph.entries.size() <= listed) {
            lines.append(paragraph.entries);
        } else {
            lines.append(paragraph.entries.mid(0, listed));
            lines.append(QStringLiteral("... and %1 more.").arg(paragraph.entries.size() - listed));
        }
        paragraphs.append(lines.join(QLatin1Char('\n')));
    }
    return paragraphs.join(QStringLiteral("\n\n"));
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
    const auto fits = [&] {
        const int frame =
            std::max(frameGeometry().height() - height(), style()->pixelMetric(QStyle::PM_TitleBarHeight));
        return height() + frame <= limit;
    };
    if (limit <= 0 || fits())
        return;
    qsizetype longest = 0;
    for (const Paragraph& paragraph : m_paragraphs)
        longest = std::max(longest, paragraph.entries.size());
    if (longest == 0)
        return;
    if (detailedText().isEmpty())
        setDetailedText(Composed(-1));
    // Measured with the details open: opening them must not push the
    // buttons off the screen.
    ShowDetails(true);
    // No more entries than the height holds at one line each; then the most
    // that fit, wrapped as they are.
    qsizetype low = 0;
    qsizetype high = std::min<qsizetype>(longest - 1, limit / std::max(1, fontMetrics().lineSpacing()));
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        setText(Composed(middle));
        if (fits())
            low = middle;
        else
            high = middle - 1;
    }
    setText(Composed(low));
    ShowDetails(false);
    // Placed while it was taller.
    KeepOnScreen();
}

void FittedMessageBox::ShowDetails(bool shown)
{
    const QTextEdit* details = findChild<QTextEdit*>();
    if (!details || details->isVisibleTo(this) == shown)
        return;
    for (QAbstractButton* button : buttons()) {
        if (buttonRole(button) == ActionRole && standardButton(button) == NoButton) {
            button->click();
            return;
        }
    }
}

void FittedMessageBox::KeepOnScreen()
{
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect available = shown->availableGeometry();
    const QRect frame = frameGeometry();
    const int top = std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() + 1 - frame.height()));
    if (top != frame.top())
        move(pos().x(), pos().y() + top - frame.top());
}

} // namespace Tallix
