#pragma once

#include "platform/FileLock.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <string>

namespace Tallix {

// One program per registry file. The first start locks a file beside the
// registry, so that every start that would write that registry meets the
// lock, whatever its display or runtime folder. It listens on a local socket
// and notes in the lock file its process, host, display and socket. A later
// start on the same display connects and hands over, so that the running
// program can bring its window to the front; one on another display, or of
// another user, is told where the program runs. Either way it quits before it
// reads or writes the registry. Displays are compared as displays: ":0",
// ":0.0" and "unix:0" name one.
//
// The lock is the kernel's and goes with the process that holds it: a lock
// file left by a program that was killed, or one whose note is empty,
// foreign or unreadable, does not stand in the way of the next start.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First,          // this program runs; later starts hand over to it
        HandedOver,     // another one runs on this display and was asked to come to the front
        AlreadyRunning, // another one runs: on another display, of another user, or out of reach
        Unguarded,      // no lock can be made: this program runs, and another start could too
    };

    // lockFile lies beside the registry file it guards (LockFileFor);
    // display names the display this program shows on (Display).
    SingleInstance(std::string lockFile, const QString& display, QObject* parent = nullptr);
    // The display this program shows on, by its platform: X11's and
    // Wayland's name their display in the environment; any other platform
    // (offscreen) is a display of its own.
    static QString Display();
    // The lock file that guards the registry file registry; empty for a
    // registry without a folder.
    static std::string LockFileFor(const std::string& registry);

    // Takes the lock, or hands over to the program that holds it. A program
    // just starting may not listen yet: it is tried for up to waitMs.
    Start Claim(int waitMs = 3000);

    // After AlreadyRunning: where the running program is, as far as its note tells.
    QString AlreadyRunningText() const;
    // After Unguarded: why there is no lock, and what that means.
    QString UnguardedText() const;

signals:
    // A later start handed over to this program.
    void Activate();

private:
    // How the running program answered a hand-over.
    enum class Answer {
        Accepted,   // it comes to the front
        Refused,    // it runs as another user
        Unreachable // nobody listens there (yet)
    };

    void Listen();
    Answer HandOver(const QString& socketName, int waitMs) const;

    vtx::FileLock m_lock;
    QString m_display;
    QLocalServer m_server;
    // The display of the program that holds the lock, and its host when that
    // is another one; empty while no note was read.
    QString m_runningDisplay;
};

} // namespace Tallix
