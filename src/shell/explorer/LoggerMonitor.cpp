/*
 * Turns a device monitor's change list into LoggerArrived and LoggerRemoved signals. It wakes
 * either on the monitor's notify handle through a socket notifier or, when there is no handle, on
 * a one-second timer. Arm chooses between the two at construction and again after every poll, so a
 * handle that appears, vanishes or changes is followed.
 */
#include "shell/explorer/LoggerMonitor.h"

#include "platform/DeviceMonitor.h"

#include <QSocketNotifier>

namespace Tallix {

LoggerMonitor::LoggerMonitor(std::unique_ptr<vtx::DeviceMonitor> monitor, QObject* parent)
    : QObject(parent)
    , m_monitor(std::move(monitor))
{
    m_timer.setInterval(PollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &LoggerMonitor::Poll);
    Arm();
}

LoggerMonitor::~LoggerMonitor()
{
    // The notifier goes before the monitor that owns its handle.
    delete m_notifier;
}

void LoggerMonitor::Arm()
{
    // A null monitor gives -1. That starts neither the notifier nor the timer, so Poll is never
    // called.
    const int handle = m_monitor ? m_monitor->NotifyHandle() : -1;
    // With an unchanged handle the notifier is kept; it only needs enabling again after Poll
    // switched it off.
    if (m_notifier && m_notifier->socket() == handle) {
        m_notifier->setEnabled(true);
        return;
    }
    delete m_notifier;
    m_notifier = nullptr;
    if (handle >= 0) {
        // Once a handle exists the timer stops, so the notifier and the timer never both drive
        // Poll.
        m_timer.stop();
        m_notifier = new QSocketNotifier(handle, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LoggerMonitor::Poll);
    } else if (m_monitor) {
        m_timer.start();
    }
}

void LoggerMonitor::Poll()
{
    if (!m_monitor)
        return;
    // Switched off while the monitor is read, so the handle cannot fire Poll again in the middle
    // of this call.
    if (m_notifier)
        m_notifier->setEnabled(false);
    const std::vector<vtx::DeviceMonitor::Change> changes = m_monitor->Poll();
    // The handle may be another one after a poll.
    Arm();
    for (const vtx::DeviceMonitor::Change& change : changes) {
        const QString id = QString::fromStdString(change.uniqueId);
        if (change.kind == vtx::DeviceMonitor::Change::Kind::Arrival)
            emit LoggerArrived(id);
        else
            emit LoggerRemoved(id);
    }
}

} // namespace Tallix
