#include "shell/explorer/CopyWorker.h"

#include "ui/StringConversion.h"

#include <QCoreApplication>

#include <utility>

namespace Tallix {

CopyWorker::CopyWorker(vtx::LocationAdapterPtr target, vtx::ItemList items, QStringList paths)
    : m_target(std::move(target))
    , m_items(std::move(items))
    , m_paths(std::move(paths))
{
}

void CopyWorker::DoWork()
{
    int done = 0;
    m_batch.cancel = &m_cancel;
    m_batch.proceed = [this, &done](const std::string& source) {
        if (m_cancel.load())
            return false;
        emit FileStarted(done++, vtx::NetString(source));
        return true;
    };
    m_target->CopyIn(m_batch, m_items, m_paths);
    m_batch.proceed = nullptr;
    m_batch.cancel = nullptr;
    // Back to the window's thread, which reads the batch and deletes the worker.
    moveToThread(QCoreApplication::instance()->thread());
    emit Completed();
}

} // namespace Tallix
