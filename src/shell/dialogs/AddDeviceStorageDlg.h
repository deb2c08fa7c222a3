#pragma once

#include "locations/DriveInfo.h"

#include <QDialog>

#include <string>
#include <vector>

class QPushButton;
class QSplitter;
class QWidget;

namespace Tallix {

class DeviceStorageNagPanel;
class DeviceStoragePanel;

// "SD Drive Selection": first the instructions, then, once Continue finds
// removable drives that were not registered when the dialog opened, the list
// to pick one from. Shown modally; OK accepts (use the drive), Cancel rejects.
class AddDeviceStorageDlg : public QDialog {
    Q_OBJECT
public:
    explicit AddDeviceStorageDlg(QWidget* parent = nullptr);

    // The record of the drive selected in the second step, valid while the
    // dialog lives; null before that step or with nothing selected.
    const vtx::_DRIVE_INFO_* SelectedDrive() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void OnContinue();

    QSplitter* m_panelControlSplitContainer = nullptr;
    QWidget* m_stepPanel = nullptr;
    DeviceStorageNagPanel* m_nagPanel = nullptr;
    DeviceStoragePanel* m_devStorePanel = nullptr;
    QPushButton* m_continueButton = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_shown = false;
    // The SD drives registered when the dialog opened.
    std::vector<std::string> m_registeredBefore;
};

} // namespace Tallix
