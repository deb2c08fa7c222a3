/*
 * Shows a connected logger's identity and onboard clock, and lets the user set that clock. The
 * constructor builds the widgets and a timer wired to UpdateClock. The first showEvent runs Load,
 * which fills the type, serial number and versions from the device and starts the timer. From then
 * on each tick reads the device clock into its label, and SyncClock pauses the timer while it sets
 * the device's clock.
 */
#include "shell/views/USB2440QRTDeviceView.h"

#include "logger/USB2440QRTDevice.h"
#include "ui/LocationTypeName.h"
#include "ui/StringConversion.h"
#include "ui/ValueLabel.h"

#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>

namespace Tallix {

USB2440QRTDeviceView::USB2440QRTDeviceView(std::shared_ptr<vtx::qrt7700::USB2440QRTDevice> device,
                                           QWidget* parent)
    : QWidget(parent)
    , m_device(std::move(device))
{
    setObjectName(QStringLiteral("USB2440QRTDeviceView"));
    // Parented to the view, so the timer is destroyed with it; it is not started until Load has
    // found a device.
    m_updateClockTimer = new QTimer(this);
    m_updateClockTimer->setObjectName(QStringLiteral("updateClockTimer"));
    m_updateClockTimer->setInterval(ClockInterval);
    connect(m_updateClockTimer, &QTimer::timeout, this, &USB2440QRTDeviceView::UpdateClock);
    BuildLayout();
}

USB2440QRTDeviceView::~USB2440QRTDeviceView()
{
    m_updateClockTimer->stop();
}

void USB2440QRTDeviceView::BuildLayout()
{
    auto* identity = new QGroupBox(this);
    identity->setObjectName(QStringLiteral("deviceGroupBox"));
    m_deviceType = ValueLabel("lblDeviceType", identity);
    m_serialNo = ValueLabel("lblSerialNo", identity);
    // The version rows read NA until Load replaces them.
    m_firmwareVersion = ValueLabel("lblFirmwareVersion", identity, QStringLiteral("NA"));
    m_fpgaVersion = ValueLabel("lblFPGAVersion", identity, QStringLiteral("NA"));
    auto* identityRows = new QFormLayout(identity);
    identityRows->addRow(QStringLiteral("Device Type:"), m_deviceType);
    identityRows->addRow(QStringLiteral("Serial No.:"), m_serialNo);
    identityRows->addRow(QStringLiteral("Firmware Version:"), m_firmwareVersion);
    identityRows->addRow(QStringLiteral("FPGA Version:"), m_fpgaVersion);

    auto* clock = new QGroupBox(this);
    clock->setObjectName(QStringLiteral("clockGroupBox"));
    m_deviceDateTime = ValueLabel("deviceDateTime", clock);
    m_btnSyncClock = new QPushButton(QStringLiteral("Sync"), clock);
    m_btnSyncClock->setObjectName(QStringLiteral("btnSyncClock"));
    connect(m_btnSyncClock, &QPushButton::clicked, this, &USB2440QRTDeviceView::SyncClock);
    auto* clockRow = new QHBoxLayout;
    clockRow->addWidget(m_deviceDateTime, 1);
    clockRow->addWidget(m_btnSyncClock);
    auto* clockRows = new QFormLayout(clock);
    clockRows->addRow(QStringLiteral("Onboard Clock:"), clockRow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(identity);
    layout->addWidget(clock);
    layout->addStretch(1);
    identity->setMaximumWidth(620);
    clock->setMaximumWidth(620);
}

void USB2440QRTDeviceView::showEvent(QShowEvent* event)
{
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
    QWidget::showEvent(event);
}

void USB2440QRTDeviceView::Load()
{
    // Without a device the labels keep their defaults and the timer never starts, so UpdateClock
    // never runs on a null device.
    if (!m_device)
        return;
    m_deviceType->setText(vtx::NetString(vtx::LocationTypeName(*m_device)));
    m_serialNo->setText(vtx::NetString(m_device->SerialNo()));
    m_fpgaVersion->setText(vtx::NetString(m_device->FPGAVersion()));
    m_firmwareVersion->setText(vtx::NetString(m_device->FirmwareVersion()));
    m_updateClockTimer->start();
}

void USB2440QRTDeviceView::UpdateClock()
{
    // The timer is stopped around the read, so the next tick is measured from when this read
    // finished, however long the device took.
    m_updateClockTimer->stop();
    const std::tm clock = m_device->DeviceDateTime();
    // std::tm counts years from 1900 and months from 0, so a tm_mon of 0 becomes month 1; the
    // result is taken as local time.
    const QDateTime local(QDate(clock.tm_year + 1900, clock.tm_mon + 1, clock.tm_mday),
                          QTime(clock.tm_hour, clock.tm_min, clock.tm_sec));
    // The label uses the locale's long date and time format.
    m_deviceDateTime->setText(QLocale().toString(local, QLocale::LongFormat));
    m_updateClockTimer->start();
}

void USB2440QRTDeviceView::SyncClock()
{
    if (!m_device)
        return;
    // No tick reads the clock while it is being set; restarting the timer afterwards resumes the
    // reading.
    m_updateClockTimer->stop();
    // A failed setting shows itself: the clock the next tick reads stays as it was.
    m_device->DeviceDateTimeSync();
    m_updateClockTimer->start();
}

} // namespace Tallix
