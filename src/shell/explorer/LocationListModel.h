#pragma once

#include "shell/explorer/ExplorerImages.h"

#include <QAbstractItemModel>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vtx {
class LocationAdapter;
}

namespace Tallix {

// The explorer's list of locations in four groups, "Logger Devices", "SD
// Drives", "Logger Settings Folders" and "Data File Folders": the groups are
// the top-level rows, each entry a row below its group. Group rows cannot be
// selected or reached with the keyboard. An entry keeps its own text, tooltip,
// picture and greyed state, set by the explorer, and a link to its location's
// adapter. Entries come and go one at a time, with exact insert and remove
// notifications.
class LocationListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Group { Devices = 0, DeviceStorage = 1, ConfigStores = 2, DataStores = 3 };
    static constexpr int GroupCount = 4;

    enum Role {
        // On every row: the group's name ("Devices", "DeviceStorage", "ConfigStores", "DataStores").
        GroupRole = Qt::UserRole + 1,
        // True on the group rows only.
        IsGroupRole,
    };

    struct Entry {
        QString text;
        QString toolTip;
        ExplorerImages::Image image = ExplorerImages::ClosedFolder;
        bool greyed = false;
        std::shared_ptr<vtx::LocationAdapter> location;
    };

    explicit LocationListModel(QObject* parent = nullptr);
    ~LocationListModel() override;

    // The group a location type belongs in.
    static Group GroupOf(int locationType);
    static QString GroupHeader(Group group);

    // Appends entry at the end of group; its index.
    QModelIndex Append(Group group, Entry entry);
    void Remove(const QModelIndex& index);
    void SetText(const QModelIndex& index, const QString& text);
    void SetGreyed(const QModelIndex& index, bool greyed);

    // Null for a group row or an invalid index.
    const Entry* EntryAt(const QModelIndex& index) const;
    // The first entry, in display order, for which match is true.
    QModelIndex Find(const std::function<bool(const Entry&)>& match) const;
    // Every entry in display order: group by group, each in its order.
    QList<QModelIndex> Entries() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Entry rows carry their group in the internal id; group rows carry GroupCount.
    static bool IsGroupIndex(const QModelIndex& index);

    std::array<std::vector<Entry>, GroupCount> m_groups;
};

} // namespace Tallix
