#pragma once

#include "logger/USB2440QRTConfig.h"

#include <QWidget>

#include <memory>

class QGroupBox;

namespace Tallix::qrt7700 {

class AIPage;
class CIPage;
class DIPage;

// The "Channels" tab of the settings editor: the analog, counter and digital
// pages in three boxes, one above the other, scrolling when they do not fit.
class ChanPage : public QWidget {
    Q_OBJECT
public:
    explicit ChanPage(std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> config, QWidget* parent = nullptr);

    // Null when the record's analog channels were refused; the analog box
    // then shows why.
    AIPage* AnalogPage() const { return m_aiPage; }
    CIPage* CounterPage() const { return m_ciPage; }
    DIPage* DigitalPage() const { return m_diPage; }

private:
    std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> m_config;
    AIPage* m_aiPage = nullptr;
    CIPage* m_ciPage = nullptr;
    DIPage* m_diPage = nullptr;
};

} // namespace Tallix::qrt7700
