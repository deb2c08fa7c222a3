#pragma once

#include "editor/DAQAdapter.h"

#include <QWidget>

class QRadioButton;

namespace Tallix::qrt7700 {

class PatternBitsBox;

// The pattern trigger: match or mismatch, and the three-state bit of each
// input, read when the panel is created.
class DigPatternTrigPanel : public QWidget {
    Q_OBJECT
public:
    // The adapter must outlive the panel.
    explicit DigPatternTrigPanel(vtx::qrt7700::DAQAdapter& adapter, QWidget* parent = nullptr);

    PatternBitsBox* Bits() const { return m_bits; }

private:
    void StoreBit(int bit, Qt::CheckState state);

    vtx::qrt7700::DAQAdapter& m_adapter;
    QRadioButton* m_equal = nullptr;
    QRadioButton* m_differ = nullptr;
    PatternBitsBox* m_bits = nullptr;
};

} // namespace Tallix::qrt7700
