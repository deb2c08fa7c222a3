#pragma once

#include <QObject>

#include <atomic>
#include <memory>

namespace vtx {
class DeleteRun;
}

namespace Tallix {

// The files of one Delete command, deleted on a worker thread so that the
// window keeps drawing. It is given the command's run of plain values
// (LocationAdapter::BeginDelete) and reads nothing the window shows. Cancel
// comes from any thread through an atomic flag, read before each file: what
// was deleted stays deleted, the rest stays listed.
class DeleteWorker : public QObject {
    Q_OBJECT
public:
    explicit DeleteWorker(std::shared_ptr<vtx::DeleteRun> run);

    // Any thread: asks the deletion to stop before its next file.
    void CancelAsync() { m_cancel.store(true); }
    bool Cancelled() const { return m_cancel.load(); }
    // Any thread: the files deleted so far.
    int Deleted() const { return m_deleted.load(); }
    vtx::DeleteRun& Run() { return *m_run; }

    // The deletion itself, on the worker's thread.
    void DoWork();

signals:
    // A file (a data file with its event file) is about to be deleted; deleted went before it.
    void FileStarted(int deleted);

private:
    std::shared_ptr<vtx::DeleteRun> m_run;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_deleted{0};
};

} // namespace Tallix
