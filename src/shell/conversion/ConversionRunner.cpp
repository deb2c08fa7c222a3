#include "shell/conversion/ConversionRunner.h"

#include "locations/Location.h"
#include "locations/Prompter.h"
#include "shell/TallixViewForm.h"
#include "shell/conversion/ProgressDialog.h"
#include "shell/explorer/LocationsExplorer.h"
#include "ui/StringConversion.h"
#include "ui/WaitCursor.h"

namespace Tallix {

ConversionRunner::ConversionRunner(QWidget* window, std::shared_ptr<FileExporter> exporter,
                                   ExportWorker::Pauses pauses)
    : QObject(window)
    , m_window(window)
    , m_exporter(std::move(exporter))
    , m_pauses(pauses)
{
    m_thread.setObjectName(QStringLiteral("exportWorker"));
}

ConversionRunner::~ConversionRunner()
{
    if (m_worker)
        m_worker->CancelAsync();
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
    delete m_progress;
}

ConversionRunner* ConversionRunner::Install(TallixViewForm& window, std::shared_ptr<FileExporter> exporter,
                                           ExportWorker::Pauses pauses)
{
    auto* runner = new ConversionRunner(&window, std::move(exporter), pauses);
    // The explorer holds drive, folder and logger changes while the window is disabled.
    window.ConvertCommand([runner](TallixViewForm& form) {
        LocationsExplorer* explorer = form.Explorer();
        if (!explorer || !explorer->CurrentLocation())
            return;
        explorer->DropGoneRows();
        if (explorer->CurrentItem())
            runner->Start(*explorer->CurrentLocation(), explorer->CurrentItem(), explorer->CurrentItemList());
    });
    return runner;
}

bool ConversionRunner::Start(const vtx::LocationAdapter& location, const vtx::LocationItemAdapterPtr& current,
                             const vtx::ItemAdapterList& selection)
{
    if (!current || m_worker)
        return false;
    Hold();
    ConversionFiles files;
    for (const vtx::LocationItemAdapterPtr& row : selection) {
        for (const vtx::LocationItemAdapterPtr& file : location.ObtainAllDataFiles(row))
            files.Append(file->Item(), file->DisplayName());
    }
    return Launch(current->DisplayName(), files);
}

bool ConversionRunner::Start(const QString& currentName, const ConversionFiles& files)
{
    if (m_worker)
        return false;
    Hold();
    return Launch(currentName, files);
}

void ConversionRunner::Hold()
{
    m_waitCursor = std::make_unique<vtx::WaitCursor>(m_window);
    if (m_window)
        m_window->setEnabled(false);
}

void ConversionRunner::Release()
{
    if (m_window)
        m_window->setEnabled(true);
    m_waitCursor.reset();
}

bool ConversionRunner::Launch(const QString& currentName, const ConversionFiles& files)
{
    if (files.Empty()) {
        vtx::Prompter::Current()->Message("There were no raw data files selected for conversion.", "No Data Files",
                                          vtx::Prompter::Icon::Error);
        Release();
        return false;
    }

    m_worker = new ExportWorker(m_exporter, m_pauses);
    connect(m_worker, &ExportWorker::StateChanged, this, &ConversionRunner::ShowState, Qt::QueuedConnection);
    connect(m_worker, &ExportWorker::DestinationDone, this,
            [](const std::shared_ptr<vtx::Location>& destination) { destination->RefreshDataList(); },
            Qt::QueuedConnection);
    connect(m_worker, &ExportWorker::Completed, this, &ConversionRunner::Complete, Qt::QueuedConnection);

    // The window exists, with its file count, before the worker can report.
    m_progress = new ProgressDialog(currentName, m_worker, m_window);
    m_progress->FileCount(static_cast<int>(files.Count()));
    m_progress->show();

    if (!m_thread.isRunning())
        m_thread.start();
    m_worker->moveToThread(&m_thread);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, files] { worker->DoWork(files); }, Qt::QueuedConnection);
    return true;
}

void ConversionRunner::ShowState()
{
    if (!m_worker || !m_progress)
        return;
    const ExportWorker::State state = m_worker->TakeState();
    if (state.filesDone != m_progress->FilesDone())
        m_progress->FilesDone(state.filesDone);
    m_progress->PercentDone(state.percent);
    if (!state.name.isEmpty() && state.name != m_progress->Message())
        m_progress->Message(state.name);
}

void ConversionRunner::Complete()
{
    if (m_progress) {
        m_progress->hide();
        delete m_progress;
    }
    Release();
    ReportOutcome();
    // The worker belongs to its thread; it goes there, after its last signal.
    std::exchange(m_worker, nullptr)->deleteLater();
    emit Finished();
}

void ConversionRunner::ReportOutcome() const
{
    const auto& files = m_worker->NotConvertedFiles();
    const QString& cutShort = m_worker->CutShort();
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
    vtx::Prompter::Current()->Message(vtx::StlString(text),
                                      files.empty() ? "Conversion Cancelled" : "Conversion Incomplete",
                                      vtx::Prompter::Icon::Warning);
}

} // namespace Tallix
