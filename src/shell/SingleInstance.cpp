#include "shell/SingleInstance.h"

#include "platform/PathText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QStringList>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace Tallix {

namespace {

// What the lock's holder notes in the lock file, one line each.
struct Holder {
    qint64 pid = 0;
    QString host;
    QString display;
    QString socketName;

    QString Text() const
    {
        return QStringLiteral("%1\n%2\n%3\n%4\n").arg(pid).arg(OneLine(host), OneLine(display), OneLine(socketName));
    }

    // Empty for a note that is not one whole: one being written, one cut
    // short by a full disk, or anything else in the file.
    static std::optional<Holder> Parse(const std::string& note)
    {
        const QStringList lines = QString::fromUtf8(note).split(u'\n');
        if (lines.size() != 5 || !lines[4].isEmpty())
            return std::nullopt;
        bool number = false;
        Holder holder{lines[0].toLongLong(&number), lines[1], lines[2], lines[3]};
        if (!number || holder.pid <= 0 || holder.pid > std::numeric_limits<pid_t>::max())
            return std::nullopt;
        return holder;
    }

    static QString OneLine(QString text)
    {
        for (QChar& c : text) {
            if (c.category() == QChar::Other_Control)
                c = u'_';
        }
        return text;
    }
};

bool Alive(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Whether the process at the other end of a local socket runs as this
// program's user (as the kernel tells, not the peer).
bool SameUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
        peer.uid == ::geteuid();
}

// An X11 display name, "[host]:number[.screen]", as the display it names:
// its host (empty for this machine's own socket, which "unix" names as
// well) and number. The screen does not change the display. Nothing for a
// name of another kind.
std::optional<std::pair<QString, int>> X11Display(const QString& name)
{
    const qsizetype colon = name.lastIndexOf(u':');
    if (colon < 0)
        return std::nullopt;
    QString host = name.left(colon);
    const QStringList parts = name.mid(colon + 1).split(u'.');
    const auto digits = [](const QString& text) {
        return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // "host::N" is a DECnet address, not one of these.
    if (parts.size() > 2 || !std::all_of(parts.begin(), parts.end(), digits) || host.endsWith(u':'))
        return std::nullopt;
    bool number = false;
    const int display = parts[0].toInt(&number);
    if (!number)
        return std::nullopt;
    if (host == QLatin1String("unix"))
        host.clear();
    return std::pair{host.toLower(), display};
}

// Two names of one display: X11's may be written several ways for one.
bool SameDisplay(const QString& a, const QString& b)
{
    const auto x = X11Display(a);
    const auto y = X11Display(b);
    return x && y ? *x == *y : a == b;
}

} // namespace

SingleInstance::SingleInstance(std::string lockFile, const QString& display, QObject* parent)
    : QObject(parent)
    , m_lock(std::move(lockFile))
    , m_display(display)
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            // Any local user can reach the socket (its name is listed for
            // all to see); only this user's starts bring the window forward.
            const bool handOver = SameUser(*socket);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            if (handOver)
                emit Activate();
        }
    });
}

QString SingleInstance::Display()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return qEnvironmentVariable("DISPLAY");
    if (platform.startsWith(QLatin1String("wayland")))
        return qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    return platform;
}

std::string SingleInstance::LockFileFor(const std::string& registry)
{
    // Without a registry folder there is no registry file to guard, and a
    // relative name would lock whatever the working folder holds.
    if (!vtx::PathText::IsAbsolute(registry))
        return {};
    return registry + ".lock";
}

SingleInstance::Start SingleInstance::Claim(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    const QString host = QSysInfo::machineHostName();
    while (true) {
        switch (m_lock.Take()) {
        case vtx::FileLock::Result::Taken: {
            Listen();
            const Holder self{QCoreApplication::applicationPid(), host, m_display, m_server.serverName()};
            if (!m_lock.Write(self.Text().toStdString()))
                qWarning("Cannot write %s: %s; later starts are kept out but cannot bring this one to the front",
                         m_lock.Path().c_str(), m_lock.Error().c_str());
            return Start::First;
        }
        case vtx::FileLock::Result::Failed:
            return Start::Unguarded;
        case vtx::FileLock::Result::Busy:
            break;
        }
        // A note of a process of this host that is gone is the last holder's,
        // read the moment before the new holder empties it.
        const std::optional<Holder> holder = Holder::Parse(m_lock.Read());
        if (holder && (holder->host != host || Alive(holder->pid))) {
            m_runningDisplay = holder->host == host ? holder->display
                                                    : QStringLiteral("%1 of %2").arg(holder->display, holder->host);
            // Its window would come to the front where this user does not look.
            if (holder->host != host || !SameDisplay(holder->display, m_display))
                return Start::AlreadyRunning;
            switch (HandOver(holder->socketName, static_cast<int>(deadline.remainingTime()))) {
            case Answer::Accepted:
                return Start::HandedOver;
            case Answer::Refused:
                return Start::AlreadyRunning;
            case Answer::Unreachable:
                break;
            }
        }
        // A holder of this user's cannot write a note in a file this user
        // may only read: none will come.
        if (!m_lock.Writable() || deadline.hasExpired())
            return Start::AlreadyRunning;
        QThread::msleep(50);
    }
}

QString SingleInstance::AlreadyRunningText() const
{
    if (m_runningDisplay.isEmpty())
        return QStringLiteral("Tallix is already running.");
    return QStringLiteral("Tallix is already running on display %1.").arg(m_runningDisplay);
}

QString SingleInstance::UnguardedText() const
{
    return QStringLiteral("Cannot make the lock file\n%1:\n%2.\n\n"
                          "Another start of Tallix could change the same locations while this one runs.")
        .arg(QString::fromStdString(m_lock.Path()), QString::fromStdString(m_lock.Error()));
}

void SingleInstance::Listen()
{
    // A name in the abstract namespace: no file to be left behind by a
    // program that was killed, no folder that must be writable and no limit
    // of a socket path's length. The name is new at every start and only the
    // note in the lock file tells it.
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    const QString name = QStringLiteral("tallix-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!m_server.listen(name))
        qWarning("Cannot listen on %s: %s; other starts are not handed over", qPrintable(name),
                 qPrintable(m_server.errorString()));
}

SingleInstance::Answer SingleInstance::HandOver(const QString& socketName, int waitMs) const
{
    if (socketName.isEmpty())
        return Answer::Unreachable;
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(qMax(waitMs, 100)))
        return Answer::Unreachable;
    // A program of another user's (root's, on this user's registry) does
    // not take this user's hand-over.
    const Answer answer = SameUser(socket) ? Answer::Accepted : Answer::Refused;
    socket.disconnectFromServer();
    return answer;
}

} // namespace Tallix
