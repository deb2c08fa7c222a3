#pragma once

#include "shell/dialogs/DriveInfoAdapter.h"

#include "locations/DriveInfo.h"

#include <QWidget>

#include <memory>
#include <vector>

class QListWidget;

namespace Tallix {

// The second step of "SD Drive Selection": the removable drives to choose
// from, one entry per drive in the order given, the first one selected. The
// panel keeps its own copy of every drive record.
class DeviceStoragePanel : public QWidget {
    Q_OBJECT
public:
    // drives must not be empty.
    explicit DeviceStoragePanel(const std::vector<vtx::_DRIVE_INFO_>& drives, QWidget* parent = nullptr);

    // The selected entry's record, valid while the panel lives; null when
    // nothing is selected.
    const vtx::_DRIVE_INFO_* SelectedDrive() const;

private:
    QListWidget* m_deviceStorageView = nullptr;
    // Entry k shows m_drives[k].
    std::vector<std::unique_ptr<DriveInfoAdapter>> m_drives;
};

} // namespace Tallix
