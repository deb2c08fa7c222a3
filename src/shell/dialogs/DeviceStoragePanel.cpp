/*
 * Lists removable drives for the second step of the SD-drive dialog and maps the selection back to
 * a drive record. The constructor copies each record into an adapter whose text becomes one list
 * entry, so entry positions and adapter positions match. SelectedDrive turns the selected entry's
 * row into that adapter's record.
 */
#include "shell/dialogs/DeviceStoragePanel.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace Tallix {

DeviceStoragePanel::DeviceStoragePanel(const std::vector<vtx::_DRIVE_INFO_>& drives, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceStoragePanel"));
    resize(375, 195);
    auto* layout = new QVBoxLayout(this);

    auto* selectDriveLbl = new QLabel(QStringLiteral("Please select the drive corresponding to your SD card:\r\n"), this);
    selectDriveLbl->setObjectName(QStringLiteral("selectDriveLbl"));
    layout->addWidget(selectDriveLbl);

    m_deviceStorageView = new QListWidget(this);
    m_deviceStorageView->setObjectName(QStringLiteral("deviceStorageView"));
    m_deviceStorageView->setViewMode(QListView::ListMode);
    m_deviceStorageView->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_deviceStorageView, 1);

    for (const vtx::_DRIVE_INFO_& drive : drives) {
        // The adapter is pushed just before its entry is added, which keeps row k paired with
        // m_drives[k].
        m_drives.push_back(std::make_unique<DriveInfoAdapter>(drive));
        m_deviceStorageView->addItem(m_drives.back()->Name());
    }
    // Selecting the first row lets OK take a drive without a click; an empty list leaves nothing
    // selected, and SelectedDrive then returns null.
    if (m_deviceStorageView->count() > 0)
        m_deviceStorageView->setCurrentRow(0);
}

const vtx::_DRIVE_INFO_* DeviceStoragePanel::SelectedDrive() const
{
    const QList<QListWidgetItem*> selected = m_deviceStorageView->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const int row = m_deviceStorageView->row(selected.constFirst());
    if (row < 0 || static_cast<std::size_t>(row) >= m_drives.size())
        return nullptr;
    return m_drives[static_cast<std::size_t>(row)]->DriveInfo();
}

} // namespace Tallix
