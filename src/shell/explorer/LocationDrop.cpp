/*
 * Takes drops of files or explorer rows onto a location and carries them out after the drop event
 * returns. Drop checks the drop, sets m_busy and queues Apply. A data folder gets a copy run as a
 * WindowJob with a CopyWorker; any other location takes each row or path through Add at once. Both
 * paths end in Finish, which signals Added, reports a deployment for a card or logger, lists the
 * failures, clears m_busy and signals Finished. Between Drop and Finish, Accepts refuses every
 * drop.
 */
#include "shell/explorer/LocationDrop.h"

#include "shell/explorer/CopyWorker.h"
#include "shell/explorer/ItemDragData.h"

#include "locations/CopySource.h"
#include "locations/FileKind.h"
#include "locations/LocationType.h"
#include "ui/FittedMessageBox.h"
#include "ui/StringConversion.h"

#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QUrl>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace Tallix {

namespace {

bool IsSettingsFileName(const QString& path)
{
    // The path is converted to a std::string and judged by FileKind.
    return vtx::FileKind::IsSettingsFile(vtx::StlString(path));
}

} // namespace

LocationDrop::LocationDrop(QWidget* owner)
    : QObject(owner)
    , m_owner(owner)
    , m_job(owner, QStringLiteral("copyWorker"))
{
    // The job's completion ends a copy; only StartCopy runs this job.
    connect(&m_job, &WindowJob::Completed, this, &LocationDrop::CompleteCopy);
}

LocationDrop::~LocationDrop() = default;

bool LocationDrop::Accepts(const vtx::LocationAdapter& location, const QMimeData& data) const
{
    // A drop with no URLs, or any drop while another is still being handled, is refused.
    if (m_busy || !data.hasUrls() || data.urls().isEmpty())
        return false;
    // Only the first URL decides the kind. Example: on a data folder, a data file followed by a
    // settings file is accepted, but a settings file first refuses the whole drop.
    const bool settings = IsSettingsFileName(data.urls().constFirst().toLocalFile());
    if (location.Type() == vtx::DATA_FOLDER)
        return !settings;
    // Any location that is not a data folder takes only settings, and only while it reports ready.
    return settings && location.IsReady();
}

bool LocationDrop::Drop(const vtx::LocationAdapterPtr& location, const QMimeData& data)
{
    if (!location || !Accepts(*location, data))
        return false;
    // A card or a logger holds one set of settings: of several files each
    // would replace the one before, and only the last would stay.
    if (location->Type() != vtx::DATA_FOLDER && location->Type() != vtx::SETTINGS_FOLDER && data.urls().size() > 1) {
        // Queued, so the box appears after the drop handling returns. The name is copied into the
        // lambda.
        QMetaObject::invokeMethod(
            this, [this, name = location->Name()] { ReportSeveralSettingsFiles(name); }, Qt::QueuedConnection);
        return false;
    }
    // Rows dragged from the item list bring their items, taken when the drag
    // began; files from elsewhere come by path.
    const auto* dragged = qobject_cast<const ItemDragData*>(&data);
    vtx::ItemAdapterList rows = dragged ? dragged->Items() : vtx::ItemAdapterList();
    QStringList paths;
    // When rows came, the URLs are ignored, since they name the same files.
    if (rows.empty()) {
        for (const QUrl& url : data.urls()) {
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        }
    }
    // Set before queuing, so a second drop that arrives before Apply runs is refused.
    m_busy = true;
    // The captured location pointer keeps the adapter alive until Apply runs.
    QMetaObject::invokeMethod(
        this, [this, location, rows = std::move(rows), paths] { Apply(location, rows, paths); },
        Qt::QueuedConnection);
    return true;
}

void LocationDrop::Apply(const vtx::LocationAdapterPtr& location, const vtx::ItemAdapterList& rows,
                         const QStringList& paths)
{
    if (location->Type() == vtx::DATA_FOLDER) {
        StartCopy(location, rows, paths);
        return;
    }
    bool added = false;
    bool refused = false;
    vtx::CopyFailures failures;
    // Example: three paths with one failing give added true and refused true, so deployed is false
    // and the deployment box reports a failure.
    const auto tally = [&](bool done) {
        added = added || done;
        refused = refused || !done;
    };
    for (const vtx::LocationItemAdapterPtr& row : rows)
        tally(location->Add(*row, &failures));
    for (const QString& path : paths)
        tally(location->Add(path, &failures));
    // Deployed means something was added and nothing was refused.
    Finish(location, added, added && !refused, failures);
}

