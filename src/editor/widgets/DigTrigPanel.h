#pragma once

#include "editor/DAQAdapter.h"

#include <QWidget>

class QCheckBox;
class QRadioButton;

namespace Tallix::qrt7700 {

// Edge and sensitivity of the digital trigger, read when the panel is created.
class DigTrigPanel : public QWidget {
    Q_OBJECT
public:
    // The adapter must outlive the panel.
    explicit DigTrigPanel(vtx::qrt7700::DAQAdapter& adapter, QWidget* parent = nullptr);

private:
    vtx::qrt7700::DAQAdapter& m_adapter;
    QRadioButton* m_rising = nullptr;
    QRadioButton* m_falling = nullptr;
    QCheckBox* m_edgeSensitive = nullptr;
};

} // namespace Tallix::qrt7700
