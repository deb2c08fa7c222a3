#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace Tallix {

// One program per user and display. The first start holds a lock file in the
// runtime folder and listens on a local socket beside it; a later start finds
// the lock held, connects and hands over, so that the running program can
// bring its window to the front, and then quits without touching anything.
// A lock left by a program that was killed is stale: its process is gone, and
// the next start takes it over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        First,       // this program runs; later starts hand over to it
        HandedOver,  // another one runs and was asked to come to the front
        Unreachable, // another one holds the lock but could not be reached
    };

    // key names the lock file and the socket in folder.
    SingleInstance(const QString& folder, const QString& key, QObject* parent = nullptr);
    // The key of this user and display.
    static QString Key();

    // Takes the lock, or hands over to the program that holds it. A program
    // just starting may not listen yet: it is tried for up to waitMs.
    Start Claim(int waitMs = 3000);

signals:
    // A later start handed over to this program.
    void Activate();

private:
    void Listen();

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer m_server;
};

} // namespace Tallix
