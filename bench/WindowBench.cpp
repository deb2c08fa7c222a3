#include "WindowBench.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace bench {

std::string MakeHome(const std::string& prefix)
{
    std::string root = "/tmp/" + prefix + "-XXXXXX";
    if (!::mkdtemp(root.data())) {
        std::perror("mkdtemp");
        return {};
    }
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/.config").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (root + "/Documents").c_str(), 1);
    return root;
}

bool RunUntil(const std::function<bool()>& done, qint64 limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void RunFor(qint64 milliseconds)
{
    RunUntil([] { return false; }, milliseconds);
}

void AgainSlowed(char** argv, const std::string& microseconds)
{
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string library = (self.parent_path() / "libtallix-slowcard.so").string();
    ::setenv("LD_PRELOAD", library.c_str(), 1);
    ::setenv("TALLIX_SLOW_MICROSECONDS", microseconds.c_str(), 1);
    ::execv(self.c_str(), argv);
    std::perror("execv");
    std::exit(1);
}

StallMeter::StallMeter()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
    m_timer.start();
    Reset();
}

void StallMeter::Reset()
{
    m_clock.restart();
    m_longest = 0;
}

qint64 StallMeter::Longest() const
{
    return std::max(m_longest, m_clock.elapsed());
}

} // namespace bench
