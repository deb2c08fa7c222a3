/*
 * Builds the explorer widget and drives it: a vertical splitter holds the location tree above the
 * item list, and a reader, a drop handler, a deleter and three monitors are wired to them.
 * Choosing a location connects its item-count signal to ReloadRows and starts a read or a recheck.
 * When a read is over, OnLocationRead takes it in and reloads the rows if that location is
 * current. Notices from the reader and the monitors pass through ApplyOrHold. While the widget is
 * disabled they wait in m_heldChanges, and they run in order once it is enabled. The current item
 * and the gathered item list are adapters, and ReloadRows finds them again by their model items
 * after each rebuild.
 */
#include "shell/explorer/LocationsExplorer.h"

#include "shell/CommandRules.h"
#include "shell/explorer/DetailsPane.h"
#include "shell/explorer/ExplorerDialogs.h"
#include "shell/explorer/FolderMonitor.h"
#include "shell/explorer/ItemListModel.h"
#include "shell/explorer/ItemRowDelegate.h"
#include "shell/explorer/LocationDelete.h"
#include "shell/explorer/LocationDrop.h"
#include "shell/explorer/LocationListModel.h"
#include "shell/explorer/LocationReader.h"
#include "shell/explorer/LoggerMonitor.h"
#include "shell/explorer/ReadingNotice.h"
#include "shell/explorer/VolumeMonitor.h"
#include "ui/WaitCursor.h"

#include "locations/DeviceStorage.h"
#include "locations/LocationType.h"
#include "locations/LocationsManager.h"
#include "locations/NewCardPolicy.h"
#include "locations/XmlText.h"
#include "platform/PathText.h"
#include "platform/SimulatedDeviceMonitor.h"
#include "platform/Volumes.h"

#include "ui/StringConversion.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Tallix {

namespace {

ExplorerImages::Image ImageOf(int locationType)
{
    // Loggers get the logger picture and drives the card. Both folder types, and any other type,
    // get the closed folder.
    switch (locationType) {
    case vtx::SD_DRIVE:
        return ExplorerImages::SdCard;
    case vtx::LOGGER_DEVICE:
        return ExplorerImages::Logger;
    default:
        return ExplorerImages::ClosedFolder;
    }
}

// A folder location is followed by the folder monitor; drives by the volume monitor.
bool IsFolderLocation(int locationType)
{
    return locationType == vtx::SETTINGS_FOLDER || locationType == vtx::DATA_FOLDER;
}

bool Contains(const vtx::ItemAdapterList& list, const vtx::LocationItemAdapter& item)
{
    // A linear scan with Equals. It is used only to check whether the current item is among the
    // selected rows.
    return std::any_of(list.begin(), list.end(), [&](const auto& member) { return member->Equals(item); });
}

// What makes two item adapters equal (LocationItemAdapter::Equals): the same
// type and the same path; a key for looking thousands of them up at once.
std::string EqualityKey(const vtx::LocationItemAdapter& item)
{
    // Type and path are joined by a newline. An adapter without a model item gets an empty path,
    // so all such adapters of one type share a key.
    return std::to_string(item.Type()) + '\n' + (item.Item() ? item.Item()->FilePath() : std::string());
}

} // namespace

LocationsExplorer::LocationsExplorer(std::unique_ptr<vtx::DeviceMonitor> devices, QWidget* parent)
    : QWidget(parent)
    , m_devices(std::move(devices))
{
    setObjectName(QStringLiteral("LocationsExplorer"));
    BuildLayout();
}

LocationsExplorer::~LocationsExplorer()
{
    // A copy under way stops first, then card reads and notifications go,
    // then the lists, then every location adapter.
    delete m_drop;
    delete m_delete;
    delete m_reader;
    delete m_loggerMonitor;
    delete m_volumeMonitor;
    delete m_folderMonitor;
    // The item model lets go of the current location before the adapters are destroyed.
    m_itemModel->SetLocation(nullptr);
    m_currentItemList.clear();
    m_currentItem.reset();
    m_currentLocation = nullptr;
    // The adapters go before the location registry does.
    vtx::LocationAdapter::Destroy();
    vtx::LocationsManager::destroy();
}

