#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace vtx::qrt7700 {
class USB2440QRTDevice;
}

namespace Tallix {

// Details of an attached logger: its model, serial number and versions, and
// its onboard clock, read once a second and set to the computer's on "Sync".
// The view keeps the logger object alive while it is shown.
class USB2440QRTDeviceView : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClockInterval = 1000;

    explicit USB2440QRTDeviceView(std::shared_ptr<vtx::qrt7700::USB2440QRTDevice> device, QWidget* parent = nullptr);
    ~USB2440QRTDeviceView() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void Load();
    // The timer stands still while the driver is asked, so readings never
    // overlap and the next one comes a full interval after this one ended.
    void UpdateClock();
    void SyncClock();

    std::shared_ptr<vtx::qrt7700::USB2440QRTDevice> m_device;
    bool m_loaded = false;

    QTimer* m_updateClockTimer = nullptr;
    QLabel* m_deviceType = nullptr;
    QLabel* m_serialNo = nullptr;
    QLabel* m_firmwareVersion = nullptr;
    QLabel* m_fpgaVersion = nullptr;
    QLabel* m_deviceDateTime = nullptr;
    QPushButton* m_btnSyncClock = nullptr;
};

} // namespace Tallix
