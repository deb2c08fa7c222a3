/*
 * Runs one LocationRead per location on a QThread and hands its result back to the window's thread
 * in two steps. The runs are kept in m_runs, keyed by the adapter's address. The thread's finished
 * signal marks the run as ran and emits Ran. After that, only Finish waits for the thread, gives
 * the read to EndRead and starts any read that follows. A Read asked while one runs starts
 * nothing; it is recorded in again and againMode. The count found so far travels through a shared
 * atomic polled by the progress timer, and the destructor stops reads through a shared cancel
 * flag.
 */
#include "shell/explorer/LocationReader.h"

#include <QThread>
#include <QTimer>

#include <utility>

namespace Tallix {

namespace {

// How often the counts of running reads are reported.
constexpr int ProgressInterval = 100;

} // namespace

LocationReader::LocationReader(QObject* parent)
    : QObject(parent)
    , m_progress(new QTimer(this))
{
    // The timer is started by Start and stopped by Finish once no run is left. Each tick reports
    // the runs still going.
    m_progress->setInterval(ProgressInterval);
    connect(m_progress, &QTimer::timeout, this, &LocationReader::ReportProgress);
}

LocationReader::~LocationReader()
{
    // Every flag is set before any wait, so all workers stop together instead of one after
    // another.
    for (auto& [key, run] : m_runs)
        run.cancel->store(true);
    for (auto& [key, run] : m_runs) {
        if (run.thread) {
            run.thread->wait();
            delete run.thread;
        }
    }
    // Threads still freeing reads are waited for, so none outlives this object.
    for (QThread* thread : m_disposing) {
        thread->wait();
        delete thread;
    }
}

bool LocationReader::Read(const vtx::LocationAdapterPtr& location, vtx::LocationRead::Mode mode)
{
    if (!location)
        return false;
    const auto running = m_runs.find(location.get());
    if (running == m_runs.end())
        return Start(location, mode);
    Run& run = running->second;
    // Anew sticks. If Anew is already waiting and Kept is asked next, the follow-up still reads
    // Anew.
    if (run.again && run.againMode == vtx::LocationRead::Mode::Anew)
        mode = vtx::LocationRead::Mode::Anew;
    run.again = true;
    run.againMode = mode;
    // True even though nothing starts now: the follow-up begins in Finish.
    return true;
}

bool LocationReader::Start(const vtx::LocationAdapterPtr& location, vtx::LocationRead::Mode mode)
{
    std::shared_ptr<vtx::LocationRead> read = location->BeginRead(mode);
    // A null read means there is nothing to read, and no run is recorded.
    if (!read)
        return false;
    Run& run = m_runs[location.get()];
    // Clears whatever the slot held, so that no flag of an earlier run carries over.
    run = Run{};
    run.location = location;
    run.mode = mode;
    run.read = read;
    run.found = std::make_shared<std::atomic<int>>(0);
    run.cancel = std::make_shared<std::atomic<bool>>(false);
    // The worker gets the read, its counter, its cancel flag and the pace:
    // nothing the window's thread reads meanwhile.
    run.thread = QThread::create([read, found = run.found, cancel = run.cancel, pace = m_pace] {
        read->Run(
            [&](int count) {
                // Stored atomically, so Found and the timer read the count on the window's thread
                // without a lock.
                found->store(count);
                if (pace)
                    pace(count);
            },
            cancel.get());
    });
    vtx::LocationAdapter* key = location.get();
    // Looked up by key rather than by a reference to the Run, since the map entry may be erased
    // before the signal arrives. A missing key stays silent.
    connect(run.thread, &QThread::finished, this, [this, key] {
        const auto ran = m_runs.find(key);
        if (ran == m_runs.end())
            return;
        // Set on the window's thread. ReportProgress then skips the run, and Finish may take it
        // in.
        ran->second.ran = true;
        emit Ran(key);
    });
    run.thread->start();
    m_progress->start();
    return true;
}

bool LocationReader::IsReading(const vtx::LocationAdapter* location) const
{
    return m_runs.count(location) > 0;
}

int LocationReader::Found(const vtx::LocationAdapter* location) const
{
    const auto run = m_runs.find(location);
    return run != m_runs.end() ? run->second.found->load() : 0;
}

bool LocationReader::Finish(vtx::LocationAdapter* location)
{
    const auto found = m_runs.find(location);
    // If no run exists, or it has not run yet, the call returns false and changes nothing.
    if (found == m_runs.end() || !found->second.ran)
        return false;
    // Moved out and erased before Start, so Start can make a fresh entry under the same key.
    Run run = std::move(found->second);
    m_runs.erase(found);
    run.thread->wait();
    delete run.thread;
    if (m_runs.empty())
        m_progress->stop();
    const bool taken = run.location->EndRead(*run.read);
    Dispose(std::move(run.read));
    // A queued request starts with its own mode. Otherwise a location that still reports Reading
    // is read again with the first run's mode. The result says only whether this read was taken
    // in.
    if (run.again || run.location->Reading())
        Start(run.location, run.again ? run.againMode : run.mode);
    return taken;
}

void LocationReader::Dispose(std::shared_ptr<vtx::LocationRead> read)
{
    // The read goes with the thread's own copy, on that thread.
    QThread* thread = QThread::create([read = std::move(read)]() mutable { read.reset(); });
    m_disposing.insert(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        // The entry is erased first, so a thread is waited for and deleted only once.
        if (!m_disposing.erase(thread))
            return;
        thread->wait();
        delete thread;
    });
    thread->start();
}

void LocationReader::ReportProgress()
{
    for (const auto& [key, run] : m_runs) {
        // Runs already done are skipped; their count no longer changes.
        if (!run.ran)
            emit Progress(run.location.get(), run.found->load());
    }
}

} // namespace Tallix
