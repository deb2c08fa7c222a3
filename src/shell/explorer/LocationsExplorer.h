#pragma once

#include "platform/DeviceMonitor.h"
#include "shell/CommandRules.h"
#include "ui/LocationAdapter.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMimeData;
class QModelIndex;
class QSplitter;
class QTreeView;

namespace Tallix {

class DetailsPane;
class FolderMonitor;
class LocationDelete;
class LocationDrop;
class ItemListModel;
class LocationListModel;
class LocationReader;
class LoggerMonitor;
class VolumeMonitor;

// The left pane of the main window: every location in four groups above the
// "Available Items" of the selected one. It keeps the current location, the
// current item and the selection list the main window's commands work on,
// tells the main window when they change, and follows drives, cards and
// registered folders coming and going and loggers being attached and removed.
class LocationsExplorer : public QWidget {
    Q_OBJECT
public:
    // devices: where attached loggers are reported; none watches the stand-in
    // driver's simulated loggers.
    explicit LocationsExplorer(std::unique_ptr<vtx::DeviceMonitor> devices = nullptr, QWidget* parent = nullptr);
    ~LocationsExplorer() override;

    // The pane told of every change of the selection: the main window.
    void Parent(DetailsPane* parent) { m_parent = parent; }

    vtx::LocationAdapter* CurrentLocation() const { return m_currentLocation; }
    const vtx::LocationItemAdapterPtr& CurrentItem() const { return m_currentItem; }
    const vtx::ItemAdapterList& CurrentItemList() const { return m_currentItemList; }
    // What the item list draws selected: Ctrl-clicks keep the current item
    // and its details while its row may be deselected.
    DrawnSelection Drawn() const;
    // The adapters of that location type, in list order.
    vtx::LocationAdapterList FindLocations(int locationType) const;

    // Fills the lists from the registry's locations and starts following
    // changes; the first ready location becomes current.
    void Load();

    // New settings in the current location through the wizard; a drive
    // without its card is told instead. True when a record was made.
    bool AddNewConfig();
    // Deletes the chosen rows' items as one command on a worker (LocationDelete).
    void DeleteSelectedItems();
    bool AddConfigStore();
    bool AddDataStore();
    bool AddDeviceStorage();
    void RemoveSelectedLocation();
    void RefreshCurrentLocation();
    // After a command found files of the current location gone from disk:
    // their rows leave the list and the choice. A card is read again on a
    // worker; a folder is looked at here.
    void DropGoneRows();
    bool Deploy(const vtx::LocationItemAdapterPtr& item);
    // Redraws the rows, for instance after an item was saved.
    void UpdateRows();

    // While held, drive, folder and logger changes wait and are applied in
    // order when released. They are held while the explorer is disabled: the
    // main window is, while a copy, a conversion or a delete runs (WindowJob).
    void HoldChanges(bool hold);

    // A drive, card or folder at path became ready or not.
    void OnRefreshLocation(const QString& path, bool ready);
    void OnDeviceArrival(const QString& devicePath);
    void OnDeviceRemoveComplete(const QString& devicePath);

signals:
    // The unsaved changes of the settings named settingsName went with
    // location's card or logger, and the user was told so.
    void ChangesLost(vtx::LocationAdapter* location, const QString& settingsName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildLayout();
    QModelIndex AddEntry(const vtx::LocationAdapterPtr& location, bool withToolTip = true);
    QModelIndex EntryOf(const vtx::LocationAdapter* location) const;
    QModelIndex SelectedEntry() const;
    void SelectEntry(const QModelIndex& entry);
    // Selects the entry next to the one at position k of the list, or clears
    // the current location when there is none.
    void SelectNeighbour(int k);
    void ClearCurrent();
    // The entry shows what the location's readiness test finds now: its
    // name, greyed when not ready (a card that stopped answering). True when ready.
    bool ShowReadiness(const QModelIndex& entry, vtx::LocationAdapter& location);
    // Names each settings record of a drive whose unsaved changes went with
    // its card.
    void TellLostSettings(vtx::LocationAdapter& location);

    // The current location's rows changed: the list takes them again. What
    // the user had chosen stays chosen, and selected, where its item is still
    // shown; nothing else becomes current.
    void ReloadRows();
    // A conversion, run while the window is disabled, may have written files
    // into data folders: their rows follow the folders' lists.
    void FollowDataFolders();

    void OnLocationSelectionChanged();
    void OnItemSelectionChanged();
    void SelectRow(int row);
    void ToggleNode(int row);
    bool AddFolderLocation(int locationType, const QString& title, const QString& description);
    // The volume newly ready at rootPath becomes an SD drive when it is a new card (NewCardPolicy).
    void AddNewCard(const QString& rootPath);
    // A drive's card and a folder's files are read off the window's thread
    // (LocationReader): false for a logger, and for a drive without its card.
    bool ReadLocation(const vtx::LocationAdapter* location, vtx::LocationRead::Mode mode);
    // The read of location ran: it is taken in, and the rows follow.
    void OnLocationRead(vtx::LocationAdapter* location);
    // Registers the drive picked in "SD Drive Selection" and selects it; a
    // drive registered while the dialog was open is selected as it is. Null
    // when none was picked.
    vtx::LocationAdapterPtr RegisterDeviceStorage();
    // The loggers, then the SD drives, each in list order.
    vtx::LocationAdapterList DeployTargets() const;
    // The target a settings file goes to, asking the user where needed; null
    // when the deployment ends here.
    vtx::LocationAdapterPtr ChooseDeployTarget();
    void ApplyOrHold(std::function<void()> change);
    void StartMonitors();

    // Drops onto the location list: the drag shows whether the entry under
    // it takes them.
    bool AcceptsDrop(const QModelIndex& entry, const QMimeData* data) const;

    DetailsPane* m_parent = nullptr;
    vtx::LocationAdapter* m_currentLocation = nullptr;
    vtx::LocationItemAdapterPtr m_currentItem;
    vtx::ItemAdapterList m_currentItemList;

    std::unique_ptr<vtx::DeviceMonitor> m_devices;
    VolumeMonitor* m_volumeMonitor = nullptr;
    FolderMonitor* m_folderMonitor = nullptr;
    LoggerMonitor* m_loggerMonitor = nullptr;
    LocationReader* m_reader = nullptr;
    // A location chosen while it was read for the first time: its first row
    // is selected once the rows are in, as when a listed location is chosen.
    const vtx::LocationAdapter* m_firstRowWaits = nullptr;
    LocationDrop* m_drop = nullptr;
    LocationDelete* m_delete = nullptr;
    bool m_holdChanges = false;
    std::vector<std::function<void()>> m_heldChanges;
    // Set while the explorer changes selections itself, so the handlers keep out.
    bool m_selecting = false;
    // Set while the explorer selects an item row itself.
    bool m_ownSelection = false;

    QSplitter* m_split = nullptr;
    QTreeView* m_locationsView = nullptr;
    QTreeView* m_itemsView = nullptr;
    QMenu* m_locationsMenu = nullptr;
    LocationListModel* m_locationModel = nullptr;
    ItemListModel* m_itemModel = nullptr;
};

} // namespace Tallix
