#pragma once

#include "ui/LocationItemAdapter.h"

#include <QWidget>

class QTabWidget;

namespace vtx::qrt7700 {
class USB2440QRTConfig;
class USB2440QRTDataLog;
}

namespace Tallix::qrt7700 {

class LogPage;
class SettingsPage;

// Details of a data file of the logger family: where its conversion goes and
// the recorded settings the conversion will use. Both pages work on the data
// file item and its settings object, which the view's item adapter keeps alive.
class USB2440QRTDataLogView : public QWidget {
    Q_OBJECT
public:
    // The view of a data file, or null when the item is no data file of the
    // family or its header gives no settings to show.
    static USB2440QRTDataLogView* Create(const vtx::LocationItemAdapterPtr& adapter, QWidget* parent = nullptr);
    ~USB2440QRTDataLogView() override;

private:
    USB2440QRTDataLogView(vtx::LocationItemAdapterPtr adapter, vtx::qrt7700::USB2440QRTDataLog& log,
                          vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent);

    vtx::LocationItemAdapterPtr m_adapter;
    QTabWidget* m_dataTabControl = nullptr;
    LogPage* m_logPage = nullptr;
    SettingsPage* m_settingsPage = nullptr;
};

} // namespace Tallix::qrt7700
