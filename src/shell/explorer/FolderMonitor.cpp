#include "shell/explorer/FolderMonitor.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace Tallix {

namespace {

// The nearest folder above folder that exists, or empty when none does.
QString ExistingAncestor(const QString& folder)
{
    QString path = QDir::cleanPath(folder);
    while (true) {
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

void FolderMonitor::Watch(const QString& folder)
{
    m_folders[folder] = Exists(folder);
    UpdateWatches();
}

void FolderMonitor::Unwatch(const QString& folder)
{
    if (m_folders.erase(folder))
        UpdateWatches();
}

void FolderMonitor::Recheck()
{
    QList<QString> removed;
    QList<QString> restored;
    for (auto& [folder, existed] : m_folders) {
        const bool exists = Exists(folder);
        if (exists != existed)
            (exists ? restored : removed).append(folder);
        existed = exists;
    }
    UpdateWatches();
    // Reported once the new state is kept, so receivers may watch or unwatch folders.
    for (const QString& folder : removed)
        emit FolderRemoved(folder);
    for (const QString& folder : restored)
        emit FolderRestored(folder);
}

void FolderMonitor::UpdateWatches()
{
    QSet<QString> wanted;
    for (const auto& [folder, existed] : m_folders) {
        // The folder itself tells of its own removal or renaming; the folder above it of its return.
        if (Exists(folder))
            wanted.insert(QDir::cleanPath(folder));
        if (const QString above = ExistingAncestor(folder); !above.isEmpty())
            wanted.insert(above);
    }
    const QStringList watched = m_watcher.directories();
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            m_watcher.removePath(path);
    }
    for (const QString& path : wanted) {
        if (!watched.contains(path))
            m_watcher.addPath(path);
    }
}

} // namespace Tallix
