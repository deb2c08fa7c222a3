#pragma once

#include "ui/LocationAdapter.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>

class QThread;
class QTimer;

namespace Tallix {

// Reads the lists of locations (the cards of drives, the files of folders)
// on threads of their own, so that the window keeps drawing and taking input
// however slow a card or large a folder is: the window's thread begins each
// read (LocationAdapter::BeginRead) and takes it in (Finish), and a worker
// runs it with nothing but the read's own values.
class LocationReader : public QObject {
    Q_OBJECT
public:
    explicit LocationReader(QObject* parent = nullptr);
    // Stops the reads that run and waits for their workers.
    ~LocationReader() override;

    // Begins a read of location's lists; while one runs, another follows it
    // (reading anew when either asks so). False when there is nothing to
    // read so: a logger, or a drive without its card.
    bool Read(const vtx::LocationAdapterPtr& location, vtx::LocationRead::Mode mode);
    bool IsReading(const vtx::LocationAdapter* location) const;
    // No read runs or waits to be taken in.
    bool Idle() const { return m_runs.empty(); }
    // The files the read of location found so far.
    int Found(const vtx::LocationAdapter* location) const;
    // After Ran: takes the read of location in, and begins the read that
    // follows it, or that the location needs still (a card mounted, a
    // folder's list changed meanwhile: read as before). True when it was
    // taken in.
    bool Finish(vtx::LocationAdapter* location);

    // Called on the worker with the count of files found, after each file;
    // a test slows a read down with it.
    void SetPace(std::function<void(int found)> pace) { m_pace = std::move(pace); }

signals:
    // The read of location ran; nothing is taken in until Finish.
    void Ran(vtx::LocationAdapter* location);
    // While reads run, now and then, for each of them.
    void Progress(vtx::LocationAdapter* location, int found);

private:
    struct Run {
        vtx::LocationAdapterPtr location;
        vtx::LocationRead::Mode mode = vtx::LocationRead::Mode::Kept;
        std::shared_ptr<vtx::LocationRead> read;
        std::shared_ptr<std::atomic<int>> found;
        std::shared_ptr<std::atomic<bool>> cancel;
        QThread* thread = nullptr;
        bool ran = false;
        // Another read to follow this one, and how it reads.
        bool again = false;
        vtx::LocationRead::Mode againMode = vtx::LocationRead::Mode::Kept;
    };

    bool Start(const vtx::LocationAdapterPtr& location, vtx::LocationRead::Mode mode);
    void ReportProgress();
    // Frees a read taken in on a thread of its own: what a read of many
    // files made and the location did not take costs as much to free as to
    // make.
    void Dispose(std::shared_ptr<vtx::LocationRead> read);

    std::map<const vtx::LocationAdapter*, Run> m_runs;
    std::set<QThread*> m_disposing;
    std::function<void(int)> m_pace;
    QTimer* m_progress = nullptr;
};

} // namespace Tallix