void LocationsExplorer::BuildLayout()
{
    resize(190, 320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setObjectName(QStringLiteral("LocationsItemsSplit"));
    m_split->setHandleWidth(2);
    m_split->setChildrenCollapsible(false);
    layout->addWidget(m_split);

    m_locationModel = new LocationListModel(this);
    m_locationsView = new QTreeView(m_split);
    m_locationsView->setObjectName(QStringLiteral("locationsView"));
    m_locationsView->setModel(m_locationModel);
    m_locationsView->setRootIsDecorated(false);
    m_locationsView->setItemsExpandable(false);
    m_locationsView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_locationsView->setWordWrap(false);
    m_locationsView->header()->setStretchLastSection(true);
    m_locationsView->setAcceptDrops(true);
    m_locationsView->viewport()->setAcceptDrops(true);
    // The viewport's filter handles the drag and drop events for the location entries.
    m_locationsView->viewport()->installEventFilter(this);
    m_locationsView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_locationsView->expandAll();
    // A group gets its first entry expanded, so that it shows.
    connect(m_locationModel, &QAbstractItemModel::rowsInserted, m_locationsView,
            [this](const QModelIndex& parent) { m_locationsView->expand(parent); });

    m_locationsMenu = new QMenu(this);
    m_locationsMenu->setObjectName(QStringLiteral("locationsMenu"));
    QMenu* add = m_locationsMenu->addMenu(QStringLiteral("Add..."));
    connect(add->addAction(QStringLiteral("Settings Folder")), &QAction::triggered, this,
            &LocationsExplorer::AddConfigStore);
    connect(add->addAction(QStringLiteral("Data Folder")), &QAction::triggered, this, &LocationsExplorer::AddDataStore);
    connect(add->addAction(QStringLiteral("SD Drive")), &QAction::triggered, this,
            &LocationsExplorer::AddDeviceStorage);
    connect(m_locationsMenu->addAction(QStringLiteral("Remove")), &QAction::triggered, this,
            &LocationsExplorer::RemoveSelectedLocation);
    // The menu opens anywhere in the view, even over a header. Remove then falls back to the
    // current location.
    connect(m_locationsView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_locationsMenu->popup(m_locationsView->viewport()->mapToGlobal(at)); });

    m_itemModel = new ItemListModel(this);
    m_itemsView = new QTreeView(m_split);
    m_itemsView->setObjectName(QStringLiteral("itemsView"));
    m_itemsView->setModel(m_itemModel);
    m_itemsView->setItemDelegate(new ItemRowDelegate(m_itemsView));
    m_itemsView->setRootIsDecorated(false);
    m_itemsView->setUniformRowHeights(true);
    m_itemsView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_itemsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_itemsView->setDragEnabled(true);
    m_itemsView->setDragDropMode(QAbstractItemView::DragOnly);
    m_itemsView->setDefaultDropAction(Qt::CopyAction);
    m_itemsView->header()->setSectionsClickable(false);
    m_itemsView->header()->setStretchLastSection(true);
    // The view itself gets key releases for Delete; its viewport gets the mouse presses that
    // toggle nodes.
    m_itemsView->installEventFilter(this);
    m_itemsView->viewport()->installEventFilter(this);

    m_reader = new LocationReader(this);
    new ReadingNotice(m_itemsView, m_itemModel, m_reader);
    // A finished read also goes through ApplyOrHold, so a read that ends during a copy is taken in
    // only when the window is given back.
    connect(m_reader, &LocationReader::Ran, this,
            [this](vtx::LocationAdapter* location) { ApplyOrHold([this, location] { OnLocationRead(location); }); });

    m_split->addWidget(m_locationsView);
    m_split->addWidget(m_itemsView);
    m_split->setSizes({151, 166});

    connect(m_locationsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LocationsExplorer::OnLocationSelectionChanged);
    connect(m_itemsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LocationsExplorer::OnItemSelectionChanged);
    // After the handler above: the current item is settled by then.
    connect(m_itemsView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_parent)
            m_parent->SelectionChanged();
    });

    m_drop = new LocationDrop(this);
    // The location something was dropped on becomes current and shows its rows.
    connect(m_drop, &LocationDrop::Added, this, [this](vtx::LocationAdapter* location) {
        // The location may have been removed before the drop ended. With no entry, nothing is
        // selected.
        const QModelIndex entry = EntryOf(location);
        if (!entry.isValid())
            return;
        SelectEntry(entry);
        // It may have been current already: its rows changed all the same.
        if (m_currentLocation == location)
            ReloadRows();
    });

    m_delete = new LocationDelete(this);
    connect(m_delete, &LocationDelete::Deleted, this, [this](vtx::LocationAdapter* location, bool changed) {
        // Files changed since they were listed leave the location to be read
        // again, so that the list shows what is there; a card is read on a worker.
        if (changed && !ReadLocation(location, vtx::LocationRead::Mode::Anew))
            location->Refresh();
        if (m_currentLocation == location)
            ReloadRows();
    });
}

void LocationsExplorer::Load()
{
    // Entries are appended in registry order, and GroupOf sorts each into its group.
    for (const vtx::LocationAdapterPtr& location : vtx::LocationAdapter::Locations()) {
        AddEntry(location);
        // Cards in their drives are read from the start, chosen or not;
        // folders when they are chosen.
        if (location->Type() == vtx::SD_DRIVE)
            ReadLocation(location.get(), vtx::LocationRead::Mode::Anew);
    }
    const QList<QModelIndex> entries = m_locationModel->Entries();
    // With no locations, the details are cleared. Otherwise the first ready entry in display order
    // is chosen; if none is ready, nothing is selected.
    if (entries.isEmpty()) {
        if (m_parent)
            m_parent->ShowDetails(nullptr);
    } else {
        const QModelIndex ready = m_locationModel->Find([](const LocationListModel::Entry& entry) {
            return entry.location && entry.location->IsReady();
        });
        if (ready.isValid())
            SelectEntry(ready);
    }
    // The monitors start only after the entries exist, so their first notices find them.
    StartMonitors();
}

void LocationsExplorer::StartMonitors()
{
    m_volumeMonitor = new VolumeMonitor(this);
    connect(m_volumeMonitor, &VolumeMonitor::DriveAdded, this,
            [this](const QString& root) { ApplyOrHold([this, root] { OnRefreshLocation(root, true); }); });
    // A deletion from a drive whose card went, or changed, stops at once;
    // the change itself waits for its end, as any other.
    connect(m_volumeMonitor, &VolumeMonitor::DriveChanged, this, [this](const QString& root) {
        m_delete->DriveChanged(root);
        ApplyOrHold([this, root] { OnRefreshLocation(root, true); });
    });
    connect(m_volumeMonitor, &VolumeMonitor::DriveRemoved, this, [this](const QString& root) {
        m_delete->DriveChanged(root);
        ApplyOrHold([this, root] { OnRefreshLocation(root, false); });
    });

    m_folderMonitor = new FolderMonitor(this);
    for (const vtx::LocationAdapterPtr& location : vtx::LocationAdapter::Locations()) {
        if (IsFolderLocation(location->Type()))
            m_folderMonitor->Watch(location->Path());
    }
    connect(m_folderMonitor, &FolderMonitor::FolderRemoved, this,
            [this](const QString& path) { ApplyOrHold([this, path] { OnRefreshLocation(path, false); }); });
    connect(m_folderMonitor, &FolderMonitor::FolderRestored, this,
            [this](const QString& path) { ApplyOrHold([this, path] { OnRefreshLocation(path, true); }); });

    if (!m_devices)
        m_devices = std::make_unique<vtx::SimulatedDeviceMonitor>();
    // m_devices is moved into the logger monitor and is null afterwards.
    m_loggerMonitor = new LoggerMonitor(std::move(m_devices), this);
    connect(m_loggerMonitor, &LoggerMonitor::LoggerArrived, this,
            [this](const QString& id) { ApplyOrHold([this, id] { OnDeviceArrival(id); }); });
    connect(m_loggerMonitor, &LoggerMonitor::LoggerRemoved, this,
            [this](const QString& id) { ApplyOrHold([this, id] { OnDeviceRemoveComplete(id); }); });
}

