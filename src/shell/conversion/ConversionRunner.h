#pragma once

#include "shell/conversion/ConversionFiles.h"
#include "shell/conversion/ExportWorker.h"
#include "shell/conversion/FileExporter.h"
#include "shell/conversion/ProgressDialog.h"
#include "shell/WindowJob.h"
#include "ui/LocationAdapter.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

namespace Tallix {

class TallixViewForm;

// A window's "Convert Data" runs: each is a job of the window (WindowJob):
// while one lasts the window shows the wait cursor and is disabled, a
// modeless progress window watches the run, and the files are converted on
// the job's thread. Every effect on the
// windows happens on the interface's thread: progress arrives by queued
// signals, and the questions an export raises go through the model's
// prompter, whose interface implementation shows them on this thread while
// the worker waits.
class ConversionRunner : public QObject {
    Q_OBJECT
public:
    ConversionRunner(QWidget* window, std::shared_ptr<FileExporter> exporter,
                     ExportWorker::Pauses pauses = ExportWorker::Pauses());
    // Cancels a run that still lasts and waits for the worker.
    ~ConversionRunner() override;

    // Gives the main window its "Convert Data" over the explorer's selection,
    // run by a runner the window owns.
    static ConversionRunner* Install(TallixViewForm& window, std::shared_ptr<FileExporter> exporter,
                                     ExportWorker::Pauses pauses = ExportWorker::Pauses());

    // The window's "Convert Data": converts the data files of the selected
    // rows of location, taken in row order, a folder row giving every data
    // file below it; a file comes once however often the rows name it. The
    // progress window is named after the current row. Nothing happens
    // without a current row; without data files the user is told so. True
    // when a run started. Nothing is read from disk before the run: the
    // worker names each file as it converts it.
    bool Start(const vtx::LocationAdapter& location, const vtx::LocationItemAdapterPtr& current,
               const vtx::ItemAdapterList& selection);
    // Converts files collected already; the progress window is named after
    // currentName. False, as above, without files and while a run lasts.
    bool Start(const QString& currentName, const ConversionFiles& files);

    bool IsRunning() const { return m_job.Running(); }
    // The running conversion's progress window, or none.
    ProgressDialog* Progress() const { return qobject_cast<ProgressDialog*>(m_job.Progress()); }

signals:
    // The run found files gone since they were listed (and named them as
    // not converted); their rows are to go. Before Finished.
    void FilesGone();
    // The run is over and the window is enabled again.
    void Finished();

private:
    bool Launch(const QString& currentName, const ConversionFiles& files);
    void ShowState();
    void Complete();
    // One box at the end: the files not converted and why, and the file a
    // cancel left cut short; none when there is nothing to say.
    void ReportOutcome() const;

    std::shared_ptr<FileExporter> m_exporter;
    ExportWorker::Pauses m_pauses;
    // The run's worker outlives the job's thread, which runs its body.
    std::unique_ptr<ExportWorker> m_worker;
    WindowJob m_job;
};

} // namespace Tallix
