/*
 * Sets up the surroundings of a window benchmark and drives it. MakeHome points HOME and the XDG
 * folders at a new folder. SlowedIfAsked may re-run the program under a preloaded library.
 * Register and WriteRecording leave the files the window reads. Window shows the form and finds
 * its two tree views by object name, and Choose selects a location entry through Entry. RunUntil
 * and RunFor pump the event loop in short slices, while StallMeter records the largest gap between
 * ticks of a 1 ms timer. MakeHome, SlowedIfAsked and Register come before Window, since the window
 * reads the environment and the registry file they leave.
 */
#include "WindowBench.h"

#include "shell/explorer/LocationsExplorer.h"

#include "../tests/support/FakeDeviceMonitor.h"
#include "locations/LocationsManager.h"
#include "mkdat/DatFileWriter.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace bench {

std::string MakeHome(const std::string& prefix)
{
    // mkdtemp fills in the six X's in place, so the string's own buffer is passed and holds the
    // final path afterwards.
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
        // The limit is checked only between slices, so a false return can come up to one slice, or
        // one slow handler, after the limit.
        if (clock.elapsed() > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void RunFor(qint64 milliseconds)
{
    // A condition that is never met makes RunUntil spend the whole time; its false result is
    // dropped.
    RunUntil([] { return false; }, milliseconds);
}

StallMeter::StallMeter()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    // Each tick keeps the largest gap seen and restarts the clock, so a tick delayed by a busy
    // thread shows how long the thread was busy.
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
    // The gap since the last tick counts too, so a stall that is still going on, with no tick yet,
    // is reported.
    return std::max(m_longest, m_clock.elapsed());
}

bool WriteRecording(const std::string& path)
{
    mkdat::DatDescription description;
    description.name = "Tank";
    description.scans = 1;
    std::string error;
    if (mkdat::DatFileWriter(description).Write(path, error))
        return true;
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
    return false;
}

void SlowedIfAsked(char** argv, const std::string& microseconds)
{
    // The variable set below also marks the second run, so the re-run program returns here instead
    // of running itself again.
    if (microseconds.empty() || std::getenv("TALLIX_SLOW_MICROSECONDS"))
        return;
    // The program's own path comes from /proc/self/exe, and the library is looked for next to it.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string library = (self.parent_path() / "libtallix-slowcard.so").string();
    ::setenv("LD_PRELOAD", library.c_str(), 1);
    ::setenv("TALLIX_SLOW_MICROSECONDS", microseconds.c_str(), 1);
    ::execv(self.c_str(), argv);
    // execv returns only when it fails, and the benchmark then stops with status 1.
    std::perror("execv");
    std::exit(1);
}

void Register(const std::vector<std::shared_ptr<vtx::Location>>& locations)
{
    vtx::LocationsManager& registry = vtx::LocationsManager::instance();
    for (const std::shared_ptr<vtx::Location>& location : locations)
        registry.Add(location);
    registry.Save("locations.xml");
    vtx::LocationsManager::destroy();
}

Window::Window()
    : m_form(Tallix::CompanyInfoValues{})
{
    m_form.DeviceMonitor(std::make_unique<vtx::FakeDeviceMonitor>());
    m_form.show();
    // Both views are found by object name; Items and Choose assume that both were found.
    m_locations = m_form.Explorer()->findChild<QTreeView*>(QStringLiteral("locationsView"));
    m_items = m_form.Explorer()->findChild<QTreeView*>(QStringLiteral("itemsView"));
}

void Window::Choose(const QString& text) const
{
    m_locations->selectionModel()->select(Entry(*m_locations, text), QItemSelectionModel::ClearAndSelect);
}

QModelIndex Entry(const QTreeView& locations, const QString& text)
{
    const QAbstractItemModel* model = locations.model();
    // Only two levels are searched: the top rows are groups and their children are entries. The
    // first entry whose display text matches wins, and an invalid index comes back when none does.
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
