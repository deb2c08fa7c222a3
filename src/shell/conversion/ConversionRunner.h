#pragma once

#include "shell/conversion/ConversionFiles.h"
#include "shell/conversion/ExportWorker.h"
#include "shell/conversion/FileExporter.h"
#include "shell/conversion/ProgressDialog.h"
#include "ui/LocationAdapter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <memory>

namespace vtx {
class WaitCursor;
}

namespace Tallix {

class TallixViewForm;

// A window's "Convert Data" runs: while one lasts the window shows the wait
// cursor and is disabled, a modeless progress window watches the run, and
// the files are converted on the runner's own thread. Every effect on the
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
    // when a run started.
    bool Start(const vtx::LocationAdapter& location, const vtx::LocationItemAdapterPtr& current,
               const vtx::ItemAdapterList& selection);
    // Converts files collected already; the progress window is named after
    // currentName. False, as above, without files and while a run lasts.
    bool Start(const QString& currentName, const ConversionFiles& files);

    bool IsRunning() const { return m_worker != nullptr; }
    // The running conversion's progress window, or none.
    ProgressDialog* Progress() const { return m_progress; }

signals:
    // The run is over and the window is enabled again.
    void Finished();

private:
    // The window waits and takes no input until the run is over.
    void Hold();
    void Release();
    bool Launch(const QString& currentName, const ConversionFiles& files);
    void ShowState();
    void Complete();
    // One box at the end: the files not converted and why, and the file a
    // cancel left cut short; none when there is nothing to say.
    void ReportOutcome() const;

    QPointer<QWidget> m_window;
    std::shared_ptr<FileExporter> m_exporter;
    ExportWorker::Pauses m_pauses;
    QThread m_thread;
    ExportWorker* m_worker = nullptr;
    QPointer<ProgressDialog> m_progress;
    std::unique_ptr<vtx::WaitCursor> m_waitCursor;
};

} // namespace Tallix