void LocationsExplorer::ApplyOrHold(std::function<void()> change)
{
    // While held, a change is queued in arrival order. Three notices during a copy run as three
    // calls, in that order.
    if (m_holdChanges)
        m_heldChanges.push_back(std::move(change));
    else
        change();
}

void LocationsExplorer::HoldChanges(bool hold)
{
    m_holdChanges = hold;
    if (hold)
        return;
    // Swapped out before running. A change that calls ApplyOrHold adds nothing to the list being
    // walked, since holding is already off and such a call runs at once.
    std::vector<std::function<void()>> held;
    held.swap(m_heldChanges);
    for (const std::function<void()>& change : held)
        change();
}

void LocationsExplorer::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Disabling holds changes. Enabling runs the held ones first, and only then lets the data
        // folders follow their locations.
        HoldChanges(!isEnabled());
        if (isEnabled())
            FollowDataFolders();
    }
    QWidget::changeEvent(event);
}

QModelIndex LocationsExplorer::AddEntry(const vtx::LocationAdapterPtr& location, bool withToolTip)
{
    LocationListModel::Entry entry;
    entry.text = location->Name();
    // Drives are added without a tooltip, so theirs falls back to the entry's text.
    if (withToolTip)
        entry.toolTip = location->Hint();
    entry.image = ImageOf(location->Type());
    // A location that is not ready is shown greyed.
    entry.greyed = !location->IsReady();
    entry.location = location;
    return m_locationModel->Append(LocationListModel::GroupOf(location->Type()), std::move(entry));
}

QModelIndex LocationsExplorer::EntryOf(const vtx::LocationAdapter* location) const
{
    return m_locationModel->Find(
        [location](const LocationListModel::Entry& entry) { return entry.location.get() == location; });
}

QModelIndex LocationsExplorer::SelectedEntry() const
{
    const QModelIndexList selected = m_locationsView->selectionModel()->selectedIndexes();
    // The view allows a single selection, so the first index is the only one.
    return selected.isEmpty() ? QModelIndex() : selected.constFirst();
}

void LocationsExplorer::SelectEntry(const QModelIndex& entry)
{
    m_locationsView->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index without changing the selection that was just set.
    m_locationsView->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::NoUpdate);
}

DrawnSelection LocationsExplorer::Drawn() const
{
    DrawnSelection drawn;
    drawn.rows = static_cast<int>(m_itemsView->selectionModel()->selectedRows().size());
    if (m_currentItem) {
        const int row = m_itemModel->RowOf(m_currentItem->Item());
        // The current item counts as drawn only while its row is selected. RowOf gives -1 when the
        // item is not listed.
        drawn.currentItem = row >= 0 && m_itemsView->selectionModel()->isRowSelected(row);
    }
    return drawn;
}

vtx::LocationAdapterList LocationsExplorer::FindLocations(int locationType) const
{
    vtx::LocationAdapterList found;
    for (const vtx::LocationAdapterPtr& location : vtx::LocationAdapter::Locations()) {
        if (location->Type() == locationType)
            found.push_back(location);
    }
    return found;
}

void LocationsExplorer::OnLocationSelectionChanged()
{
    const QModelIndex entry = SelectedEntry();
    const LocationListModel::Entry* selected = m_locationModel->EntryAt(entry);
    // m_selecting keeps OnItemSelectionChanged from acting on this clear.
    m_selecting = true;
    m_itemsView->clearSelection();
    m_selecting = false;
    if (m_currentLocation)
        disconnect(m_currentLocation, &vtx::LocationAdapter::OnItemsCountChanged, this, nullptr);
    m_currentItemList.clear();
    m_currentItem.reset();
    // A header, empty space or an entry without an adapter lands here.
    if (!selected || !selected->location) {
        // The current location stays; its rows leave the list, and the
        // details of an item no longer shown go with them.
        m_itemModel->SetLocation(nullptr);
        if (m_parent)
            m_parent->ShowDetails(nullptr);
        return;
    }
    vtx::WaitCursor wait(this);
    m_currentLocation = selected->location.get();
    // Files gone since the location was last shown lose their rows, and
    // changed ones are read anew, on a worker; the rows follow.
    if (!m_reader->IsReading(m_currentLocation) && !ReadLocation(m_currentLocation, vtx::LocationRead::Mode::Kept))
        m_currentLocation->Recheck(true);
    connect(m_currentLocation, &vtx::LocationAdapter::OnItemsCountChanged, this, &LocationsExplorer::ReloadRows);
    m_itemModel->SetLocation(m_currentLocation);
    // When the list is empty while a read runs, OnLocationRead selects the first row once rows
    // arrive.
    m_firstRowWaits = m_itemModel->Count() == 0 && m_reader->IsReading(m_currentLocation) ? m_currentLocation : nullptr;
    ShowReadiness(entry, *m_currentLocation);
    if (m_itemModel->Count() > 0)
        SelectRow(0);
    else if (m_parent)
        m_parent->ShowDetails(nullptr);
    // Lost settings are told after the rows and details are shown.
    TellLostSettings(*m_currentLocation);
}

