#pragma once

#include "datalog/ExportMonitor.h"
#include "datalog/RunSettings.h"
#include "shell/conversion/ConversionFiles.h"
#include "shell/conversion/FileExporter.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace vtx {
class DataLog;
class Location;
} // namespace vtx

namespace Tallix {

// The body of a conversion run, run on the thread of the runner's job: it
// names and converts the files one after the other, lets files of the same settings
// image share one settings object, and reports what it does by queued signals.
//
// Progress is coalesced: the worker only keeps the latest state and posts a
// signal when none is waiting, so a file of millions of scans never queues
// more than one progress event however fast its blocks go. Cancel requests
// come from any thread through an atomic flag, read before and after every
// block and after every file.
class ExportWorker : public QObject, private vtx::ExportMonitor {
    Q_OBJECT
public:
    // The breathing pauses of a run: after each file, and at the end of a run
    // that was not cancelled, so the last progress can be seen.
    struct Pauses {
        std::chrono::milliseconds afterFile{100};
        std::chrono::milliseconds atEnd{500};
    };

    // What the user sees of the run's state, taken by the progress window.
    struct State {
        int filesDone = 0;
        int percent = 0;
        QString name;
    };

    // A file that was not converted, and why.
    struct NotConverted {
        QString name;
        QString reason;
    };

    ExportWorker(std::shared_ptr<FileExporter> exporter, Pauses pauses);

    // Any thread: asks the run to stop after the current block.
    void CancelAsync() { m_cancel.store(true); }
    bool CancellationPending() const { return m_cancel.load(); }

    // The latest state; clears the waiting mark, so the next change signals again.
    State TakeState();
    // Read after DoWork returned: files that were skipped or failed, in run order.
    const std::vector<NotConverted>& NotConvertedFiles() const { return m_notConverted; }
    // Read after DoWork returned: what to tell of the file the cancel left
    // cut short; empty when none.
    const QString& CutShort() const { return m_cutShort; }
    bool Cancelled() const { return m_cancelled; }
    // Read after DoWork returned: files gone since they were listed were met.
    bool FoundGone() const { return m_foundGone; }

    // The run itself, on the worker's thread.
    void DoWork(const ConversionFiles& files);

signals:
    // The state changed since it was last taken.
    void StateChanged();
    // The data files of a destination folder were written to; its list
    // wants refreshing (on the interface's thread, which owns the lists).
    void DestinationDone(std::shared_ptr<vtx::Location> destination);

private:
    void Progress(int percent, const std::string& name) override;
    bool CancelRequested() override { return m_cancel.load(); }

    void ConvertAll(const ConversionFiles& files);
    // Shares or replaces the current settings for the file; false when it has none.
    bool TakeSettings(vtx::DataLog& log);
    void DestinationOf(vtx::DataLog& log);
    void FinishDestination();
    void Publish(int filesDone, int percent, const QString* name);

    std::shared_ptr<FileExporter> m_exporter;
    Pauses m_pauses;
    std::atomic<bool> m_cancel{false};

    std::mutex m_stateMutex;
    State m_state;
    bool m_statePosted = false;

    // Worker thread only, until DoWork returned.
    int m_filesDone = 0;
    vtx::RunSettings m_settings;
    std::shared_ptr<vtx::Location> m_destination;
    std::vector<NotConverted> m_notConverted;
    QString m_cutShort;
    bool m_cancelled = false;
    bool m_foundGone = false;
    // The file being converted, as the user is shown it.
    QString m_name;
};

} // namespace Tallix
