#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace Tallix {

// A message box that is never taller than its screen's available height, so
// its buttons stay on the screen, with its details open as well: when its
// text does not fit, the box cuts the lists in it to the entries from the
// top that fit, each followed by how many more it holds ("... and N more."),
// and its details hold the whole text. Opening the details keeps the box on
// the screen.
class FittedMessageBox : public QMessageBox {
public:
    // A paragraph of the text: its opening lines (none when empty), then
    // the entries it lists, one a line.
    struct Paragraph {
        QString head;
        QStringList entries;
    };

    // A text of which every line is an entry of one list.
    FittedMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                     QWidget* parent = nullptr);
    // A text of paragraphs, a blank line between them.
    FittedMessageBox(Icon icon, const QString& title, const QList<Paragraph>& paragraphs, StandardButtons buttons,
                     QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text with each list cut to at most listed entries; all of them
    // when listed is negative.
    QString Composed(qsizetype listed) const;
    // Cuts the text to what fits, once the box has taken its size.
    void Fit();
    // Shows or hides the details, as their button does.
    void ShowDetails(bool shown);
    // Moves the box's frame back onto its screen where it reaches past it.
    void KeepOnScreen();
    // The height the box's frame may take on its screen.
    int FrameLimit() const;

    QList<Paragraph> m_paragraphs;
};

} // namespace Tallix