void LocationsExplorer::ReloadRows()
{
    // Chosen items are remembered as model items: a rebuild of the rows makes
    // new adapters for the items that stay.
    std::vector<vtx::LocationItemPtr> selected;
    for (const QModelIndex& row : m_itemsView->selectionModel()->selectedRows()) {
        if (const vtx::LocationItemAdapterPtr item = m_itemModel->AdapterAt(row.row()))
            selected.push_back(item->Item());
    }
    // The gathered list is kept by model item too, so it can be rebuilt from the new rows.
    std::vector<vtx::LocationItemPtr> listed;
    for (const vtx::LocationItemAdapterPtr& item : m_currentItemList)
        listed.push_back(item->Item());
    const vtx::LocationItemAdapterPtr shown = m_currentItem;

    m_itemModel->Reload();

    // The current item is found by its model item among the new rows. An item that is gone leaves
    // no current item.
    m_currentItem = shown ? m_itemModel->AdapterAt(m_itemModel->RowOf(shown->Item())) : nullptr;
    m_currentItemList.clear();
    for (const vtx::LocationItemPtr& item : listed) {
        if (vtx::LocationItemAdapterPtr row = m_itemModel->AdapterAt(m_itemModel->RowOf(item)))
            m_currentItemList.push_back(std::move(row));
    }
    QItemSelection selection;
    for (const vtx::LocationItemPtr& item : selected) {
        // Items no longer listed give row -1 and drop out of the selection.
        if (const int row = m_itemModel->RowOf(item); row >= 0)
            selection.select(m_itemModel->index(row), m_itemModel->index(row));
    }
    // m_selecting stops OnItemSelectionChanged from resetting the current item and list just
    // rebuilt.
    m_selecting = true;
    m_itemsView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (m_currentItem)
        m_itemsView->selectionModel()->setCurrentIndex(m_itemModel->index(m_itemModel->RowOf(m_currentItem->Item())),
                                                       QItemSelectionModel::NoUpdate);
    m_selecting = false;
    // The details hold the adapter they were made for.
    if (m_currentItem != shown && m_parent)
        m_parent->ShowDetails(m_currentItem);
}

void LocationsExplorer::FollowDataFolders()
{
    for (const vtx::LocationAdapterPtr& location : vtx::LocationAdapter::DataLocations())
        location->FollowLocation();
    // The current data folder's rows are rebuilt after its location was followed.
    if (m_currentLocation && m_currentLocation->Type() == vtx::DATA_FOLDER)
        ReloadRows();
}

void LocationsExplorer::SelectRow(int row)
{
    const QModelIndex index = m_itemModel->index(row);
    // Keys still held (Ctrl+N) must not turn the explorer's own choice into a Ctrl-click.
    m_ownSelection = true;
    m_itemsView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    m_ownSelection = false;
    // The index becomes current without reselecting, then is scrolled into view.
    m_itemsView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_itemsView->scrollTo(index);
}

void LocationsExplorer::OnItemSelectionChanged()
{
    if (m_selecting)
        return;
    // SelectRow's own choice is read as unmodified, so it replaces the selection whatever keys are
    // held.
    const Qt::KeyboardModifiers modifiers = m_ownSelection ? Qt::NoModifier : QApplication::keyboardModifiers();
    QModelIndexList rows = m_itemsView->selectionModel()->selectedRows();
    // The selection model gives rows in selection order. Sorting makes the topmost row first, and
    // that row becomes the current item.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    // Each once, looked up by key: Ctrl+A selects thousands of rows at once.
    vtx::ItemAdapterList selected;
    std::unordered_set<std::string> keys;
    for (const QModelIndex& row : rows) {
        vtx::LocationItemAdapterPtr item = m_itemModel->AdapterAt(row.row());
        if (item && keys.insert(EqualityKey(*item)).second)
            selected.push_back(std::move(item));
    }
    // Only Ctrl alone gathers rows. Ctrl with Shift falls through and is handled as a range.
    if (modifiers == Qt::ControlModifier) {
        // Ctrl-clicks and Ctrl+A gather rows; the current item and its details stay.
        m_currentItemList = std::move(selected);
        return;
    }
    // An empty selection, or no current location, clears the current item, the list and the
    // details.
    if (selected.empty() || !m_currentLocation) {
        m_currentItem.reset();
        m_currentItemList.clear();
        if (m_parent)
            m_parent->ShowDetails(nullptr);
        return;
    }
    m_currentItemList = std::move(selected);
    const bool range = modifiers & Qt::ShiftModifier;
    // A plain click on a row, or keys, that leave the current item selected keep it and its
    // details. A Shift range always moves to the topmost: extending from row 5 up to row 2 makes
    // row 2 current.
    if (!range && m_currentItem && Contains(m_currentItemList, *m_currentItem))
        return;
    m_currentItem = m_currentItemList.front();
    if (m_parent)
        m_parent->ShowDetails(m_currentItem);
}

void LocationsExplorer::ToggleNode(int row)
{
    // The viewport is repainted only when the row's state changed.
    if (m_itemModel->Toggle(row))
        m_itemsView->viewport()->update();
}

