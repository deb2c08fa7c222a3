/*
 * Queues device arrivals and removals requested by the test and signals them through an eventfd.
 * Each queued change adds one to the eventfd counter, which makes NotifyHandle readable, and Poll
 * clears the counter and hands over every pending change at once. When eventfd fails, m_event
 * stays negative: changes still queue, but nothing signals them.
 */
#include "FakeDeviceMonitor.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vtx {

FakeDeviceMonitor::FakeDeviceMonitor()
    : m_event(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

FakeDeviceMonitor::~FakeDeviceMonitor()
{
    if (m_event >= 0)
        ::close(m_event);
}

void FakeDeviceMonitor::Attach(const std::string& uniqueId)
{
    Queue({Change::Kind::Arrival, uniqueId});
}

void FakeDeviceMonitor::Detach(const std::string& uniqueId)
{
    Queue({Change::Kind::Removal, uniqueId});
}

void FakeDeviceMonitor::Queue(Change change)
{
    m_pending.push_back(std::move(change));
    if (m_event >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_event, &one, sizeof one);
    }
}

int FakeDeviceMonitor::NotifyHandle() const
{
    return m_event;
}

std::vector<DeviceMonitor::Change> FakeDeviceMonitor::Poll()
{
    if (m_event >= 0) {
        std::uint64_t count = 0;
        // One read resets the counter to zero, whatever its count.
        [[maybe_unused]] const ssize_t n = ::read(m_event, &count, sizeof count);
    }
    std::vector<Change> changes;
    changes.swap(m_pending);
    return changes;
}

} // namespace vtx
