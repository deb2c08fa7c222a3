/*
 * Declares the digital port page, which shares ownership of its settings record and hands out its
 * grid and model.
 */
#pragma once

#include "logger/USB2440QRTConfig.h"

#include <QWidget>

#include <memory>

namespace Tallix::qrt7700 {

class ChannelGrid;
class DIGridModel;

// The digital port grid.
class DIPage : public QWidget {
    Q_OBJECT
public:
    explicit DIPage(std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> config, QWidget* parent = nullptr);

    ChannelGrid* Grid() const { return m_grid; }
    DIGridModel* Model() const { return m_model; }

private:
    // Shared with the caller so the record lasts at least as long as the page.
    std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> m_config;
    DIGridModel* m_model;
    ChannelGrid* m_grid;
};

} // namespace Tallix::qrt7700