bool LocationsExplorer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_itemsView->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex row = m_itemsView->indexAt(mouse->position().toPoint());
            // A Ctrl click is left to the view, which toggles the row's selection.
            const bool ctrlAlone = mouse->modifiers() == Qt::ControlModifier;
            if (mouse->button() == Qt::LeftButton && row.isValid() && !ctrlAlone) {
                // x is taken in content coordinates, so the glyph test holds when the list is
                // scrolled sideways.
                const int x = mouse->position().toPoint().x() + m_itemsView->horizontalScrollBar()->value();
                const int level = row.data(ItemRowDelegate::LevelRole).toInt();
                // A double-click anywhere on the row toggles it; a single press toggles only on
                // the glyph of its level.
                if (event->type() == QEvent::MouseButtonDblClick || ItemRowDelegate::InGlyph(x, level)) {
                    // The press still selects the row first.
                    if (event->type() == QEvent::MouseButtonPress)
                        SelectRow(row.row());
                    ToggleNode(row.row());
                    // Consumed, so the view neither starts a drag nor changes the selection.
                    return true;
                }
            }
        }
    } else if (watched == m_itemsView && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            // -1 stands for no item or no location in the command rules.
            const int itemType = m_currentItem ? m_currentItem->Type() : -1;
            const int locationType = m_currentLocation ? m_currentLocation->Type() : -1;
            if (CommandRules::For(itemType, locationType, Drawn()).deleteItems)
                DeleteSelectedItems();
            // Consumed even when the rules forbid deleting, so the view does nothing further with
            // the key.
            return true;
        }
    } else if (watched == m_locationsView->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const QModelIndex entry = m_locationsView->indexAt(drag->position().toPoint());
            if (AcceptsDrop(entry, drag->mimeData())) {
                // A copy is the only drop action offered.
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else if (event->type() == QEvent::DragEnter && drag->mimeData()->hasUrls()) {
                // Entered over empty space or a group: later moves may reach an entry.
                drag->accept();
                drag->setDropAction(Qt::IgnoreAction);
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QModelIndex entry = m_locationsView->indexAt(drop->position().toPoint());
            // Only taken here, and carried out once the drop has returned,
            // so that the program the drag came from is not held up.
            const LocationListModel::Entry* target = m_locationModel->EntryAt(entry);
            // Drop only records the drop and returns. False means refused, and the drop is
            // ignored.
            if (target && target->location && m_drop->Drop(target->location, *drop->mimeData())) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool LocationsExplorer::AcceptsDrop(const QModelIndex& entry, const QMimeData* data) const
{
    const LocationListModel::Entry* target = m_locationModel->EntryAt(entry);
    return target && target->location && data && m_drop->Accepts(*target->location, *data);
}

bool LocationsExplorer::AddNewConfig()
{
    // The model entry provides the shared pointer, which keeps the location alive while its Add
    // runs, even if it is removed meanwhile.
    const LocationListModel::Entry* entry = m_locationModel->EntryAt(EntryOf(m_currentLocation));
    // Held while the wizard is open: drives and loggers are followed meanwhile.
    const vtx::LocationAdapterPtr location = entry ? entry->location : nullptr;
    if (!location)
        return false;
    // A drive without its card is refused before anything is added.
    if (location->Type() == vtx::SD_DRIVE && !location->IsReady()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("New Settings File"),
                        QStringLiteral("There is no card in the drive %1.").arg(location->Path()),
                        QMessageBox::Ok, this);
        box.exec();
        return false;
    }
    const vtx::LocationItemAdapterPtr item = location->Add(vtx::SETTINGS_FILE);
    // A null item means no file was made.
    if (!item)
        return false;
    // A card pulled while the wizard was open moved the selection away; the
    // new file is shown where it was made.
    if (m_currentLocation != location.get()) {
        const QModelIndex made = EntryOf(location.get());
        // The location is no longer listed. The file was still made, so the result is true.
        if (!made.isValid())
            return true;
        SelectEntry(made);
    }
    ReloadRows();
    // Starting one past the end means not found. With 4 rows and no match, index stays 4 and no
    // row is selected.
    int index = m_itemModel->Count();
    for (int row = 0; row < m_itemModel->Count(); ++row) {
        if (m_itemModel->AdapterAt(row)->Equals(*item)) {
            index = row;
            break;
        }
    }
    m_itemsView->clearSelection();
    if (index < m_itemModel->Count())
        SelectRow(index);
    return true;
}

void LocationsExplorer::DeleteSelectedItems()
{
    const LocationListModel::Entry* entry = m_locationModel->EntryAt(EntryOf(m_currentLocation));
    const vtx::LocationAdapterPtr location = entry ? entry->location : nullptr;
    // One deletion runs at a time. A second request while busy does nothing.
    if (!location || m_delete->Busy())
        return;
    // The items the user chose: the selected rows and the selection list, each
    // once. An adapter that is no row of the location stands for nothing and
    // is passed over.
    std::unordered_set<const vtx::LocationItemAdapter*> rows;
    // The adapters of the current rows. An adapter gathered before the last reload is not among
    // them and is skipped.
    for (int row = 0; row < m_itemModel->Count(); ++row)
        rows.insert(m_itemModel->AdapterAt(row).get());
    std::unordered_set<const vtx::LocationItemAdapter*> seen;
    vtx::ItemList chosen;
    const auto choose = [&](const vtx::LocationItemAdapterPtr& item) {
        if (item && item->Item() && rows.count(item.get()) > 0 && seen.insert(item.get()).second)
            chosen.push_back(item->Item());
    };
    // Selected rows come first, then the gathered list. Each adapter is taken once.
    for (const QModelIndex& row : m_itemsView->selectionModel()->selectedRows())
        choose(m_itemModel->AdapterAt(row.row()));
    for (const vtx::LocationItemAdapterPtr& item : m_currentItemList)
        choose(item);

    // Nothing stays chosen; the details of a deleted item go before its files.
    m_currentItem.reset();
    m_currentItemList.clear();
    m_selecting = true;
    m_itemsView->clearSelection();
    m_selecting = false;
    if (m_parent)
        m_parent->ShowDetails(nullptr);
    // The selection and details are cleared even when nothing was chosen.
    if (chosen.empty())
        return;
    // Only what the user saw listed is deleted: a file replaced or changed
    // since, or on a card taken out or swapped, stands for nothing the user
    // chose. The worker tells them apart, file by file.
    m_delete->Start(location, chosen);
}

bool LocationsExplorer::AddConfigStore()
{
    return AddFolderLocation(
        vtx::SETTINGS_FOLDER, QStringLiteral("Add Settings Folder"),
        QStringLiteral("Please create or select a new Directory to store logger settings files for later deployment or "
                       "reference. [Hint: you may want to choose a name that reminds you where the settings will be "
                       "deployed.]"));
}

bool LocationsExplorer::AddDataStore()
{
    return AddFolderLocation(vtx::DATA_FOLDER, QStringLiteral("Add Data Folder"),
                             QStringLiteral("Please create or select a new Directory to store data. [Hint: you may want "
                                            "to choose a name that reminds you of where the data was acquired.]"));
}

bool LocationsExplorer::AddFolderLocation(int locationType, const QString& title, const QString& description)
{
    const QString path = ExplorerDialogs::Current()->ChooseFolder(this, title, description);
    if (path.isEmpty())
        return false;
    // The trimmed path is both the location's path and the source of its leaf name.
    const std::string folder = vtx::PathText::TrimTrailingSeparators(vtx::StlString(path));
    // The registry would refuse it without a word; the user has to know why.
    if (!vtx::XmlText::Storable(folder)) {
        QMessageBox box(QMessageBox::Warning, title,
                        QStringLiteral("The folder\n%1\ncannot be added: its name or path holds a character that the "
                                       "list of locations cannot store (a control character, or text that is not "
                                       "UTF-8).")
                            .arg(path),
                        QMessageBox::Ok, this);
        box.exec();
        return false;
    }
    const vtx::LocationAdapterPtr location =
        vtx::LocationAdapter::Create(vtx::NetString(vtx::PathText::Leaf(folder)), vtx::NetString(folder), locationType);
    // A null location means the registry made none, and nothing is listed.
    if (!location)
        return false;
    const QModelIndex entry = AddEntry(location);
    // The folder monitor exists only once StartMonitors has run. Before that, the folder is not
    // watched here.
    if (m_folderMonitor)
        m_folderMonitor->Watch(location->Path());
    SelectEntry(entry);
    return true;
}

bool LocationsExplorer::AddDeviceStorage()
{
    return RegisterDeviceStorage() != nullptr;
}

vtx::LocationAdapterPtr LocationsExplorer::RegisterDeviceStorage()
{
    const std::optional<vtx::_DRIVE_INFO_> drive = ExplorerDialogs::Current()->SelectDrive(this);
    if (!drive)
        return nullptr;
    const QString root = vtx::NetString(drive->rootPath);
    if (vtx::LocationAdapterPtr location =
            vtx::LocationAdapter::Create(vtx::NetString(drive->volumeLabel), root, vtx::SD_DRIVE)) {
        SelectEntry(AddEntry(location, false));
        return location;
    }
    // Registered while the dialog was open, when the card went in: the drive
    // the user picked all the same.
    for (const vtx::LocationAdapterPtr& location : FindLocations(vtx::SD_DRIVE)) {
        if (location->Path() == root) {
            SelectEntry(EntryOf(location.get()));
            return location;
        }
    }
    return nullptr;
}

vtx::LocationAdapterList LocationsExplorer::DeployTargets() const
{
    // Loggers come before drives, so the first ready target found later is a logger when any
    // logger is ready.
    vtx::LocationAdapterList targets = FindLocations(vtx::LOGGER_DEVICE);
    for (vtx::LocationAdapterPtr& drive : FindLocations(vtx::SD_DRIVE))
        targets.push_back(std::move(drive));
    return targets;
}

bool LocationsExplorer::Deploy(const vtx::LocationItemAdapterPtr& item)
{
    if (!item)
        return false;
    const vtx::LocationAdapterPtr target = ChooseDeployTarget();
    if (!target)
        return false;
    // Add is called even on a target that is not ready; the report tells the user whether it
    // worked.
    const bool deployed = target->Add(*item);
    // Even a refused deployment may have changed the target's rows.
    if (target.get() == m_currentLocation)
        ReloadRows();
    m_drop->ReportDeployment(*target, deployed);
    return deployed;
}

vtx::LocationAdapterPtr LocationsExplorer::ChooseDeployTarget()
{
    vtx::LocationAdapterList targets = DeployTargets();
    const auto isReady = [](const vtx::LocationAdapterPtr& target) { return target->IsReady(); };

    // The drive the user picked, even when a card inserted meanwhile was
    // registered before it.
    if (targets.empty())
        return RegisterDeviceStorage();

    if (std::none_of(targets.begin(), targets.end(), isReady)) {
        // Drives, cards and loggers keep being followed while the box is open,
        // so every answer looks at the targets afresh.
        int answer = QMessageBox::Cancel;
        do {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("SD Drive(s) Empty"),
                            QStringLiteral("The SD Drive is not ready for deployment of logger settings.\n"
                                           "Please check that the card reader is connected and\n"
                                           "has a SD card securely inserted.\n\n"
                                           "Note that the SD card should appear as a drive in the file manager."),
                            QMessageBox::Retry | QMessageBox::Cancel, this);
            answer = box.exec();
            targets = DeployTargets();
        } while (answer == QMessageBox::Retry && std::none_of(targets.begin(), targets.end(), isReady));
        if (answer == QMessageBox::Cancel)
            return nullptr;
        const auto ready = std::find_if(targets.begin(), targets.end(), isReady);
        // Only Retry leaves the loop with a target ready. The first ready one is taken, loggers
        // first.
        return ready == targets.end() ? nullptr : *ready;
    }

    // Exactly one ready target is used without asking. Two or more go to the chooser, which is
    // given every target.
    if (std::count_if(targets.begin(), targets.end(), isReady) == 1)
        return *std::find_if(targets.begin(), targets.end(), isReady);
    return ExplorerDialogs::Current()->SelectTarget(this, targets);
}

void LocationsExplorer::RemoveSelectedLocation()
{
    QModelIndex entry = SelectedEntry();
    // When nothing is selected, for example when the menu was opened over a header, the current
    // location is removed.
    if (!entry.isValid() && m_currentLocation)
        entry = EntryOf(m_currentLocation);
    const LocationListModel::Entry* removed = m_locationModel->EntryAt(entry);
    if (!removed)
        return;
    const vtx::LocationAdapterPtr location = removed->location;
    // The entry's position is taken before removal, so a neighbour can be chosen after.
    const int k = static_cast<int>(m_locationModel->Entries().indexOf(entry));
    // Clearing first empties the item list while the entry still exists. The current location is
    // then cleared separately.
    m_locationsView->selectionModel()->clearSelection();
    m_locationModel->Remove(entry);
    if (m_folderMonitor && IsFolderLocation(location->Type()))
        m_folderMonitor->Unwatch(location->Path());
    if (m_currentLocation == location.get())
        ClearCurrent();
    // The location is dropped from the registry after it has left the list and the current state.
    vtx::LocationAdapter::Remove(location);
    // The neighbour's details are made only now, without the location: a
    // data file's view offers the data folders that are left.
    const QList<QModelIndex> entries = m_locationModel->Entries();
    if (!entries.isEmpty())
        SelectEntry(entries[std::max(k - 1, 0)]);
}

void LocationsExplorer::SelectNeighbour(int k)
{
    const QList<QModelIndex> entries = m_locationModel->Entries();
    // Called while the entry at k is still listed. For k=0 it picks entry 1, the next; for k=3 it
    // picks 2.
    const int neighbour = k > 0 ? k - 1 : 1;
    if (neighbour < entries.size())
        SelectEntry(entries[neighbour]);
}

void LocationsExplorer::ClearCurrent()
{
    if (m_currentLocation)
        disconnect(m_currentLocation, &vtx::LocationAdapter::OnItemsCountChanged, this, nullptr);
    m_currentLocation = nullptr;
    m_currentItem.reset();
    m_currentItemList.clear();
    m_itemModel->SetLocation(nullptr);
    if (m_parent)
        m_parent->ShowDetails(nullptr);
}

void LocationsExplorer::RefreshCurrentLocation()
{
    if (!m_currentLocation)
        return;
    {
        vtx::WaitCursor wait(this);
        // Read anew on a worker, and the rows follow.
        if (!ReadLocation(m_currentLocation, vtx::LocationRead::Mode::Anew)) {
            m_currentLocation->Refresh();
            // Without a read, the rows are rebuilt at once from the refreshed location.
            ReloadRows();
        }
        ShowReadiness(EntryOf(m_currentLocation), *m_currentLocation);
    }
    // Told after the wait cursor's scope ends, so the message boxes show the normal cursor.
    TellLostSettings(*m_currentLocation);
}

bool LocationsExplorer::ShowReadiness(const QModelIndex& entry, vtx::LocationAdapter& location)
{
    const bool ready = location.IsReady();
    // The text is set again too, since a drive's name may change with its card.
    m_locationModel->SetGreyed(entry, !ready);
    m_locationModel->SetText(entry, location.Name());
    return ready;
}

void LocationsExplorer::TellLostSettings(vtx::LocationAdapter& location)
{
    // Each lost setting is taken once from the location. ChangesLost is emitted after the user
    // closes its box.
    for (const QString& settings : location.TakeLostSettings()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Changes Lost"),
                        vtx::NetString(vtx::DeviceStorage::LostSettingsMessage(vtx::StlString(location.Path()),
                                                                              vtx::StlString(settings))),
                        QMessageBox::Ok, this);
        box.exec();
        emit ChangesLost(&location, settings);
    }
}

