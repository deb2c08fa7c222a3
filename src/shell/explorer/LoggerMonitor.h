#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace vtx {
class DeviceMonitor;
}

namespace Tallix {

// Brings a device monitor's reports of loggers attached and removed to the
// user-interface thread: it waits for the monitor's notify handle, or asks it
// on a timer when the monitor has none.
class LoggerMonitor : public QObject {
    Q_OBJECT
public:
    // How often a monitor without a notify handle is asked.
    static constexpr int PollIntervalMs = 1000;

    explicit LoggerMonitor(std::unique_ptr<vtx::DeviceMonitor> monitor, QObject* parent = nullptr);
    ~LoggerMonitor() override;

    // True while it waits on a notify handle, false while it polls on the timer.
    bool IsNotified() const { return m_notifier != nullptr; }

public slots:
    // Takes the monitor's changes and reports them.
    void Poll();

signals:
    // uniqueId: the device path the driver library gives the logger.
    void LoggerArrived(const QString& uniqueId);
    void LoggerRemoved(const QString& uniqueId);

private:
    // Waits on the monitor's present notify handle, or polls when it has none.
    void Arm();

    std::unique_ptr<vtx::DeviceMonitor> m_monitor;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_timer;
};

} // namespace Tallix
