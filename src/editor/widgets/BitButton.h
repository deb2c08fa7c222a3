#pragma once

#include <QPushButton>

namespace Tallix::qrt7700 {

// A three-state push button. A click advances "0" (unchecked) to "1"
// (checked), "1" to "X" (partially checked) and "X" to "0". A pattern bit
// shows its state as its text; a button given a text of its own keeps it.
class BitButton : public QPushButton {
    Q_OBJECT
public:
    explicit BitButton(QWidget* parent = nullptr, const QString& fixedText = QString());

    Qt::CheckState CheckState() const { return m_state; }
    // Announces the new state when it differs from the old one.
    void SetCheckState(Qt::CheckState state);

signals:
    void CheckStateChanged(Qt::CheckState state);

protected:
    void nextCheckState() override;

private:
    void ShowState();

    Qt::CheckState m_state;
    bool m_fixedText;
};

} // namespace Tallix::qrt7700