void LocationsExplorer::DropGoneRows()
{
    // The location is looked at on a worker, and its rows follow.
    if (m_currentLocation && !ReadLocation(m_currentLocation, vtx::LocationRead::Mode::Kept) &&
        m_currentLocation->Recheck(false))
        ReloadRows();
}

void LocationsExplorer::UpdateRows()
{
    m_itemModel->UpdateRows();
}

void LocationsExplorer::OnRefreshLocation(const QString& path, bool ready)
{
    // The path is matched exactly, unlike loggers, whose paths ignore case.
    const QModelIndex entry = m_locationModel->Find(
        [&path](const LocationListModel::Entry& e) { return e.location && e.location->Path() == path; });
    const LocationListModel::Entry* found = m_locationModel->EntryAt(entry);
    if (!found) {
        // An unknown path that became ready may be a new card. An unknown path that went away is
        // ignored.
        if (ready)
            AddNewCard(path);
        return;
    }
    const vtx::LocationAdapterPtr location = found->location;
    // A drive told its card went forgets it, even when a card is back by now
    // (the change was held): that card is read anew.
    location->IsReady(ready);
    const bool isReady = ShowReadiness(entry, *location);
    // A card put in is read at once, shown or not; a folder back while shown
    // is read anew, its rows following.
    const bool shown = SelectedEntry() == entry;
    // A card is read when it needs reading, whether shown or not. A restored folder that is not
    // shown waits until it is chosen.
    if (isReady && (IsFolderLocation(location->Type()) ? shown : location->NeedsRead()))
        ReadLocation(location.get(), vtx::LocationRead::Mode::Anew);
    if (!shown) {
        TellLostSettings(*location);
        return;
    }
    if (isReady) {
        // Rows of the old card no longer stand for anything, so the current item, the gathered
        // list and the details are cleared.
        m_currentItemList.clear();
        m_currentItem.reset();
        m_itemModel->Reload();
        // The details follow the location: a card put in or changed shows its own name.
        if (m_parent)
            m_parent->ShowDetails(nullptr);
    } else {
        // The position is taken before the selection is cleared. The entry stays listed, greyed.
        const int k = static_cast<int>(m_locationModel->Entries().indexOf(entry));
        m_itemModel->Reload();
        m_locationsView->selectionModel()->clearSelection();
        const QList<QModelIndex> entries = m_locationModel->Entries();
        // The entry before is chosen, else the next one. If the entry is the only one, the current
        // state is cleared.
        if (k > 0)
            SelectEntry(entries[k - 1]);
        else if (entries.size() > 1)
            SelectEntry(entries[k + 1]);
        else
            ClearCurrent();
    }
    TellLostSettings(*location);
}

