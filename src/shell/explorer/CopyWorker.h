#pragma once

#include "locations/CopyBatch.h"
#include "ui/LocationAdapter.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

namespace Tallix {

// The copies of a drop on a data folder, made on a worker thread so that the
// window keeps drawing: it copies the files (LocationAdapter::CopyIn) and
// reports each file by a queued signal to a progress window that only
// watches. Cancel comes from any thread through an atomic flag, read before
// each file and between the blocks of a large one, whose cut copy goes. The copies are listed afterwards on the window's thread (Place).
class CopyWorker : public QObject {
    Q_OBJECT
public:
    CopyWorker(vtx::LocationAdapterPtr target, vtx::ItemList items, QStringList paths);

    // Any thread: asks the copy to stop at the next block or file.
    void CancelAsync() { m_cancel.store(true); }
    bool Cancelled() const { return m_cancel.load(); }
    // Read after Completed, on the window's thread.
    vtx::CopyBatch& Batch() { return m_batch; }

    // The copy itself, on the worker's thread.
    void DoWork();

signals:
    // A file is about to be copied; files before it are done.
    void FileStarted(int filesDone, const QString& path);
    void Completed();

private:
    vtx::LocationAdapterPtr m_target;
    vtx::ItemList m_items;
    QStringList m_paths;
    vtx::CopyBatch m_batch;
    std::atomic<bool> m_cancel{false};
};

} // namespace Tallix
