#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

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

// Runs this program again with the slow-card library preloaded, every
// look-up below $TALLIX_SLOW_FOLDER waiting microseconds.
[[noreturn]] inline void AgainSlowed(char** argv, const std::string& microseconds)
{
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string library = (self.parent_path() / "libtallix-slowcard.so").string();
    ::setenv("LD_PRELOAD", library.c_str(), 1);
    ::setenv("TALLIX_SLOW_MICROSECONDS", microseconds.c_str(), 1);
    ::execv(self.c_str(), argv);
    std::perror("execv");
    std::exit(1);
}

// A new temporary folder named after prefix, made the home of this process
// (HOME and the XDG folders): the window's registry and its file land there.
inline std::string NewHome(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    ::setenv("HOME", pattern.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (pattern + "/Documents").c_str(), 1);
    return pattern;
}

} // namespace bench
