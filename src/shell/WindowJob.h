#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QThread;

namespace vtx {
class WaitCursor;
}

namespace Tallix {

// One long command of the main window (a copy into a data folder, a
// conversion, a delete) run on a thread of its own, so that the window keeps
// drawing. While it runs the window shows the wait cursor and is disabled:
// it takes no input, and the explorer holds drive, folder and logger changes
// meanwhile. A modeless progress window watches the command; its Cancel only
// asks the command's body to stop.
//
// The body gets plain values and reads nothing the window shows. Once it
// returned, the job ends on the window's thread, in this order: the progress
// window goes, the command takes in what the body did (Command::taken: rows
// listed or taken out), the window is given back, which applies the changes
// it held, and Completed is emitted, after which the command may say how it
// went.
class WindowJob : public QObject {
    Q_OBJECT
public:
    struct Command {
        // Runs on the job's thread.
        std::function<void()> body;
        // Shown once showAfter has passed, unless the command ended before;
        // the job owns it from now on and deletes it at the end.
        QWidget* progress = nullptr;
        std::chrono::milliseconds showAfter{0};
        // Asks the body to stop; called on the window's thread (Cancel, or
        // the job's end with its owner).
        std::function<void()> cancel;
        // On the window's thread after the body, while the window is still held.
        std::function<void()> taken;
    };

    // owner: its window is the one held; names the thread for debuggers.
    WindowJob(QWidget* owner, QString threadName, QObject* parent = nullptr);
    // Asks a command that still runs to stop and waits for its body.
    ~WindowJob() override;

    // The window waits and takes no input. Run holds it too; a command that
    // collects its work first holds it earlier, and gives it back by Release
    // when it does not run after all.
    void Hold();
    void Release();

    // Runs the command; false while another one runs (nothing is started).
    bool Run(Command command);
    bool Running() const { return m_thread != nullptr; }
    // The running command's progress window, shown or not yet; none when idle.
    QWidget* Progress() const { return m_progress; }
    // Asks the running command to stop, as its Cancel does.
    void Cancel();
    // The window the job holds: its owner's; progress windows belong to it.
    QWidget* Window() const;

signals:
    // The command ended and the window was given back.
    void Completed();

private:
    void Complete();

    QPointer<QWidget> m_owner;
    QString m_threadName;
    QThread* m_thread = nullptr;
    Command m_command;
    QPointer<QWidget> m_progress;
    QPointer<QWidget> m_held;
    std::unique_ptr<vtx::WaitCursor> m_waitCursor;
};

} // namespace Tallix
