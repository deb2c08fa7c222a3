#pragma once

#include "editor/AIAdapter.h"

#include <QWidget>

#include <memory>

namespace Tallix::qrt7700 {

class AIGridModel;
class ChannelGrid;

// The analog input grid: one row per channel. Clicks on the "Log", "Mode",
// "Range" and "Units" headers set that column of every channel at once.
class AIPage : public QWidget {
    Q_OBJECT
public:
    // The page of a record; nothing when the record does not hold 16 analog
    // channels (the caller reports vtx::qrt7700::AIAdapter::InvalidCount).
    static AIPage* Create(std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> config, QWidget* parent = nullptr);

    ChannelGrid* Grid() const { return m_grid; }
    AIGridModel* Model() const { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AIPage(std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> config,
           std::vector<vtx::qrt7700::AIAdapterPtr> rows, QWidget* parent);

    void HeaderClicked(int column);
    void WarnTriggerInput();

    std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> m_config;
    AIGridModel* m_model;
    ChannelGrid* m_grid;
    // Values the next header click starts from.
    bool m_allLogged = true;
    vtx::eAIMode m_mode;
    vtx::eVRange m_range;
    vtx::eAIUnits m_units;
};

} // namespace Tallix::qrt7700
