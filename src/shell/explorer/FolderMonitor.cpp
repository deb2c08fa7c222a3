/*
 * Reports when followed folders disappear or come back, using a watcher that can only see folders
 * that exist. Each followed folder holds watches on itself, when present, and on its nearest
 * existing ancestor; watched paths are counted across folders, so a shared ancestor is added once
 * and removed with its last holder. Any change in a watched folder triggers Recheck, which
 * compares existence with what was recorded, moves the watches and emits the differences.
 */
#include "shell/explorer/FolderMonitor.h"

#include <QDir>
#include <QFileInfo>

namespace Tallix {

namespace {

// The nearest folder above folder that exists, or empty when none does.
QString ExistingAncestor(const QString& folder)
{
    QString path = QDir::cleanPath(folder);
    while (true) {
        // A root's parent path is the root itself, which ends the climb: for /a/b with only /
        // existing, the loop returns /.
        const QString up = QFileInfo(path).path();
        if (up == path)
            return {};
        path = up;
        if (QFileInfo(path).isDir())
            return path;
    }
}

} // namespace

FolderMonitor::FolderMonitor(QObject* parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderMonitor::Recheck);
}

bool FolderMonitor::Exists(const QString& folder)
{
    return QFileInfo(folder).isDir();
}

QStringList FolderMonitor::WatchesFor(const QString& folder, bool exists)
{
    // The folder itself tells of its own removal or renaming; the folder above it of its return.
    QStringList paths;
    if (exists)
        paths.append(QDir::cleanPath(folder));
    if (const QString above = ExistingAncestor(folder); !above.isEmpty())
        paths.append(above);
    return paths;
}

void FolderMonitor::Hold(const QStringList& paths)
{
    for (const QString& path : paths) {
        // The post-increment compares the old count, so only the first holder adds the path to the
        // watcher.
        if (m_holders[path]++ == 0)
            m_watcher.addPath(path);
    }
}

void FolderMonitor::Release(const QStringList& paths)
{
    for (const QString& path : paths) {
        const auto holder = m_holders.find(path);
        if (holder == m_holders.end() || --holder.value() > 0)
            continue;
        m_holders.erase(holder);
        m_watcher.removePath(path);
    }
}

void FolderMonitor::Watch(const QString& folder)
{
    const bool exists = Exists(folder);
    Followed& followed = m_folders[folder];
    QStringList watches = WatchesFor(folder, exists);
    // Holding the new watches before releasing the old keeps a path found in both sets watched
    // throughout instead of removed and added again.
    Hold(watches);
    Release(followed.watches);
    followed = {exists, std::move(watches)};
}

void FolderMonitor::Unwatch(const QString& folder)
{
    const auto followed = m_folders.find(folder);
    if (followed == m_folders.end())
        return;
    Release(followed->second.watches);
    m_folders.erase(followed);
}

void FolderMonitor::Recheck()
{
    QList<QString> removed;
    QList<QString> restored;
    for (auto& [folder, followed] : m_folders) {
        const bool exists = Exists(folder);
        if (exists != followed.existed)
            (exists ? restored : removed).append(folder);
        QStringList watches = WatchesFor(folder, exists);
        Hold(watches);
        Release(followed.watches);
        followed = {exists, std::move(watches)};
    }
    // Reported once the new state is kept, so receivers may watch or unwatch folders.
    for (const QString& folder : removed)
        emit FolderRemoved(folder);
    for (const QString& folder : restored)
        emit FolderRestored(folder);
}

} // namespace Tallix
