#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <map>

namespace Tallix {

// Follows registered folders: reports one that disappears (deleted, renamed,
// its disk unmounted) and reports it again when it is back. A folder that is
// gone cannot be watched itself, so the nearest existing folder above it is
// watched as well.
class FolderMonitor : public QObject {
    Q_OBJECT
public:
    explicit FolderMonitor(QObject* parent = nullptr);

    // Starts following folder; whether it exists now is taken as known.
    void Watch(const QString& folder);
    void Unwatch(const QString& folder);

public slots:
    // Looks at every followed folder and reports those that came or went.
    void Recheck();

signals:
    void FolderRemoved(const QString& folder);
    void FolderRestored(const QString& folder);

private:
    static bool Exists(const QString& folder);
    // The folders the watcher must watch now, and only those.
    void UpdateWatches();

    QFileSystemWatcher m_watcher;
    // Followed folder -> it existed when last looked at.
    std::map<QString, bool> m_folders;
};

} // namespace Tallix
