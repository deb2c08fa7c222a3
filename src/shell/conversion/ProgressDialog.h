#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QProgressBar;
class QPushButton;

namespace Tallix {

class ExportWorker;

// The modeless window that watches a conversion run: a bar over all files
// (each file a hundred steps) and a Cancel button that only asks the worker
// to stop. The window never closes itself; the runner takes it away when the
// worker is done.
class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    ProgressDialog(const QString& message, ExportWorker* worker, QWidget* parent = nullptr);

    int FileCount() const { return m_fileCount; }
    // Also sets the bar's range to count x 100.
    void FileCount(int count);
    int FilesDone() const { return m_filesDone; }
    // Moves the bar's base and puts the current file back to 0 percent.
    void FilesDone(int count);
    // Percent of the current file, on top of the files done.
    void PercentDone(int percent);
    const QString& Message() const { return m_message; }
    void Message(const QString& message);

    // Escape and the close box ask for a cancel like the button does; the
    // window stays until the run is over.
    void reject() override;

private:
    void Cancel();

    QPointer<ExportWorker> m_worker;
    QString m_message;
    int m_fileCount = 1;
    int m_filesDone = 0;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace Tallix
