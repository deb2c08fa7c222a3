#include "WindowBench.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QTreeView>

#include <algorithm>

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

QModelIndex Entry(const QTreeView& locations, const QString& text)
{
    const QAbstractItemModel* model = locations.model();
    for (int group = 0; group < model->rowCount(); ++group) {
        for (int row = 0; row < model->rowCount(model->index(group, 0)); ++row) {
            const QModelIndex entry = model->index(row, 0, model->index(group, 0));
            if (entry.data().toString() == text)
                return entry;
        }
    }
    return {};
}

} // namespace bench
