/*
 * Builds the two-tab detail view of a data file only when the item really is a supported data log
 * with settings. Create checks the adapter, casts its item to the data log type, checks the device
 * type and casts the log's settings, returning null at the first failure. The private constructor
 * then places a LogPage and a SettingsPage on a tab widget, both bound to the same log and
 * settings. Holding the item adapter keeps those objects alive for the pages' references.
 */
#include "shell/views/USB2440QRTDataLogView.h"

#include "datalog/USB2440QRTDataLog.h"
#include "logger/USB2440QRTConfig.h"
#include "shell/views/LogPage.h"
#include "shell/views/SettingsPage.h"
#include "ui/PageTurnKeys.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace Tallix::qrt7700 {

USB2440QRTDataLogView* USB2440QRTDataLogView::Create(const vtx::LocationItemAdapterPtr& adapter, QWidget* parent)
{
    if (!adapter)
        return nullptr;
    auto* log = dynamic_cast<vtx::qrt7700::USB2440QRTDataLog*>(adapter->Item().get());
    if (!log || !vtx::IsSupportedDevice(log->DeviceType()))
        return nullptr;
    auto* config = dynamic_cast<vtx::qrt7700::USB2440QRTConfig*>(log->GetConfig().get());
    if (!config)
        return nullptr;
    return new USB2440QRTDataLogView(adapter, *log, *config, parent);
}

USB2440QRTDataLogView::USB2440QRTDataLogView(vtx::LocationItemAdapterPtr adapter, vtx::qrt7700::USB2440QRTDataLog& log,
                                             vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent)
    : QWidget(parent)
    , m_adapter(std::move(adapter))
{
    setObjectName(QStringLiteral("USB2440QRTDataLogView"));
    resize(563, 330);
    m_dataTabControl = new QTabWidget(this);
    m_dataTabControl->setObjectName(QStringLiteral("dataTabControl"));
    PageTurnKeys::Install(*m_dataTabControl);
    m_logPage = new LogPage(log, config, m_dataTabControl);
    m_dataTabControl->addTab(m_logPage, QStringLiteral("Data Conversion"));
    m_settingsPage = new SettingsPage(config, m_dataTabControl);
    m_dataTabControl->addTab(m_settingsPage, QStringLiteral("Settings"));
    // The Data Conversion tab starts in front; the Settings page loads only when its tab is first
    // shown.
    m_dataTabControl->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_dataTabControl);
}

USB2440QRTDataLogView::~USB2440QRTDataLogView() = default;

} // namespace Tallix::qrt7700