void LocationDrop::StartCopy(const vtx::LocationAdapterPtr& location, const vtx::ItemAdapterList& rows,
                             const QStringList& paths)
{
    const std::shared_ptr<vtx::Repository> folder = location->DataFolder();
    // With no data folder, Finish runs with nothing added and no failures; a data folder gets no
    // deployment box.
    if (!folder) {
        Finish(location, false, false, {});
        return;
    }
    // What the worker needs of the rows, as plain values: it reads no item.
    vtx::CopySources sources;
    for (const vtx::LocationItemAdapterPtr& row : rows) {
        // Rows without an item contribute nothing to the copy.
        if (row->Item())
            vtx::CopySource::Append(sources, *row->Item());
    }
    std::vector<std::string> files;
    for (const QString& path : paths)
        files.push_back(vtx::StlString(path));

    // Both are kept until CompleteCopy: the job's steps read them after StartCopy returns.
    m_target = location;
    m_worker = std::make_unique<CopyWorker>(folder, std::move(sources), std::move(files));
    CopyWorker* worker = m_worker.get();

    // A range of 0 to 0 shows a busy indicator, and a minimum duration of 0 shows the dialog at
    // once.
    auto* progress = new QProgressDialog(QStringLiteral("Copying files to %1...").arg(location->Name()),
                                         QStringLiteral("Cancel"), 0, 0, m_job.Window());
    progress->setObjectName(QStringLiteral("copyProgress"));
    progress->setWindowTitle(QStringLiteral("Copying Files"));
    progress->setWindowModality(Qt::NonModal);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    connect(progress, &QProgressDialog::canceled, worker, [worker] { worker->CancelAsync(); },
            Qt::DirectConnection);
    // The dialog is the context object, so the label is updated in the dialog's thread, and the
    // connection ends when the dialog is destroyed.
    connect(worker, &CopyWorker::FileStarted, progress, [progress](int copied, int failed, const QString& path) {
        progress->setLabelText(failed == 0 ? QStringLiteral("%1 files copied. Copying %2...").arg(copied).arg(path)
                                           : QStringLiteral("%1 files copied, %2 not copied. Copying %3...")
                                                 .arg(copied)
                                                 .arg(failed)
                                                 .arg(path));
    });

    WindowJob::Command command;
    command.body = [worker] { worker->DoWork(); };
    command.progress = progress;
    command.cancel = [worker] { worker->CancelAsync(); };
    // What was copied, a cancelled copy's files too, is listed before the
    // window applies the changes it held meanwhile.
    command.taken = [this] { m_added = m_target->Place(m_worker->Batch()); };
    // Emitted before Run, so any connections exist before the body starts.
    emit CopyStarted(worker);
    m_job.Run(std::move(command));
}

void LocationDrop::CompleteCopy()
{
    const vtx::LocationAdapterPtr location = std::exchange(m_target, nullptr);
    // Both members are emptied. The failures are copied out before the worker, held only by the
    // returned pointer, is destroyed at the end of this statement.
    const vtx::CopyFailures failures = std::exchange(m_worker, nullptr)->Batch().failures;
    // A copy into a data folder gets no deployment box, so passing m_added as deployed changes
    // nothing shown.
    Finish(location, m_added, m_added, failures);
}

void LocationDrop::Finish(const vtx::LocationAdapterPtr& location, bool added, bool deployed,
                          const vtx::CopyFailures& failures)
{
    // Added is emitted only when something actually went in.
    if (added)
        emit Added(location.get());
    // Settings dropped on a card or a logger are deployed there, and told as Deploy tells it.
    if (location->Type() == vtx::SD_DRIVE || location->Type() == vtx::LOGGER_DEVICE)
        ReportDeployment(*location, deployed);
    if (!failures.empty())
        ReportNotCopied(location->Name(), failures);
    // Cleared only after every box is closed, so no drop is accepted while one is showing.
    m_busy = false;
    emit Finished();
}

void LocationDrop::ReportDeployment(const vtx::LocationAdapter& target, bool deployed)
{
    const QString caption = QStringLiteral("Settings Deployment");
    // A failed deployment gets one critical box, and no success text.
    if (!deployed) {
        QMessageBox box(QMessageBox::Critical, caption + QStringLiteral("--Failed"),
                        QStringLiteral("Failed to deploy settings to ") + target.Name() + QStringLiteral("."),
                        QMessageBox::Ok, m_owner);
        box.exec();
        return;
    }
    // The names are put in as they are: a name is never read as a format.
    QString text;
    // A logger's text adds its serial number and warns against Load.
    if (target.Type() == vtx::LOGGER_DEVICE) {
        text = QStringLiteral("The logger settings were successfully deployed to:\n ") + target.Name() +
               QStringLiteral(" (SN:") + target.SerialNo() + QStringLiteral(").\n\n") +
               QStringLiteral("Please disconnect device before pressing 'Start' to begin logging.\n") +
               QStringLiteral("WARNING: Do NOT press 'Load' or you will overwrite the device's settings.");
    } else {
        text = QStringLiteral("The logger settings were successfully deployed to: ") + target.Name() +
               QStringLiteral(".\n\n") +
               QStringLiteral("Please insert SD card to device and press 'Load' to update the\n") +
               QStringLiteral("devices settings.");
    }
    QMessageBox box(QMessageBox::Information, caption + QStringLiteral("--Successful"), text, QMessageBox::Ok,
                    m_owner);
    box.exec();
}

void LocationDrop::ReportSeveralSettingsFiles(const QString& targetName)
{
    // Reached through a queued call from Drop, after m_busy was left unset, so another drop can
    // follow.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Settings Deployment"),
                    QStringLiteral("Drop one settings file.\n\n") + targetName +
                        QStringLiteral(" takes one settings file at a time; nothing was deployed."),
                    QMessageBox::Ok, m_owner);
    box.exec();
}

void LocationDrop::ReportNotCopied(const QString& locationName, const vtx::CopyFailures& failures)
{
    // A box of many files names those that fit the screen; its details hold them all.
    QStringList files;
    // Each failure becomes one "path: reason" line.
    for (const vtx::CopyFailure& failure : failures)
        files.append(QStringLiteral("%1: %2").arg(vtx::NetString(failure.path), vtx::NetString(failure.reason)));
    FittedMessageBox box(QMessageBox::Warning, QStringLiteral("Copy Incomplete"),
                         {{QStringLiteral("These files were not copied to %1:\n").arg(locationName), files}},
                         QMessageBox::Ok, m_owner);
    box.exec();
}

} // namespace Tallix
