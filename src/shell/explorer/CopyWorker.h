#pragma once

#include "locations/CopyBatch.h"
#include "locations/CopySource.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vtx {
class Repository;
}

namespace Tallix {

// The copies of one drop on a data folder, made on a worker thread so that
// the window keeps drawing. It is given plain values only (the sources taken
// from the dragged rows, the dropped paths) and reads no item the window
// shows: each data file's header is read here, from the file. It copies the
// files and puts them on disk (Repository::CollectDataLogs), reporting each
// file by a queued signal to a progress window that only watches. Cancel
// comes from any thread through an atomic flag, read before each file and
// between the blocks of a large one, whose cut copy goes. The copies are
// listed afterwards on the window's thread.
class CopyWorker : public QObject {
    Q_OBJECT
public:
    CopyWorker(std::shared_ptr<vtx::Repository> folder, vtx::CopySources sources, std::vector<std::string> paths);

    // Any thread: asks the copy to stop at the next block or file.
    void CancelAsync() { m_cancel.store(true); }
    bool Cancelled() const { return m_cancel.load(); }
    // Read after Completed, on the window's thread.
    vtx::CopyBatch& Batch() { return m_batch; }

    // The copy itself, on the worker's thread.
    void DoWork();

signals:
    // A file (a data file with its event file) is about to be copied; of the
    // files before it, copied were copied and failed were not.
    void FileStarted(int copied, int failed, const QString& path);
    void Completed();

private:
    std::shared_ptr<vtx::Repository> m_folder;
    vtx::CopySources m_sources;
    std::vector<std::string> m_paths;
    vtx::CopyBatch m_batch;
    std::atomic<bool> m_cancel{false};
};

} // namespace Tallix
