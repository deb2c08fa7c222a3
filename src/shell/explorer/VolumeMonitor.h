#pragma once

#include "platform/VolumeInfo.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

namespace Tallix {

// Follows the removable volumes of the machine. The kernel flags the mount
// table with an exceptional condition whenever a mount comes or goes; each
// time, the volumes are read again and compared with what was seen before.
// The volumes are always those the model asks (vtx::Volumes::Current()).
class VolumeMonitor : public QObject {
    Q_OBJECT
public:
    // Watches the mount table of the system's volumes; a test's own volumes
    // have none, and then only Rescan reports changes.
    explicit VolumeMonitor(QObject* parent = nullptr);
    // Watches mountInfoPath; an empty path, or one that cannot be opened,
    // leaves only Rescan.
    VolumeMonitor(const QString& mountInfoPath, QObject* parent = nullptr);
    ~VolumeMonitor() override;

    // The mount table is watched.
    bool IsWatching() const { return m_notifier != nullptr; }

public slots:
    // Reads the volumes again and reports what changed since the last look.
    void Rescan();

signals:
    // A ready removable volume appeared at rootPath (mounted, or readable again).
    void DriveAdded(const QString& rootPath);
    // The volume at rootPath went away or can no longer be read.
    void DriveRemoved(const QString& rootPath);
    // The volume at rootPath stayed but shows another label, serial number or file system.
    void DriveChanged(const QString& rootPath);

private:
    // The ready removable volumes by root path.
    static std::map<std::string, vtx::VolumeInfo> ReadyVolumes();

    int m_mountInfo = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::map<std::string, vtx::VolumeInfo> m_known;
};

} // namespace Tallix
