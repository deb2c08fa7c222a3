#pragma once

#include "shell/TallixViewForm.h"

#include <QElapsedTimer>
#include <QModelIndex>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTreeView;

namespace vtx {
class Location;
}

namespace Tallix {
class LocationsExplorer;
}

// What a benchmark of the window needs around it.
namespace bench {

// Makes a new folder "/tmp/<prefix>-XXXXXX" and points HOME and the XDG
// folders into it, so that the registry and its file land there and the
// user's own are never touched. Its path, or empty (with the reason on
// stderr) when it cannot be made. The caller removes it.
std::string MakeHome(const std::string& prefix);

// Runs the event loop until done or the time (ms) is out; false when out.
// Objects whose deletion was deferred go as in the program's own loop, which
// events processed outside of any loop would not do.
bool RunUntil(const std::function<bool()>& done, qint64 limit);
void RunFor(qint64 milliseconds);

// The longest time between two ticks of a 1 ms timer of the window's thread.
class StallMeter {
public:
    StallMeter();
    void Reset();
    // Milliseconds.
    qint64 Longest() const;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Writes at path a small recording of one scan, its settings named "Tank";
// false, with the reason on stderr, when it cannot.
bool WriteRecording(const std::string& path);

// With microseconds not empty, and the slow-card library not loaded yet,
// runs this program again with it preloaded: every look-up of a path below
// $TALLIX_SLOW_FOLDER then waits that long. Returns otherwise.
void SlowedIfAsked(char** argv, const std::string& microseconds);

// Writes the registry file with these locations, as an earlier run of the
// program leaves it.
void Register(const std::vector<std::shared_ptr<vtx::Location>>& locations);

// The main window started over the registry file and shown (offscreen),
// with loggers reported by a fake monitor.
class Window {
public:
    Window();

    Tallix::TallixViewForm& Form() { return m_form; }
    Tallix::LocationsExplorer& Explorer() const { return *m_form.Explorer(); }
    QTreeView& Items() const { return *m_items; }
    // Chooses the location entry that shows text, as a click on it does.
    void Choose(const QString& text) const;

private:
    Tallix::TallixViewForm m_form;
    QTreeView* m_locations = nullptr;
    QTreeView* m_items = nullptr;
};

// The entry of the location list that shows text. The benchmarks keep their
// own look-up rather than the tests' helpers, so that they build against the
// window of earlier commits as well, for figures from before a change.
QModelIndex Entry(const QTreeView& locations, const QString& text);

} // namespace bench
