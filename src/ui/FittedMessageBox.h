#pragma once

#include <QMessageBox>
#include <QString>

namespace Tallix {

// A message box that is never taller than its screen's available height, so
// its buttons stay on the screen: when its text does not fit, the box shows
// the lines from the top that do, then how many more there are
// ("... and N more."), and its details hold the whole text.
class FittedMessageBox : public QMessageBox {
public:
    FittedMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                     QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Cuts the text to what fits, once the box has taken its size.
    void Fit();
    // The height the box's frame may take on its screen.
    int FrameLimit() const;
};

} // namespace Tallix
