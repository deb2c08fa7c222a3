#include "shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>

#include <unistd.h>

#include <algorithm>

namespace Tallix {

SingleInstance::SingleInstance(const QString& folder, const QString& key, QObject* parent)
    : QObject(parent)
    , m_socketPath(QDir(folder).filePath(key + QStringLiteral(".socket")))
    , m_lock(QDir(folder).filePath(key + QStringLiteral(".lock")))
{
    // The lock is held for as long as the program runs: only a dead owner
    // makes it stale, never its age.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            emit Activate();
        }
    });
}

QString SingleInstance::Key()
{
    // The display the program shows on, by its platform: X11's and Wayland's
    // name their display in the environment, others (offscreen) have one.
    const QString platform = QGuiApplication::platformName();
    QString display;
    if (platform == QLatin1String("xcb"))
        display = qEnvironmentVariable("DISPLAY");
    else if (platform.startsWith(QLatin1String("wayland")))
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString key = QStringLiteral("tallix-%1-%2-%3").arg(::getuid()).arg(platform, display);
    // A Wayland display may be a path; the key is one file name.
    key.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return key;
}

SingleInstance::Start SingleInstance::Claim(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    while (true) {
        if (m_lock.tryLock(0)) {
            Listen();
            return Start::First;
        }
        // A folder where no lock can be made locks nobody out.
        if (m_lock.error() != QLockFile::LockFailedError) {
            qWarning("Cannot make the lock file %s; other starts are not handed over", qPrintable(m_lock.fileName()));
            return Start::First;
        }
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 100)))) {
            socket.disconnectFromServer();
            return Start::HandedOver;
        }
        if (deadline.hasExpired())
            return Start::Unreachable;
        QThread::msleep(50);
    }
}

void SingleInstance::Listen()
{
    // The socket of a program that was killed is left behind; the lock says
    // it is no longer anybody's.
    QLocalServer::removeServer(m_socketPath);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_socketPath))
        qWarning("Cannot listen on %s: %s; other starts are not handed over", qPrintable(m_socketPath),
                 qPrintable(m_server.errorString()));
}

} // namespace Tallix
