#include "shell/WindowJob.h"

#include "ui/WaitCursor.h"

#include <QThread>
#include <QTimer>

#include <utility>

namespace Tallix {

WindowJob::WindowJob(QWidget* owner, QString threadName, QObject* parent)
    : QObject(parent)
    , m_owner(owner)
    , m_threadName(std::move(threadName))
{
}

WindowJob::~WindowJob()
{
    if (m_thread) {
        Cancel();
        m_thread->wait();
        delete m_thread;
    }
    delete m_progress;
    Release();
}

QWidget* WindowJob::Window() const
{
    // The owner may be put into its window only after the job was made.
    return m_owner ? m_owner->window() : nullptr;
}

void WindowJob::Hold()
{
    if (m_waitCursor)
        return;
    m_held = Window();
    m_waitCursor = std::make_unique<vtx::WaitCursor>(m_held);
    if (m_held)
        m_held->setEnabled(false);
}

void WindowJob::Release()
{
    if (m_held)
        m_held->setEnabled(true);
    m_held = nullptr;
    m_waitCursor.reset();
}

bool WindowJob::Run(Command command)
{
    if (m_thread)
        return false;
    Hold();
    m_command = std::move(command);
    m_progress = m_command.progress;
    if (m_progress) {
        // Disabling the window disables the windows it owns made before; its
        // Cancel must still answer.
        m_progress->setEnabled(true);
        if (m_command.showAfter.count() <= 0)
            m_progress->show();
        else
            QTimer::singleShot(m_command.showAfter, m_progress, [progress = m_progress] { progress->show(); });
    }
    m_thread = QThread::create(m_command.body);
    m_thread->setObjectName(m_threadName);
    // Queued to this thread: what the body posted before it returned is
    // delivered first, the progress it reported included.
    connect(m_thread, &QThread::finished, this, &WindowJob::Complete, Qt::QueuedConnection);
    m_thread->start();
    // A system that grants no thread leaves the body not run: the command
    // ends at once with nothing done, and the window is given back.
    if (!m_thread->isRunning() && !m_thread->isFinished())
        QMetaObject::invokeMethod(this, &WindowJob::Complete, Qt::QueuedConnection);
    return true;
}

void WindowJob::Cancel()
{
    if (m_thread && m_command.cancel)
        m_command.cancel();
}

void WindowJob::Complete()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete std::exchange(m_thread, nullptr);
    if (m_progress) {
        m_progress->hide();
        delete m_progress;
    }
    const Command command = std::exchange(m_command, {});
    if (command.taken)
        command.taken();
    Release();
    emit Completed();
}

} // namespace Tallix
