#include "shell/FileLocator.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#ifdef TALLIX_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#endif

namespace Tallix {

namespace {

#ifdef TALLIX_HAVE_QTDBUS
const QString FileManagerService = QStringLiteral("org.freedesktop.FileManager1");

bool FileManagerAnswers(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusConnectionInterface* names = bus.interface();
    if (names->isServiceRegistered(FileManagerService))
        return true;
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(FileManagerService);
}

// Asks the file manager to show path selected; false when there is none to ask.
// Should the call fail later, the folder is opened instead.
bool ShowItemOverDBus(const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!FileManagerAnswers(bus))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(FileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       FileManagerService, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            FileLocator::ShowFolder(QFileInfo(path).path());
        finished->deleteLater();
    });
    return true;
}
#endif

} // namespace

void FileLocator::ShowItem(const QString& path)
{
#ifdef TALLIX_HAVE_QTDBUS
    if (ShowItemOverDBus(path))
        return;
#endif
    ShowFolder(QFileInfo(path).path());
}

void FileLocator::ShowFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace Tallix
