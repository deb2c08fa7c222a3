#include "shell/conversion/ExportWorker.h"

#include "datalog/ConversionRun.h"
#include "datalog/DataLog.h"
#include "locations/ItemFactory.h"
#include "locations/Location.h"
#include "locations/LocationType.h"
#include "platform/PathText.h"
#include "ui/LocationItemAdapter.h"
#include "ui/StringConversion.h"

#include <QThread>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Tallix {

namespace {

// Nothing is at path, and that is known for sure.
bool Gone(const std::string& path)
{
    std::error_code error;
    return !std::filesystem::exists(path, error) && !error;
}

} // namespace

ExportWorker::ExportWorker(std::shared_ptr<FileExporter> exporter, Pauses pauses)
    : m_exporter(std::move(exporter))
    , m_pauses(pauses)
{
}

ExportWorker::State ExportWorker::TakeState()
{
    std::lock_guard lock(m_stateMutex);
    m_statePosted = false;
    return m_state;
}

void ExportWorker::Publish(int filesDone, int percent, const QString* name)
{
    bool post = false;
    {
        std::lock_guard lock(m_stateMutex);
        m_state.filesDone = filesDone;
        m_state.percent = std::clamp(percent, 0, 100);
        if (name)
            m_state.name = *name;
        post = !m_statePosted;
        m_statePosted = true;
    }
    if (post)
        emit StateChanged();
}

void ExportWorker::Progress(int percent, const std::string&)
{
    // The window names the file as the selection showed it, not as the engine does.
    Publish(m_filesDone, percent, nullptr);
}

void ExportWorker::DoWork(const ConversionFiles& files)
{
    try {
        ConvertAll(files);
    } catch (...) {
        // Nothing may escape the worker's thread; the run ends as after a
        // failure and the interface gets its window back.
        const auto done = static_cast<std::size_t>(m_filesDone);
        if (done < files.Count()) {
            const QString name = !m_name.isEmpty()
                ? m_name
                : vtx::NetString(vtx::PathText::Leaf(files.Files()[done].item->FilePath()));
            m_notConverted.push_back({name, QStringLiteral("the conversion failed")});
        }
        m_cancelled = true;
    }
}

void ExportWorker::ConvertAll(const ConversionFiles& files)
{
    for (const ConversionFiles::File& file : files.Files()) {
        m_name = file.displayName;
        // The header is taken from the file as it is now, never from an
        // earlier file listed under its name.
        const vtx::LocationItemPtr now = vtx::ItemFactory::AsItIsNow(file.item);
        // A file gone since it was listed is named as not converted, and its row goes after the run.
        m_foundGone = m_foundGone || (!now && Gone(file.item->FilePath()));
        // Named as it comes: the name is read from its header.
        if (m_name.isEmpty())
            m_name = vtx::LocationItemAdapter::DisplayNameOf(now ? *now : *file.item);
        Publish(m_filesDone, 0, &m_name);
        const auto log = std::dynamic_pointer_cast<vtx::DataLog>(now);
        if (!log || !TakeSettings(*log)) {
            m_notConverted.push_back(
                {m_name, vtx::NetString(vtx::qrt7700::ConversionRun::NoSettingsReason(file.item->FilePath()))});
        } else {
            const FileExporter::Result result = m_exporter->Export(*log, vtx::StlString(m_name), *this);
            const QString reason = vtx::NetString(result.reason);
            switch (result.outcome) {
            case FileExporter::Outcome::Converted:
                break;
            case FileExporter::Outcome::Skipped:
                m_notConverted.push_back(
                    {m_name, reason.isEmpty() ? QStringLiteral("the data file cannot be read") : reason});
                break;
            case FileExporter::Outcome::Failed:
                // A file that stopped for the user's cancel did not fail.
                if (!m_cancel.load())
                    m_notConverted.push_back(
                        {m_name, reason.isEmpty() ? QStringLiteral("the conversion failed") : reason});
                break;
            case FileExporter::Outcome::StopRun:
                // An output that could not be written stops the run and says
                // why; the user's cancel or answer needs no words.
                if (!reason.isEmpty())
                    m_notConverted.push_back({m_name, reason});
                m_cutShort = vtx::NetString(result.cutShort);
                m_cancel.store(true);
                break;
            }
        }
        if (m_cancel.load())
            break;
        QThread::msleep(static_cast<unsigned long>(m_pauses.afterFile.count()));
        ++m_filesDone;
        Publish(m_filesDone, 0, nullptr);
    }
    FinishDestination();
    m_cancelled = m_cancel.load();
    if (!m_cancelled)
        QThread::msleep(static_cast<unsigned long>(m_pauses.atEnd.count()));
}

bool ExportWorker::TakeSettings(vtx::DataLog& log)
{
    switch (m_settings.Take(log)) {
    case vtx::RunSettings::Taken::None:
        return false;
    case vtx::RunSettings::Taken::Shared:
        return true;
    case vtx::RunSettings::Taken::Own:
        FinishDestination();
        DestinationOf(log);
        return true;
    }
    return false;
}

void ExportWorker::DestinationOf(vtx::DataLog& log)
{
    std::shared_ptr<vtx::Location> destination = log.Destination();
    if (destination && destination->Type() == vtx::DATA_FOLDER)
        m_destination = std::move(destination);
}

void ExportWorker::FinishDestination()
{
    if (m_destination)
        emit DestinationDone(std::exchange(m_destination, nullptr));
}

} // namespace Tallix
