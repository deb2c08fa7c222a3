#pragma once

#include "locations/CopyFailure.h"
#include "shell/WindowJob.h"
#include "ui/LocationAdapter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;
class QWidget;

namespace Tallix {

class CopyWorker;

// Carries out what is dropped onto a location of the explorer's list. The
// drop event only hands it over and returns, so the program the drag came
// from is free at once; the work follows from a queued call. Settings files
// go to a drive or a logger, told as Deploy tells it, or into a settings
// folder. Rows, files and folders dropped on a data folder are copied as one
// job of the window (WindowJob), as a conversion runs: the window is disabled
// (so the explorer holds drive, folder and logger changes) and a modeless
// progress window offers Cancel. The copies are put on disk, then listed,
// and only then is the window given back and the changes it held applied.
class LocationDrop : public QObject {
    Q_OBJECT
public:
    // owner: the explorer; its window is disabled while a copy runs, and the
    // boxes are shown over it.
    explicit LocationDrop(QWidget* owner);
    // Cancels a copy that still runs and waits for its worker.
    ~LocationDrop() override;

    // Whether data dropped on location would be taken: a data folder takes
    // anything but settings files, other locations take settings files while
    // they are ready. Nothing is taken while a drop is carried out.
    bool Accepts(const vtx::LocationAdapter& location, const QMimeData& data) const;
    // Takes a drop: the rows dragged from the item list, else the files by
    // path, and returns. False when it is not taken; several files dropped
    // on a card or a logger are refused, and the reason told once the drop
    // has returned.
    bool Drop(const vtx::LocationAdapterPtr& location, const QMimeData& data);
    // A drop is being carried out.
    bool Busy() const { return m_busy; }
    // The worker of the copy that runs, or none.
    CopyWorker* Worker() const { return m_worker.get(); }

    // The message after settings were sent to a drive or a logger.
    void ReportDeployment(const vtx::LocationAdapter& target, bool deployed);
    // Names the files a drop onto the location did not copy, and why.
    void ReportNotCopied(const QString& locationName, const vtx::CopyFailures& failures);

signals:
    // A copy's worker is about to start; its signals may be connected here.
    void CopyStarted(Tallix::CopyWorker* worker);
    // Something was added to location: its rows changed.
    void Added(vtx::LocationAdapter* location);
    // The drop was carried out: the copies listed, the window given back
    // and the boxes answered.
    void Finished();

private:
    // Why several settings files dropped on a card or a logger went nowhere.
    void ReportSeveralSettingsFiles(const QString& targetName);
    void Apply(const vtx::LocationAdapterPtr& location, const vtx::ItemAdapterList& rows, const QStringList& paths);
    void StartCopy(const vtx::LocationAdapterPtr& location, const vtx::ItemAdapterList& rows,
                   const QStringList& paths);
    // The copy is over and listed: the window is given back.
    void CompleteCopy();
    void Finish(const vtx::LocationAdapterPtr& location, bool added, bool deployed, const vtx::CopyFailures& failures);

    QPointer<QWidget> m_owner;
    bool m_busy = false;
    // The copy's worker outlives the job's thread, which runs its body.
    std::unique_ptr<CopyWorker> m_worker;
    vtx::LocationAdapterPtr m_target;
    bool m_added = false;
    WindowJob m_job;
};

} // namespace Tallix
