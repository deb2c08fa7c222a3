#pragma once

#include "locations/DriveInfo.h"

#include <QDialog>

class QPushButton;
class QSplitter;
class QWidget;

namespace Tallix {

class DeviceStorageNagPanel;
class DeviceStoragePanel;

// "SD Drive Selection": first the instructions, then, once Continue finds
// removable drives that are not registered yet, the list to pick one from.
// Shown modally; OK accepts (register the drive), Cancel rejects.
class AddDeviceStorageDlg : public QDialog {
    Q_OBJECT
public:
    explicit AddDeviceStorageDlg(QWidget* parent = nullptr);

    // The record of the drive selected in the second step, valid while the
    // dialog lives; null before that step or with nothing selected.
    const vtx::_DRIVE_INFO_* SelectedDrive() const;

private:
    void BuildLayout();
    void OnContinue();

    QSplitter* m_panelControlSplitContainer = nullptr;
    QWidget* m_stepPanel = nullptr;
    DeviceStorageNagPanel* m_nagPanel = nullptr;
    DeviceStoragePanel* m_devStorePanel = nullptr;
    QPushButton* m_continueButton = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace Tallix
