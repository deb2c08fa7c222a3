#pragma once

#include "editor/DAQAdapter.h"

#include <QWidget>

class QRadioButton;

namespace Tallix::qrt7700 {

class PatternBitsBox;

// The pattern trigger: match or mismatch, and the three-state bit of each
// input. Match and mismatch share their setting with the other triggers'
// edge, so the panel shows the settings afresh each time it is shown.
class DigPatternTrigPanel : public QWidget {
    Q_OBJECT
public:
    // The adapter must outlive the panel.
    explicit DigPatternTrigPanel(vtx::qrt7700::DAQAdapter& adapter, QWidget* parent = nullptr);

    PatternBitsBox* Bits() const { return m_bits; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowSettings();
    void StoreBit(int bit, Qt::CheckState state);

    vtx::qrt7700::DAQAdapter& m_adapter;
    QRadioButton* m_equal = nullptr;
    QRadioButton* m_differ = nullptr;
    PatternBitsBox* m_bits = nullptr;
    bool m_showing = false;
};

} // namespace Tallix::qrt7700
