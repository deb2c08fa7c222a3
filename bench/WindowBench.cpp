#include "WindowBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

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

} // namespace bench
