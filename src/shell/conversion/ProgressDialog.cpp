/*
 * Shows the conversion progress window and turns file counts and percents into one bar. The runner
 * sets the file count, then feeds files done and percent. The bar's value is files done times 100
 * plus the percent, capped at the maximum. Cancel and reject both disable the button and set the
 * worker's cancel flag, through a QPointer that is null once the worker is gone.
 */
#include "shell/conversion/ProgressDialog.h"

#include "shell/conversion/ExportWorker.h"

#include <QIcon>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace Tallix {

namespace {

const QSize ClientSize(385, 109);

} // namespace

ProgressDialog::ProgressDialog(const QString& message, ExportWorker* worker, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_worker(worker)
{
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(QStringLiteral("Converting..."));
    setWindowIcon(QIcon(QStringLiteral(":/icons/convert.svg")));
    setModal(false);
    setSizeGripEnabled(false);
    setFixedSize(ClientSize);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar1"));
    m_progressBar->setGeometry(12, 20, 361, 23);
    m_progressBar->setTextVisible(false);

    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setGeometry(155, 66, 75, 27);
    connect(m_cancelButton, &QPushButton::clicked, this, &ProgressDialog::Cancel);

    // The range covers one file until the runner sets the real count.
    FileCount(1);
    Message(message);
}

void ProgressDialog::FileCount(int count)
{
    m_fileCount = count;
    // A negative count gives an empty range, and 3 files give 0 to 300.
    m_progressBar->setRange(0, std::max(count, 0) * 100);
}

void ProgressDialog::FilesDone(int count)
{
    m_filesDone = count;
    PercentDone(0);
}

void ProgressDialog::PercentDone(int percent)
{
    // Example: 3 files, 1 done and 55 percent give 155. The cap keeps a files-done value that is
    // too large inside the range.
    m_progressBar->setValue(std::min(m_filesDone * 100 + percent, m_progressBar->maximum()));
}

void ProgressDialog::Message(const QString& message)
{
    m_message = message;
    setWindowTitle(QStringLiteral("Converting %1...").arg(message));
}

void ProgressDialog::reject()
{
    Cancel();
}

void ProgressDialog::Cancel()
{
    // The button is disabled at once, so the user sees the request was taken, while the run lasts
    // until the worker stops.
    m_cancelButton->setEnabled(false);
    if (m_worker)
        m_worker->CancelAsync();
}

} // namespace Tallix
