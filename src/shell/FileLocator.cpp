/*
 * Paths are shown in the desktop's file manager. ShowItem asks the FileManager1 service over the
 * session D-Bus to show the file selected, when built with QtDBus. If no such service answers, or
 * its call fails, the file's folder is opened through QDesktopServices instead. ShowFolder opens
 * the folder directly. If nothing opens it, a warning names the requested path.
 */
#include "shell/FileLocator.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <QWidget>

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

// Opens folder; shown is what the user asked to see there.
void OpenFolder(const QString& folder, const QString& shown, QWidget* owner)
{
    // openUrl returns false when no handler takes the URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        QMessageBox::warning(owner, QStringLiteral("Locate on Disk"),
                             QStringLiteral("No file manager was found to show:\n%1").arg(shown));
}

#ifdef TALLIX_HAVE_QTDBUS
const QString FileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// The service counts when it is registered now or can be started by bus activation.
bool FileManagerAnswers(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusConnectionInterface* names = bus.interface();
    if (names->isServiceRegistered(FileManagerService))
        return true;
    // An invalid reply, a bus error, counts as no service.
    const QDBusReply<QStringList> activatable = names->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(FileManagerService);
}

// Asks the file manager to show path selected; false when there is none to ask.
// Should the call fail later, the folder is opened instead.
bool ShowItemOverDBus(const QString& path, QWidget* owner)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!FileManagerAnswers(bus))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(FileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       FileManagerService, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, here empty.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The asynchronous call keeps the caller from waiting, and the watcher deletes itself once
    // finished.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [path, owner = QPointer<QWidget>(owner)](QDBusPendingCallWatcher* finished) {
                         if (finished->isError())
                             OpenFolder(QFileInfo(path).path(), path, owner);
                         finished->deleteLater();
                     });
    return true;
}
#endif

} // namespace

void FileLocator::ShowItem(const QString& path, QWidget* owner)
{
#ifdef TALLIX_HAVE_QTDBUS
    // True only means the call was sent; a later failure is handled in the finished callback.
    if (ShowItemOverDBus(path, owner))
        return;
#endif
    OpenFolder(QFileInfo(path).path(), path, owner);
}

void FileLocator::ShowFolder(const QString& path, QWidget* owner)
{
    OpenFolder(path, path, owner);
}

} // namespace Tallix
