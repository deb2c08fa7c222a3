#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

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
    struct Followed {
        bool existed = false;
        // The paths watched for this folder: itself while it exists, the nearest existing folder above it.
        QStringList watches;
    };

    static bool Exists(const QString& folder);
    static QStringList WatchesFor(const QString& folder, bool exists);
    // Counted, so that folders sharing a parent keep its watch until the last of them lets go.
    void Hold(const QStringList& paths);
    void Release(const QStringList& paths);

    QFileSystemWatcher m_watcher;
    std::map<QString, Followed> m_folders;
    QHash<QString, int> m_holders;
};

} // namespace Tallix