void LocationsExplorer::AddNewCard(const QString& rootPath)
{
    const vtx::VolumeInfo volume = vtx::Volumes::Current()->Volume(vtx::StlString(rootPath));
    // A volume that the policy does not count as new, against the registered locations, is not
    // added.
    if (!vtx::NewCardPolicy::IsNewCard(volume, vtx::LocationsManager::instance().GetLocations(0)))
        return;
    const vtx::LocationAdapterPtr location =
        vtx::LocationAdapter::Create(vtx::NetString(volume.volumeLabel), vtx::NetString(volume.rootPath), vtx::SD_DRIVE);
    if (!location)
        return;
    // Shown where it belongs, but the selection stays where the user left it.
    AddEntry(location, false);
    ReadLocation(location.get(), vtx::LocationRead::Mode::Anew);
}

bool LocationsExplorer::ReadLocation(const vtx::LocationAdapter* location, vtx::LocationRead::Mode mode)
{
    const LocationListModel::Entry* entry = m_locationModel->EntryAt(EntryOf(location));
    // Read through the model entry, so the reader holds the shared pointer. A location with no
    // entry is not read.
    return entry && entry->location && m_reader->Read(entry->location, mode);
}

void LocationsExplorer::OnLocationRead(vtx::LocationAdapter* location)
{
    // Rows are reloaded whether or not the read was taken in.
    m_reader->Finish(location);
    if (location != m_currentLocation)
        return;
    ReloadRows();
    // The first row is chosen only once, when the wait set by OnLocationSelectionChanged ends and
    // rows exist.
    if (m_firstRowWaits == location && m_itemModel->Count() > 0) {
        m_firstRowWaits = nullptr;
        // A row the user already chose is left alone.
        if (!m_currentItem)
            SelectRow(0);
    }
}

