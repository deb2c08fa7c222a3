#pragma once

#include "editor/EventAdapter.h"

#include <QWidget>

class QCheckBox;
class QRadioButton;

namespace Tallix::qrt7700 {

class PatternBitsBox;

// Which events the logger records beside its data: presses of the event
// button, the scan trigger, and changes of the digital port, either every
// change or a match of a pattern. State change and pattern match exclude
// each other.
class EventPage : public QWidget {
    Q_OBJECT
public:
    // The record must outlive the page.
    explicit EventPage(vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent = nullptr);
    ~EventPage() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    void AttachHandlers();
    void DigitalEventToggled(bool on);
    void StateChangeToggled();
    void PatternMatchToggled();
    void StoreBit(int bit, Qt::CheckState state);

    vtx::qrt7700::EventAdapter m_adapter;
    QCheckBox* m_buttonPress = nullptr;
    QCheckBox* m_scanTrigger = nullptr;
    QCheckBox* m_digitalEvent = nullptr;
    QRadioButton* m_stateChange = nullptr;
    QRadioButton* m_patternMatch = nullptr;
    PatternBitsBox* m_bits = nullptr;
    bool m_live = false;
};

} // namespace Tallix::qrt7700
