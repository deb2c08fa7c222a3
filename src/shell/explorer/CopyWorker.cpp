/*
 * Runs one drop's copy on a worker thread: DoWork hooks the batch's cancel flag and per-file
 * callback, lets the repository copy, then unhooks both and signals Completed.
 */
#include "shell/explorer/CopyWorker.h"

#include "locations/Repository.h"
#include "ui/StringConversion.h"

#include <utility>

namespace Tallix {

CopyWorker::CopyWorker(std::shared_ptr<vtx::Repository> folder, vtx::CopySources sources,
                       std::vector<std::string> paths)
    : m_folder(std::move(folder))
    , m_sources(std::move(sources))
    , m_paths(std::move(paths))
{
}

void CopyWorker::DoWork()
{
    m_batch.cancel = &m_cancel;
    // The counts are read before this file starts, so they cover only earlier files; returning
    // false stops the run.
    m_batch.proceed = [this](const std::string& source) {
        if (m_cancel.load())
            return false;
        emit FileStarted(static_cast<int>(m_batch.copies.size()), static_cast<int>(m_batch.failures.size()),
                         vtx::NetString(source));
        return true;
    };
    try {
        m_folder->CollectDataLogs(m_batch, m_sources, m_paths);
    } catch (const std::exception& error) {
        // Nothing may escape the worker's thread: what was copied is listed,
        // and the rest is told as not copied.
        m_folder->Flush(m_batch);
        m_batch.failures.push_back({m_folder->Path(), error.what()});
    }
    // Cleared before Completed, so the window's thread, reading the batch, finds no callback into
    // this worker.
    m_batch.proceed = nullptr;
    m_batch.cancel = nullptr;
    emit Completed();
}

} // namespace Tallix