void LocationsExplorer::OnDeviceArrival(const QString& devicePath)
{
    // The registry makes the logger from its path and names it after the logger.
    const vtx::LocationAdapterPtr location =
        vtx::LocationAdapter::Create(QStringLiteral("ZT-QRT-7729"), devicePath, vtx::LOGGER_DEVICE);
    // A null location means the registry made none, and nothing is listed.
    if (location)
        SelectEntry(AddEntry(location));
}

void LocationsExplorer::OnDeviceRemoveComplete(const QString& devicePath)
{
    const QModelIndex entry = m_locationModel->Find([&devicePath](const LocationListModel::Entry& e) {
        // Only logger entries are searched, and their paths are compared ignoring case.
        return e.location && e.location->Type() == vtx::LOGGER_DEVICE &&
               e.location->Path().compare(devicePath, Qt::CaseInsensitive) == 0;
    });
    const LocationListModel::Entry* found = m_locationModel->EntryAt(entry);
    if (!found)
        return;
    const vtx::LocationAdapterPtr location = found->location;
    // Named before the logger goes: a record is named after whose it is.
    const QString settingsName = location->UnsavedSettingsName();
    const QString serialNo = location->SerialNo();
    if (m_currentLocation == location.get()) {
        const int k = static_cast<int>(m_locationModel->Entries().indexOf(entry));
        m_locationsView->selectionModel()->clearSelection();
        // The neighbour is chosen while the logger's entry is still listed, so k counts it.
        SelectNeighbour(k);
        // When there was no neighbour to choose, the logger stays current until ClearCurrent drops
        // it.
        if (m_currentLocation == location.get())
            ClearCurrent();
    }
    // The entry is looked up again after the selection change, and only then removed.
    m_locationModel->Remove(EntryOf(location.get()));
    vtx::LocationAdapter::Remove(location);
    // Without unsaved settings, nothing is told.
    if (settingsName.isEmpty())
        return;
    // Several loggers of one model may be attached: the serial number tells which.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Changes Lost"),
                    QStringLiteral("The logger %1, Serial No.: %2, was unplugged before the changes to %3 were saved. "
                                   "They are lost.")
                        .arg(location->Name(), serialNo, settingsName),
                    QMessageBox::Ok, this);
    box.exec();
    emit ChangesLost(location.get(), settingsName);
}

} // namespace Tallix
