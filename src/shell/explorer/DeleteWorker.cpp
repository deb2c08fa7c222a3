/*
 * Runs a delete on a worker thread, reporting each file and stopping once cancel is set; the final
 * count is stored for any thread to read.
 */
#include "shell/explorer/DeleteWorker.h"

#include "locations/DeleteRun.h"

#include <utility>

namespace Tallix {

DeleteWorker::DeleteWorker(std::shared_ptr<vtx::DeleteRun> run)
    : m_run(std::move(run))
{
}

void DeleteWorker::DoWork()
{
    m_run->Run([this](int deleted) {
        m_deleted.store(deleted);
        if (m_cancel.load())
            return false;
        emit FileStarted(deleted);
        return !m_cancel.load();
    });
    m_deleted.store(m_run->Deleted());
}

} // namespace Tallix
