#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <type_traits>

namespace TallixTest {

// Holds a long command's worker in one of its reports (a signal it emits on
// its own thread) until released, as a slow card would, without a timer a
// loaded machine could outrun. A worker asked to stop meanwhile goes on at
// once, to stop.
class HeldWorker {
public:
    HeldWorker() = default;
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;
    ~HeldWorker() { Release(); }

    // Holds worker in each report of signal for which hold, when given, says so.
    template <class Worker, class... Args>
    void HoldIn(Worker* worker, void (Worker::*signal)(Args...),
                std::type_identity_t<std::function<bool(Args...)>> hold = {})
    {
        QObject::connect(
            worker, signal, worker,
            [this, worker, hold](Args... args) {
                if (hold && !hold(args...))
                    return;
                m_holding.store(true);
                const QDeadlineTimer deadline(20000);
                while (!m_released.load() && !worker->Cancelled() && !deadline.hasExpired())
                    QThread::msleep(1);
                m_holding.store(false);
            },
            Qt::DirectConnection);
    }

    bool Holding() const { return m_holding.load(); }
    void Release() { m_released.store(true); }

private:
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_released{false};
};

} // namespace TallixTest
