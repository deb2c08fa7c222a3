#include "shell/conversion/ConversionRunner.h"

#include "locations/Location.h"
#include "locations/Prompter.h"
#include "shell/TallixViewForm.h"
#include "shell/conversion/ProgressDialog.h"
#include "shell/explorer/LocationsExplorer.h"
#include "ui/StringConversion.h"

namespace Tallix {

// Parented to the window, so the window owns and deletes the runner; the job is built on the same
// window.
ConversionRunner::ConversionRunner(QWidget* window, std::shared_ptr<FileExporter> exporter,
                                   ExportWorker::Pauses pauses)
    : QObject(window)
    , m_exporter(std::move(exporter))
    , m_pauses(pauses)
    , m_job(window, QStringLiteral("exportWorker"))
{
    // Each Completed signal ends a run here, and Complete reads the worker's results before
    // dropping it.
    connect(&m_job, &WindowJob::Completed, this, &ConversionRunner::Complete);
}

ConversionRunner::~ConversionRunner() = default;

ConversionRunner* ConversionRunner::Install(TallixViewForm& window, std::shared_ptr<FileExporter> exporter,
                                           ExportWorker::Pauses pauses)
{
    // No delete is needed, because the window is this runner's QObject parent.
    auto* runner = new ConversionRunner(&window, std::move(exporter), pauses);
    // The explorer holds drive, folder and logger changes while the window is disabled.
    // Nothing is looked up on disk before the run starts: its worker meets
    // files gone since they were listed, whose rows go afterwards.
    window.ConvertCommand([runner](TallixViewForm& form) {
        LocationsExplorer* explorer = form.Explorer();
        // Without a location or a current row, the command does nothing.
        if (explorer && explorer->CurrentLocation() && explorer->CurrentItem())
            runner->Start(*explorer->CurrentLocation(), explorer->CurrentItem(), explorer->CurrentItemList());
    });
    // The window is the connection's context, so the lambda's reference to it is never used after
    // the window is gone.
    connect(runner, &ConversionRunner::FilesGone, &window, [&window] {
        if (LocationsExplorer* explorer = window.Explorer())
            explorer->DropGoneRows();
    });
    return runner;
}

bool ConversionRunner::Start(const vtx::LocationAdapter& location, const vtx::LocationItemAdapterPtr& current,
                             const vtx::ItemAdapterList& selection)
{
    // A Start made while a run lasts is refused, not queued. The job is held only after these
    // checks, so a refused Start leaves it as it was.
    if (!current || m_job.Running())
        return false;
    // The job is held before the files are collected, so Launch must release it on every path that
    // does not run.
    m_job.Hold();
    // Only the current row's name is needed to start; the worker names each
    // file as it goes, which takes reading its header.
    ConversionFiles files;
    for (const vtx::LocationItemAdapterPtr& row : selection) {
        // A folder row yields every data file below it. Append drops repeats by path, so the first
        // row to name a file fixes its place.
        for (const vtx::LocationItemPtr& file : location.DataFilesOf(row->Item()))
            files.Append(file);
    }
    return Launch(current->DisplayName(), files);
}

bool ConversionRunner::Start(const QString& currentName, const ConversionFiles& files)
{
    if (m_job.Running())
        return false;
    m_job.Hold();
    return Launch(currentName, files);
}

bool ConversionRunner::Launch(const QString& currentName, const ConversionFiles& files)
{
    // Start held the job, and releasing it here gives the window back when no run follows.
    if (files.Empty()) {
        vtx::Prompter::Current()->Message("There were no raw data files selected for conversion.", "No Data Files",
                                          vtx::Prompter::Icon::Error);
        m_job.Release();
        return false;
    }

    // Each run gets a new worker, so no cancel flag, counters or not-converted list carry over
    // from the last run.
    m_worker = std::make_unique<ExportWorker>(m_exporter, m_pauses);
    ExportWorker* worker = m_worker.get();
    // These connections are queued because the worker emits on the job's thread, while the dialog
    // and the lists belong to this one.
    connect(worker, &ExportWorker::StateChanged, this, &ConversionRunner::ShowState, Qt::QueuedConnection);
    connect(worker, &ExportWorker::DestinationDone, this,
            [](const std::shared_ptr<vtx::Location>& destination) { destination->RefreshDataList(); },
            Qt::QueuedConnection);

    // The window exists, with its file count, before the worker can report.
    auto* progress = new ProgressDialog(currentName, worker, m_job.Window());
    progress->FileCount(static_cast<int>(files.Count()));
    WindowJob::Command command;
    // files is captured by value, so the body keeps its own list whatever becomes of the caller's.
    command.body = [worker, files] { worker->DoWork(files); };
    command.progress = progress;
    // Cancel only sets the worker's flag, and the worker stops at its next check.
    command.cancel = [worker] { worker->CancelAsync(); };
    m_job.Run(std::move(command));
    return true;
}

void ConversionRunner::ShowState()
{
    ProgressDialog* progress = Progress();
    // A signal queued before Complete dropped the worker may still arrive, and it is then ignored.
    if (!m_worker || !progress)
        return;
    const ExportWorker::State state = m_worker->TakeState();
    // Setting FilesDone puts the bar back to 0 percent of the file, so it is set only on a change.
    // Example: with five files, a state of 2 done at 40 percent shows 240 on a bar ranging 0 to
    // 500.
    if (state.filesDone != progress->FilesDone())
        progress->FilesDone(state.filesDone);
    progress->PercentDone(state.percent);
    // An empty name keeps the title the window was opened with.
    if (!state.name.isEmpty() && state.name != progress->Message())
        progress->Message(state.name);
}

void ConversionRunner::Complete()
{
    // The outcome is reported before the worker is dropped, because the report reads its lists.
    ReportOutcome();
    // FoundGone is read now, for the same reason.
    const bool gone = m_worker->FoundGone();
    m_worker.reset();
    if (gone)
        emit FilesGone();
    emit Finished();
}

void ConversionRunner::ReportOutcome() const
{
    const auto& files = m_worker->NotConvertedFiles();
    const QString& cutShort = m_worker->CutShort();
    // When no file failed and none was cut short, no box is shown.
    if (files.empty() && cutShort.isEmpty())
        return;
    QString text;
    if (!files.empty()) {
        text = QStringLiteral("These files were not converted:\n");
        for (const ExportWorker::NotConverted& file : files)
            text += QStringLiteral("\n%1: %2").arg(file.name, file.reason);
        if (!cutShort.isEmpty())
            text += QStringLiteral("\n\n");
    }
    text += cutShort;
    // The box is titled Cancelled only when it holds just the cut-short text; any listed file
    // makes it Incomplete.
    vtx::Prompter::Current()->Message(vtx::StlString(text),
                                      files.empty() ? "Conversion Cancelled" : "Conversion Incomplete",
                                      vtx::Prompter::Icon::Warning);
}

} // namespace Tallix
