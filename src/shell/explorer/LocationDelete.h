#pragma once

#include "shell/WindowJob.h"
#include "ui/LocationAdapter.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class QProgressDialog;
class QTimer;
class QWidget;

namespace vtx {
class DeleteRun;
}

namespace Tallix {

class DeleteWorker;

// Carries out the explorer's Delete: the chosen items of a location are
// deleted as one job of the window (WindowJob), however many there are. The
// window's thread only takes down what was chosen (LocationAdapter::
// BeginDelete, no look at the disk); a worker checks each file against what
// was listed and deletes it. Meanwhile the window draws but takes no input,
// holding drive, folder and logger changes, and a progress window that
// shows once the deletion takes a moment counts the files deleted and
// offers Cancel. The rows of what went are taken out before the window is
// given back and the changes it held apply. Nothing is asked first.
class LocationDelete : public QObject {
    Q_OBJECT
public:
    // How long a deletion runs before its progress window shows.
    static constexpr std::chrono::milliseconds ProgressDelay{250};

    // owner: the explorer; its window is held while a deletion runs, and the boxes are shown over it.
    explicit LocationDelete(QWidget* owner);
    // Cancels a deletion that still runs and waits for its worker.
    ~LocationDelete() override;

    // Deletes items of location; false when a deletion runs already.
    bool Start(const vtx::LocationAdapterPtr& location, const vtx::ItemList& items);
    bool Busy() const { return m_location != nullptr; }
    // The drive at root was reported taken out or changed: a deletion from
    // it stops before its next file and says why.
    void DriveChanged(const QString& root);
    // The worker of the deletion that runs, or none.
    DeleteWorker* Worker() const { return m_worker.get(); }

signals:
    // A deletion's worker is about to start; its signals may be connected here.
    void DeleteStarted(Tallix::DeleteWorker* worker);
    // What went is out of location's rows (the window is still held); when
    // changed, some items stood for files changed since they were listed,
    // and the location is to be read again.
    void Deleted(vtx::LocationAdapter* location, bool changed);
    // The deletion is over: its rows taken out, the window given back and
    // its boxes answered.
    void Finished();

private:
    void ShowProgress();
    void Complete();
    // One box when there is something to tell: why the deletion stopped, or
    // the items not deleted and why.
    void Report(const vtx::DeleteRun& run) const;

    QPointer<QWidget> m_owner;
    vtx::LocationAdapterPtr m_location;
    // Set when the drive's card went: why the deletion stopped.
    QString m_stopped;
    // The deletion's worker outlives the job's thread, which runs its body.
    std::unique_ptr<DeleteWorker> m_worker;
    QPointer<QProgressDialog> m_progress;
    QTimer* m_progressTimer = nullptr;
    WindowJob m_job;
};

} // namespace Tallix
