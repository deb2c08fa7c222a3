#pragma once

#include <QElapsedTimer>
#include <QModelIndex>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <string>

class QTreeView;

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

// The entry of the location list that shows text. The benchmarks keep their
// own look-up rather than the tests' helpers, so that they build against the
// window of earlier commits as well, for figures from before a change.
QModelIndex Entry(const QTreeView& locations, const QString& text);

} // namespace bench
