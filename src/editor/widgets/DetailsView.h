#pragma once

#include "logger/USB2440QRTConfig.h"
#include "ui/LocationItemAdapter.h"

#include <QWidget>

class QTabWidget;

namespace Tallix::qrt7700 {

// The settings editor: a tab per page over the record of one settings file.
// Every edit goes straight into the record; saving is left to the window.
class DetailsView : public QWidget {
    Q_OBJECT
public:
    explicit DetailsView(vtx::LocationItemAdapterPtr item, QWidget* parent = nullptr);
    ~DetailsView() override;

private:
    // A page is left only with its open cell committed: a refused entry brings it back.
    void TabChanged(int index);

    vtx::LocationItemAdapterPtr m_item;
    // Held so the pages' record outlives them, whatever becomes of the item.
    vtx::qrt7700::USB2440QRTConfigPtr m_config;
    QTabWidget* m_tabs = nullptr;
    int m_shownTab = 0;
};

} // namespace Tallix::qrt7700
