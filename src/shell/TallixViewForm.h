#pragma once

#include "shell/CommandRules.h"
#include "shell/explorer/DetailsPane.h"
#include "ui/CompanyInfoValues.h"
#include "ui/LocationItemAdapter.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolBar;

namespace vtx {
class DeviceMonitor;
class LocationAdapter;
}

namespace Tallix {

class DefaultDetailsView;
class LocationsExplorer;
class SplashForm;

// The main window: the locations explorer on the left, the details of the
// current selection on the right, the menu and the toolbar above them.
//
// The window builds itself behind the splash window; its first showing loads
// it (blank details panel, company icon) and closes the splash window.
class TallixViewForm : public QMainWindow, public DetailsPane {
    Q_OBJECT
public:
    // With the company information of this run.
    explicit TallixViewForm(QWidget* parent = nullptr);
    explicit TallixViewForm(const CompanyInfoValues& companyInfo, QWidget* parent = nullptr);
    ~TallixViewForm() override;

    // The registry file the window restores and saves, relative to the
    // registry's own folder, which resolves it.
    static constexpr char RegistryFile[] = "locations.xml";

    // Where the explorer learns of attached loggers; set before the window is
    // first shown. Without one it watches the stand-in driver's loggers.
    void DeviceMonitor(std::unique_ptr<vtx::DeviceMonitor> devices);

    // The explorer, once the window has loaded.
    LocationsExplorer* Explorer() const { return m_explorer; }
    void ShowDetails(const vtx::LocationItemAdapterPtr& item) override;
    void SelectionChanged() override;

    // The conversion of the selected data files; until one is given, Convert stays disabled.
    void ConvertCommand(std::function<void(TallixViewForm&)> run);

    void Save();
    void SaveCopyAs();
    void Locate();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void BuildMenus();
    void BuildToolbar();
    QAction* NewCommand(const QString& objectName, const QString& text, const QString& iconName = QString());
    void DisableExplorerCommands();
    // Asks whether the existing files, by their names, may be replaced; true
    // for Yes and when there are none.
    bool ConfirmReplace(const QString& title, const QStringList& files);
    void ConnectCommands();

    void Load();
    // The enable rules for the explorer's current item and location now.
    CommandStates Commands() const;
    void RefreshButtons();
    void OverrideFileMenu();
    // Replaces the right pane's view; none puts the blank details panel back.
    void ShowView(QWidget* view);
    void ShowLocationDetails(vtx::LocationAdapter* location);
    void ShowItemDetails(const vtx::LocationItemAdapterPtr& item);
    void ShowHelpTopics();
    void ShowAbout();
    void Exit();
    // Commits the cell being edited in the details; false when its entry is
    // refused, which the cell then shows, and the step asked for stops.
    // A data folder's changed path rules are written too; a failure to write
    // them is said (at once when closing, else once back in the event loop)
    // and stops nothing.
    bool CommitDetails(bool closing = false);
    // Saves a settings file, saying why when it fails; true when it was saved.
    bool SaveSettings(vtx::LocationItemAdapter& item);
    // Asks about the modified settings files before the window closes and
    // saves those the user wants kept; false when one could not be saved.
    bool SaveBeforeClosing();

    const CompanyInfoValues m_companyInfo;
    std::unique_ptr<SplashForm> m_splash;
    bool m_loaded = false;

    QSplitter* m_split = nullptr;
    // The explorer's place; it stays empty until the explorer moves in.
    QWidget* m_explorerPanel = nullptr;
    // Scrolls the details panel where its view is larger than the pane.
    QScrollArea* m_detailsScroll = nullptr;
    QWidget* m_detailsPanel = nullptr;
    // Kept for the window's whole life and shown while nothing is selected.
    DefaultDetailsView* m_blankDetails = nullptr;
    // The view of the current selection, made for it and deleted when replaced.
    QWidget* m_details = nullptr;
    LocationsExplorer* m_explorer = nullptr;
    std::unique_ptr<vtx::DeviceMonitor> m_devices;
    std::function<void(TallixViewForm&)> m_convert;

    QMenu* m_fileMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QToolBar* m_toolStrip = nullptr;

    // File and Help menus.
    QAction* m_saveMenuItem = nullptr;
    QAction* m_saveAsMenuItem = nullptr;
    QAction* m_exportMenuItem = nullptr;
    QAction* m_deploySettingsMenuItem = nullptr;
    QAction* m_locateOnDiskMenuItem = nullptr;
    QAction* m_exitMenuItem = nullptr;
    QAction* m_helpTopicsMenuItem = nullptr;
    QAction* m_aboutMenuItem = nullptr;

    // Toolbar buttons.
    QAction* m_newConfigButton = nullptr;
    QAction* m_deleteItemButton = nullptr;
    QAction* m_addDeviceStorageButton = nullptr;
    QAction* m_addConfigStoreButton = nullptr;
    QAction* m_addDataStoreButton = nullptr;
    QAction* m_removeLocationButton = nullptr;
    QAction* m_saveButton = nullptr;
    QAction* m_convertButton = nullptr;
    QAction* m_deployButton = nullptr;
    QAction* m_refreshLocationButton = nullptr;
    QAction* m_locateButton = nullptr;
};

} // namespace Tallix
