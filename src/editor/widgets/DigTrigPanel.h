#pragma once

#include "editor/DAQAdapter.h"

#include <QWidget>

class QCheckBox;
class QRadioButton;

namespace Tallix::qrt7700 {

// Edge and sensitivity of the digital trigger. The analog trigger panel edits
// the same two settings, so the panel shows them afresh each time it is shown.
class DigTrigPanel : public QWidget {
    Q_OBJECT
public:
    // The adapter must outlive the panel.
    explicit DigTrigPanel(vtx::qrt7700::DAQAdapter& adapter, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowSettings();

    vtx::qrt7700::DAQAdapter& m_adapter;
    QRadioButton* m_rising = nullptr;
    QRadioButton* m_falling = nullptr;
    QCheckBox* m_edgeSensitive = nullptr;
    bool m_showing = false;
};

} // namespace Tallix::qrt7700
