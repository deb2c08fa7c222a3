#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace bench {

// The longest time between two ticks of a 1 ms timer of the window's
// thread: how long the window stood still, neither drawing nor taking input.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start();
        Reset();
    }
    void Reset()
    {
        m_clock.restart();
        m_longest = 0;
    }
    // Milliseconds.
    qint64 Longest() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Runs the event loop until done or the time (ms) is out; false when out.
inline bool RunUntil(const std::function<bool()>& done, qint64 limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void RunFor(qint64 milliseconds)
{
    RunUntil([] { return false; }, milliseconds);
}

} // namespace bench
