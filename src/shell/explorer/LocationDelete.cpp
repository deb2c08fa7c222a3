/*
 * Runs a deletion as a WindowJob. Start holds the window, asks the location for a DeleteRun and
 * makes a DeleteWorker whose DoWork becomes the job's body. While the job runs, a timer copies the
 * worker's count into the progress dialog, and DriveChanged may cancel the job with a reason. When
 * the job completes, Complete clears the location, takes the worker and reports. Busy is read from
 * m_location, so it is true from Start until Complete.
 */
#include "shell/explorer/LocationDelete.h"

#include "shell/explorer/DeleteWorker.h"

#include "locations/DeleteRun.h"
#include "locations/LocationType.h"
#include "ui/FittedMessageBox.h"
#include "ui/StringConversion.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace Tallix {

namespace {

// How often the progress window counts the files deleted.
constexpr int ProgressInterval = 100;

} // namespace

LocationDelete::LocationDelete(QWidget* owner)
    : QObject(owner)
    , m_owner(owner)
    , m_progressTimer(new QTimer(this))
    , m_job(owner, QStringLiteral("deleteWorker"))
{
    // Every ProgressInterval milliseconds, the timer calls ShowProgress to read the worker's
    // count.
    m_progressTimer->setInterval(ProgressInterval);
    connect(m_progressTimer, &QTimer::timeout, this, &LocationDelete::ShowProgress);
    connect(&m_job, &WindowJob::Completed, this, &LocationDelete::Complete);
}

LocationDelete::~LocationDelete() = default;

bool LocationDelete::Start(const vtx::LocationAdapterPtr& location, const vtx::ItemList& items)
{
    if (Busy() || !location)
        return false;
    // Held first: the progress window is made for a window that waits.
    m_job.Hold();
    const std::shared_ptr<vtx::DeleteRun> run = location->BeginDelete(items);
    // With no run, the hold is released and nothing else changes, so Busy stays false.
    if (!run) {
        m_job.Release();
        return false;
    }
    m_location = location;
    // A reason left over from an earlier deletion must not reach this deletion's report.
    m_stopped.clear();
    m_worker = std::make_unique<DeleteWorker>(run);
    DeleteWorker* worker = m_worker.get();

    // The maximum is the run's file count; ShowProgress updates the value and the label from the
    // timer.
    m_progress = new QProgressDialog(QStringLiteral("0 files deleted"), QStringLiteral("Cancel"), 0, run->FileCount(),
                                     m_job.Window());
    m_progress->setObjectName(QStringLiteral("deleteProgress"));
    m_progress->setWindowTitle(QStringLiteral("Deleting Files"));
    m_progress->setWindowModality(Qt::NonModal);
    m_progress->setMinimumDuration(static_cast<int>(ProgressDelay.count()));
    // With both off, reaching the file count neither hides nor resets the dialog.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // A direct connection calls CancelAsync straight from the emitting thread, whatever thread the
    // worker object lives in.
    connect(m_progress, &QProgressDialog::canceled, worker, [worker] { worker->CancelAsync(); },
            Qt::DirectConnection);

    WindowJob::Command command;
    command.body = [worker] { worker->DoWork(); };
    command.progress = m_progress;
    command.showAfter = ProgressDelay;
    command.cancel = [worker] { worker->CancelAsync(); };
    // The rows of what went leave before the window applies the changes it held.
    command.taken = [this, run] {
        m_location->EndDelete(*run);
        emit Deleted(m_location.get(), !run->Changed().empty());
    };
    // Emitted before Run, so any connections are in place before the body can emit anything.
    emit DeleteStarted(worker);
    m_progressTimer->start();
    m_job.Run(std::move(command));
    return true;
}

void LocationDelete::DriveChanged(const QString& root)
{
    // Only a deletion from an SD drive whose path is root reacts, and only the first report sets
    // the reason.
    if (!Busy() || m_location->Type() != vtx::SD_DRIVE || m_location->Path() != root || !m_stopped.isEmpty())
        return;
    m_stopped = QStringLiteral("The card in %1 was taken out or changed while its files were being deleted, so the "
                               "deletion stopped.")
                    .arg(root);
    // The reason is kept for Report, which shows it instead of the lists.
    m_worker->CancelAsync();
}

void LocationDelete::ShowProgress()
{
    // m_progress is a QPointer, so it reads as null once the dialog is gone.
    if (!m_progress || !m_worker)
        return;
    const int deleted = m_worker->Deleted();
    m_progress->setValue(deleted);
    m_progress->setLabelText(QStringLiteral("%1 files deleted").arg(deleted));
}

void LocationDelete::Complete()
{
    m_progressTimer->stop();
    // Busy turns false here, before the report box runs its own event loop.
    m_location.reset();
    // Moved into a local, so m_worker is already empty during the report, and the worker is freed
    // when Complete returns.
    const std::unique_ptr<DeleteWorker> worker = std::move(m_worker);
    Report(worker->Run());
    // Cleared only after Report, because Report reads it.
    m_stopped.clear();
    emit Finished();
}

void LocationDelete::Report(const vtx::DeleteRun& run) const
{
    QString title = QStringLiteral("Not Deleted");
    // Lists of any length: the box cuts each to what fits the screen, and
    // the sentence after them stays.
    QList<FittedMessageBox::Paragraph> text;
    if (!m_stopped.isEmpty()) {
        // What a card taken out refused says nothing more.
        title = QStringLiteral("Delete Stopped");
        text.append({m_stopped, {}});
        text.append({QStringLiteral("%1 files were deleted before it stopped.").arg(run.Deleted()), {}});
    } else {
        if (!run.Changed().empty()) {
            QStringList names;
            for (const std::string& name : run.Changed())
                names.append(vtx::NetString(name));
            text.append({QStringLiteral("These items changed since they were listed and were not deleted:\n"), names});
        }
        if (!run.Failures().empty()) {
            QStringList failures;
            for (const vtx::DeleteRun::Failure& failure : run.Failures())
                failures.append(
                    QStringLiteral("%1: %2").arg(vtx::NetString(failure.name), vtx::NetString(failure.reason)));
            text.append({QStringLiteral("These items could not be deleted:\n"), failures});
        }
        // The closing sentence appears only when some items changed, after both lists.
        if (!run.Changed().empty())
            text.append({QStringLiteral("The list now shows what is there."), {}});
    }
    // When nothing needs telling, no box is shown.
    if (text.isEmpty())
        return;
    FittedMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, m_owner);
    box.exec();
}

} // namespace Tallix
