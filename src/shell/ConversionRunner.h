#pragma once

#include "shell/ConversionFiles.h"
#include "shell/ExportWorker.h"
#include "shell/FileExporter.h"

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

class ProgressDialog;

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

    // Starts converting files; the progress window is named after
    // currentName. With no files, says so and returns false; also false
    // while a run lasts.
    bool Start(const QString& currentName, const ConversionFiles& files);

    bool IsRunning() const { return m_worker != nullptr; }
    // The running conversion's progress window, or none.
    ProgressDialog* Progress() const { return m_progress; }

signals:
    // The run is over and the window is enabled again.
    void Finished();

private:
    void ShowState();
    void Complete();
    void ReportNotConverted() const;

    QPointer<QWidget> m_window;
    std::shared_ptr<FileExporter> m_exporter;
    ExportWorker::Pauses m_pauses;
    QThread m_thread;
    ExportWorker* m_worker = nullptr;
    QPointer<ProgressDialog> m_progress;
    std::unique_ptr<vtx::WaitCursor> m_waitCursor;
};

} // namespace Tallix
