#include "shell/TallixViewForm.h"

#include "shell/CommandRules.h"
#include "shell/FileLocator.h"
#include "shell/HelpTopics.h"
#include "shell/SaveCopyTarget.h"
#include "shell/dialogs/AboutForm.h"
#include "shell/dialogs/SplashForm.h"
#include "shell/explorer/LocationsExplorer.h"
#include "shell/views/DataStoreView.h"
#include "shell/views/DefaultDetailsView.h"
#include "shell/views/LocationView.h"
#include "shell/views/USB2440QRTDataLogView.h"
#include "shell/views/USB2440QRTDeviceView.h"
#include "ui/CompanyInfo.h"
#include "ui/FittedMessageBox.h"
#include "ui/GridCellDelegate.h"
#include "ui/LocationAdapter.h"
#include "ui/SaveFailureBox.h"
#include "ui/StringConversion.h"
#include "ui/WaitCursor.h"
#include "ui/WrappableText.h"

#include "editor/widgets/DetailsView.h"
#include "locations/LocationType.h"
#include "locations/LocationsManager.h"
#include "locations/eDeviceType.h"
#include "locations/eFileType.h"
#include "logger/USB2440QRTDevice.h"
#include "platform/DeviceMonitor.h"
#include "platform/PathText.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QIcon>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace Tallix {

namespace {

const QSize ClientSize(833, 508);
const int SplitterDistance = 200;
const QSize ToolbarImageSize(24, 24);
const QSize ToolbarButtonSize(28, 28);

QIcon ResourceIcon(const QString& name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

QWidget* NewPanel(const QString& objectName, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(objectName);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return panel;
}

} // namespace

TallixViewForm::TallixViewForm(QWidget* parent)
    : TallixViewForm(CompanyInfo::Values(), parent)
{
}

TallixViewForm::TallixViewForm(const CompanyInfoValues& companyInfo, QWidget* parent)
    : QMainWindow(parent)
    , m_companyInfo(companyInfo)
    , m_splash(std::make_unique<SplashForm>(m_companyInfo))
{
    m_splash->ShowNow();

    setObjectName(QStringLiteral("TallixViewForm"));
    setWindowTitle(QStringLiteral("Tallix"));
    setWindowIcon(ResourceIcon(QStringLiteral("tallix")));
    BuildLayout();
    BuildMenus();
    BuildToolbar();
    DisableExplorerCommands();
    ConnectCommands();
    resize(ClientSize);
    // Sees the command keys before any control does.
    qApp->installEventFilter(this);
}

TallixViewForm::~TallixViewForm()
{
    qApp->removeEventFilter(this);
    delete m_details;
    delete m_blankDetails;
    // The explorer's going releases the notifications, the location adapters and the registry.
    delete m_explorer;
}

void TallixViewForm::DeviceMonitor(std::unique_ptr<vtx::DeviceMonitor> devices)
{
    m_devices = std::move(devices);
}

void TallixViewForm::ConvertCommand(std::function<void(TallixViewForm&)> run)
{
    m_convert = std::move(run);
}

void TallixViewForm::BuildLayout()
{
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("DirectoryDetailSplit"));
    m_split->setChildrenCollapsible(false);
    m_explorerPanel = NewPanel(QStringLiteral("explorerPanel"), m_split);
    // A view larger than the pane scrolls in it: the window never changes
    // its size under the user's pointer.
    m_detailsScroll = new QScrollArea(m_split);
    m_detailsScroll->setObjectName(QStringLiteral("detailsScroll"));
    m_detailsScroll->setWidgetResizable(true);
    m_detailsScroll->setFrameShape(QFrame::NoFrame);
    m_detailsPanel = NewPanel(QStringLiteral("detailsPanel"), m_detailsScroll);
    m_detailsScroll->setWidget(m_detailsPanel);
    m_split->addWidget(m_explorerPanel);
    m_split->addWidget(m_detailsScroll);
    // The explorer keeps its width when the window is resized.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({SplitterDistance, ClientSize.width() - SplitterDistance});
    setCentralWidget(m_split);
}

QAction* TallixViewForm::NewCommand(const QString& objectName, const QString& text, const QString& iconName)
{
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    if (!iconName.isEmpty())
        action->setIcon(ResourceIcon(iconName));
    return action;
}

void TallixViewForm::BuildMenus()
{
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("mainMenuStrip"));
    setMenuBar(menuBar);

    m_fileMenu = menuBar->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("fileToolStripMenuItem"));
    m_saveMenuItem = NewCommand(QStringLiteral("saveToolStripMenuItem"), QStringLiteral("&Save"), QStringLiteral("save"));
    m_saveMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAsMenuItem = NewCommand(QStringLiteral("saveAsToolStripMenuItem"), QStringLiteral("Save Copy &As..."),
                                  QStringLiteral("save-as"));
    m_saveAsMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    m_exportMenuItem =
        NewCommand(QStringLiteral("exportToolStripMenuItem"), QStringLiteral("&Convert Data"), QStringLiteral("convert"));
    m_deploySettingsMenuItem = NewCommand(QStringLiteral("deploySettingsToolStripMenuItem"),
                                          QStringLiteral("&Deploy Settings"), QStringLiteral("deploy"));
    m_locateOnDiskMenuItem = NewCommand(QStringLiteral("locateOnDiskToolStripMenuItem"),
                                        QStringLiteral("&Locate on Disk"), QStringLiteral("locate"));
    m_exitMenuItem = NewCommand(QStringLiteral("exitToolStripMenuItem"), QStringLiteral("E&xit"));
    m_fileMenu->addActions(
        {m_saveMenuItem, m_saveAsMenuItem, m_exportMenuItem, m_deploySettingsMenuItem, m_locateOnDiskMenuItem});
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_exitMenuItem);

    m_helpMenu = menuBar->addMenu(QStringLiteral("&Help"));
    m_helpMenu->setObjectName(QStringLiteral("helpToolStripMenuItem"));
    m_helpTopicsMenuItem = NewCommand(QStringLiteral("helpTopicsToolStripMenuItem"), QStringLiteral("&Help Topics"));
    m_aboutMenuItem = NewCommand(QStringLiteral("aboutTallixToolStripMenuItem"), QStringLiteral("&About Tallix"));
    m_helpMenu->addAction(m_helpTopicsMenuItem);
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(m_aboutMenuItem);

    connect(m_exitMenuItem, &QAction::triggered, this, &TallixViewForm::Exit);
    connect(m_helpTopicsMenuItem, &QAction::triggered, this, &TallixViewForm::ShowHelpTopics);
    connect(m_aboutMenuItem, &QAction::triggered, this, &TallixViewForm::ShowAbout);
}

void TallixViewForm::BuildToolbar()
{
    m_toolStrip = addToolBar(QStringLiteral("Toolbar"));
    m_toolStrip->setObjectName(QStringLiteral("toolStrip1"));
    m_toolStrip->setIconSize(ToolbarImageSize);
    m_toolStrip->setToolButtonStyle(Qt::ToolButtonIconOnly);

    m_newConfigButton = NewCommand(QStringLiteral("newConfigToolStripButton"),
                                   QStringLiteral("New Settings File (Ctrl+N)"), QStringLiteral("new"));
    m_deleteItemButton =
        NewCommand(QStringLiteral("deleteItemToolStripButton"), QStringLiteral("Delete"), QStringLiteral("delete"));
    m_addDeviceStorageButton = NewCommand(QStringLiteral("addDeviceStorageToolStripButton"),
                                          QStringLiteral("Add SD Drive"), QStringLiteral("add-sd-drive"));
    m_addConfigStoreButton = NewCommand(QStringLiteral("addConfigStoreToolStripButton"),
                                        QStringLiteral("Add Settings Folder"), QStringLiteral("add-settings-folder"));
    m_addDataStoreButton = NewCommand(QStringLiteral("addDataStoreToolStripButton"), QStringLiteral("Add Data Folder"),
                                      QStringLiteral("add-data-folder"));
    m_removeLocationButton = NewCommand(QStringLiteral("removeLocationToolStripButton"),
                                        QStringLiteral("Remove Location"), QStringLiteral("remove-location"));
    m_saveButton =
        NewCommand(QStringLiteral("saveToolStripButton"), QStringLiteral("Save (Ctrl+S)"), QStringLiteral("save"));
    m_convertButton = NewCommand(QStringLiteral("convertToolStripButton"), QStringLiteral("Convert Data File"),
                                 QStringLiteral("convert"));
    m_deployButton = NewCommand(QStringLiteral("deployToolStripButton"), QStringLiteral("Deploy Settings File"),
                                QStringLiteral("deploy"));
    m_refreshLocationButton = NewCommand(QStringLiteral("refreshLocationButton"), QStringLiteral("Refresh Location"),
                                         QStringLiteral("refresh"));
    m_locateButton = NewCommand(QStringLiteral("locateToolStripButton"), QStringLiteral("Locate File on Drive"),
                                QStringLiteral("locate"));

    m_toolStrip->addAction(m_newConfigButton);
    m_toolStrip->addSeparator();
    m_toolStrip->addAction(m_deleteItemButton);
    m_toolStrip->addSeparator();
    m_toolStrip->addActions({m_addDeviceStorageButton, m_addConfigStoreButton, m_addDataStoreButton});
    m_toolStrip->addSeparator();
    m_toolStrip->addAction(m_removeLocationButton);
    m_toolStrip->addSeparator();
    m_toolStrip->addActions({m_saveButton, m_convertButton, m_deployButton});
    m_toolStrip->addSeparator();
    m_toolStrip->addAction(m_refreshLocationButton);
    m_toolStrip->addSeparator();
    m_toolStrip->addAction(m_locateButton);

    for (QAction* action : m_toolStrip->actions()) {
        if (QWidget* button = m_toolStrip->widgetForAction(action); button && !action->isSeparator())
            button->setFixedSize(ToolbarButtonSize);
    }
}

void TallixViewForm::DisableExplorerCommands()
{
    // Every command but Exit, Help Topics and About works on the explorer's
    // locations and items; none of them can act before the explorer is there.
    for (QAction* command : {m_saveMenuItem, m_saveAsMenuItem, m_exportMenuItem, m_deploySettingsMenuItem,
                             m_locateOnDiskMenuItem, m_newConfigButton, m_deleteItemButton, m_addDeviceStorageButton,
                             m_addConfigStoreButton, m_addDataStoreButton, m_removeLocationButton, m_saveButton,
                             m_convertButton, m_deployButton, m_refreshLocationButton, m_locateButton})
        command->setEnabled(false);
}

void TallixViewForm::showEvent(QShowEvent* event)
{
    // The first showing loads the window before it appears on the screen.
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
    QMainWindow::showEvent(event);
}

void TallixViewForm::Load()
{
    // Read, or made with its default folders on a first run or from a damaged
    // file (which the registry keeps aside); attached loggers join it. Either
    // way the window goes on with what it has, and says once what it lost
    // when it is on the screen.
    vtx::LocationsManager& registry = vtx::LocationsManager::instance();
    (void)registry.Restore(RegistryFile);
    if (registry.Damaged()) {
        // The report names every location lost: the box keeps to the screen,
        // cutting its lists, and says how many of each it does not show.
        QList<FittedMessageBox::Paragraph> report;
        for (const vtx::LocationsDamage::Paragraph& paragraph : registry.DamageParagraphs()) {
            QStringList entries;
            for (const std::string& entry : paragraph.entries)
                entries.append(vtx::NetString(entry));
            report.append({vtx::NetString(paragraph.head), entries});
        }
        QTimer::singleShot(0, this, [this, report] {
            FittedMessageBox box(QMessageBox::Warning, QStringLiteral("Locations Damaged"), report, QMessageBox::Ok,
                                 this);
            box.exec();
        });
    }

    if (const QIcon icon = m_companyInfo.Icon(); !icon.isNull())
        setWindowIcon(icon);

    m_blankDetails = new DefaultDetailsView(m_detailsPanel);
    m_detailsPanel->layout()->addWidget(m_blankDetails);
    // The pane is already on its way to the screen; a new child has to be shown itself.
    m_blankDetails->show();

    // Until the first selection the commands stand as laid out: all enabled
    // but Save, Save Copy As and Convert.
    for (QAction* command : m_toolStrip->actions())
        command->setEnabled(true);
    for (QAction* command : m_fileMenu->actions())
        command->setEnabled(true);
    for (QAction* command : {m_saveMenuItem, m_saveAsMenuItem, m_exportMenuItem, m_saveButton, m_convertButton})
        command->setEnabled(false);

    m_explorer = new LocationsExplorer(std::move(m_devices), m_explorerPanel);
    m_explorer->Parent(this);
    m_explorerPanel->layout()->addWidget(m_explorer);
    m_explorer->show();
    m_explorer->Load();

    m_splash->hide();
    m_splash.reset();
}

void TallixViewForm::ShowHelpTopics()
{
    HelpTopics::Show(HelpTopics::Path(), this);
}

void TallixViewForm::ShowAbout()
{
    AboutForm about(m_companyInfo, this);
    about.exec();
}

void TallixViewForm::Exit()
{
    // The close box's way: one set of questions, and one way to stay open.
    close();
}

bool TallixViewForm::SaveBeforeClosing()
{
    if (!m_loaded || !m_explorer)
        return true;
    const vtx::LocationItemAdapterPtr item = m_explorer->CurrentItem();
    if (item && item->Type() == vtx::SETTINGS_FILE && item->Dirty()) {
        QMessageBox question(
            QMessageBox::Question, QStringLiteral("Save Changes..."),
            WrappableText::Of(QStringLiteral("Do you want to save changes to \n%1?").arg(item->MessageName())),
            QMessageBox::Yes | QMessageBox::No, this);
        // A card pulled or a logger unplugged meanwhile takes the changes
        // with it: once they are told lost, nothing is left to ask about.
        bool lost = false;
        const QPointer<vtx::LocationAdapter> location = m_explorer->CurrentLocation();
        const QString name = item->DisplayName();
        connect(m_explorer, &LocationsExplorer::ChangesLost, &question,
                [&](vtx::LocationAdapter* from, const QString& settingsName) {
                    if (from && from == location && settingsName == name) {
                        lost = true;
                        question.done(QMessageBox::No);
                    }
                });
        const int answer = question.exec();
        if (!lost && answer == QMessageBox::Yes && !SaveSettings(*item))
            return false;
    }
    // Then every modified settings file of the folders, cards and loggers,
    // the one shown again when it was refused above.
    const bool saved = vtx::LocationsManager::instance().SaveSettingsFiles();
    m_explorer->UpdateRows();
    return saved;
}

bool TallixViewForm::CommitDetails(bool closing)
{
    if (auto* rules = qobject_cast<DataStoreView*>(m_details))
        rules->CommitRules(closing ? DataStoreView::Say::Now : DataStoreView::Say::Later);
    return !m_details || qrt7700::GridCellDelegate::CommitEdits(*m_details);
}

bool TallixViewForm::SaveSettings(vtx::LocationItemAdapter& item)
{
    bool saved = false;
    {
        vtx::WaitCursor wait(this);
        saved = item.Save();
        // The row shows whether the file is still modified.
        m_explorer->UpdateRows();
    }
    // A No to replacing a file changed on disk needs no further word.
    if (!saved && !item.SaveDeclined())
        vtx::SaveFailureBox::Show(this, item);
    return saved;
}

void TallixViewForm::closeEvent(QCloseEvent* event)
{
    // A disabled window (a copy, conversion or delete runs) takes no close request, nor does
    // one whose details hold an entry that is refused; settings the user
    // wanted kept and that could not be saved keep it open too.
    if (!isEnabled() || !CommitDetails(true) || !SaveBeforeClosing()) {
        event->ignore();
        return;
    }
    if (m_loaded && m_explorer && !vtx::LocationsManager::instance().Save(RegistryFile))
        qWarning("The locations could not be written to %s", RegistryFile);
    QMainWindow::closeEvent(event);
}

void TallixViewForm::ConnectCommands()
{
    connect(m_newConfigButton, &QAction::triggered, this, [this] {
        if (m_explorer && m_explorer->CurrentLocation())
            m_explorer->AddNewConfig();
    });
    connect(m_deleteItemButton, &QAction::triggered, this, [this] {
        if (m_explorer)
            m_explorer->DeleteSelectedItems();
    });
    connect(m_addDeviceStorageButton, &QAction::triggered, this, [this] {
        if (m_explorer)
            m_explorer->AddDeviceStorage();
    });
    connect(m_addConfigStoreButton, &QAction::triggered, this, [this] {
        if (m_explorer)
            m_explorer->AddConfigStore();
    });
    connect(m_addDataStoreButton, &QAction::triggered, this, [this] {
        if (m_explorer)
            m_explorer->AddDataStore();
    });
    connect(m_removeLocationButton, &QAction::triggered, this, [this] {
        if (m_explorer && m_explorer->CurrentLocation())
            m_explorer->RemoveSelectedLocation();
    });
    connect(m_refreshLocationButton, &QAction::triggered, this, [this] {
        vtx::WaitCursor wait(this);
        if (m_explorer)
            m_explorer->RefreshCurrentLocation();
    });
    for (QAction* deploy : {m_deploySettingsMenuItem, m_deployButton}) {
        connect(deploy, &QAction::triggered, this, [this] {
            // The deployed settings are those shown, the cell being edited included.
            if (!m_explorer || !CommitDetails())
                return;
            // Only the file drawn selected goes: the details do not name it.
            if (!Commands().deploy)
                return;
            if (const vtx::LocationItemAdapterPtr item = m_explorer->CurrentItem(); item && item->Type() == vtx::SETTINGS_FILE)
                m_explorer->Deploy(item);
        });
    }
    for (QAction* convert : {m_exportMenuItem, m_convertButton}) {
        connect(convert, &QAction::triggered, this, [this] {
            if (m_convert)
                m_convert(*this);
        });
    }
    // The menu shortcuts only show the keys: the key filter runs these commands, once each.
    connect(m_saveMenuItem, &QAction::triggered, this, &TallixViewForm::Save);
    connect(m_saveButton, &QAction::triggered, this, &TallixViewForm::Save);
    connect(m_saveAsMenuItem, &QAction::triggered, this, &TallixViewForm::SaveCopyAs);
    connect(m_locateOnDiskMenuItem, &QAction::triggered, this, &TallixViewForm::Locate);
    connect(m_locateButton, &QAction::triggered, this, &TallixViewForm::Locate);
    connect(m_fileMenu, &QMenu::aboutToShow, this, &TallixViewForm::OverrideFileMenu);
}

bool TallixViewForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // A click elsewhere in the window (another item, a command) first
        // commits the cell being edited; an entry it refuses stops the click.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && !m_detailsPanel->isAncestorOf(widget) && !CommitDetails())
            return true;
        return QMainWindow::eventFilter(watched, event);
    }
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !m_explorer)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::ControlModifier) || (key->key() != Qt::Key_N && key->key() != Qt::Key_S))
        return QMainWindow::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Keeps the menu shortcut from running the command a second time.
        event->accept();
        return true;
    }
    if (key->key() == Qt::Key_N) {
        // The new file's details replace the view with the cell being edited.
        if (m_explorer->CurrentLocation() && CommitDetails())
            m_explorer->AddNewConfig();
    } else if (key->modifiers() & Qt::AltModifier) {
        SaveCopyAs();
    } else {
        Save();
    }
    return true;
}

void TallixViewForm::ShowView(QWidget* view)
{
    // What the user typed into a cell is not dropped with the view. A view
    // replaced without the user's click (a refreshed location) cannot keep
    // an entry its cell refuses.
    (void)CommitDetails();
    delete m_details;
    m_details = view;
    // Every view is first seen from its top left corner.
    m_detailsScroll->verticalScrollBar()->setValue(0);
    m_detailsScroll->horizontalScrollBar()->setValue(0);
    if (view) {
        m_detailsPanel->layout()->removeWidget(m_blankDetails);
        m_blankDetails->hide();
        m_detailsPanel->layout()->addWidget(view);
        view->show();
    } else if (m_blankDetails && m_detailsPanel->layout()->indexOf(m_blankDetails) < 0) {
        m_detailsPanel->layout()->addWidget(m_blankDetails);
        m_blankDetails->show();
    }
}

void TallixViewForm::ShowDetails(const vtx::LocationItemAdapterPtr& item)
{
    vtx::WaitCursor wait(this);
    vtx::LocationAdapter* location = m_explorer ? m_explorer->CurrentLocation() : nullptr;
    if (!item)
        ShowLocationDetails(location);
    else
        ShowItemDetails(item);
    RefreshButtons();
}

void TallixViewForm::ShowItemDetails(const vtx::LocationItemAdapterPtr& item)
{
    vtx::LocationAdapter* location = m_explorer ? m_explorer->CurrentLocation() : nullptr;
    const int type = item->Type();
    if (type == vtx::DATA_LOG) {
        // A data file without settings of a logger model we know shows its
        // location's view rather than leave the previous item's view standing.
        if (auto* view = qrt7700::USB2440QRTDataLogView::Create(item, m_detailsPanel))
            ShowView(view);
        else
            ShowLocationDetails(location);
        return;
    }
    if (type == vtx::SETTINGS_FILE) {
        // A file of a logger model we do not know shows its location's view
        // rather than leave the previous item's view standing.
        if (item->Item() && vtx::IsSupportedDevice(item->Item()->DeviceType()))
            ShowView(new qrt7700::DetailsView(item, m_detailsPanel));
        else
            ShowLocationDetails(location);
        return;
    }
    if (location || type == vtx::CSV_LOG || type == vtx::DEVICE_INFO)
        ShowLocationDetails(location);
}

void TallixViewForm::ShowLocationDetails(vtx::LocationAdapter* location)
{
    if (!location) {
        ShowView(nullptr);
        return;
    }
    const std::shared_ptr<vtx::Location>& model = location->Loc();
    auto device = std::dynamic_pointer_cast<vtx::qrt7700::USB2440QRTDevice>(model);
    if (location->Type() == vtx::LOGGER_DEVICE && device)
        ShowView(new USB2440QRTDeviceView(std::move(device), m_detailsPanel));
    else if (location->Type() == vtx::DATA_FOLDER)
        ShowView(new DataStoreView(model, m_detailsPanel));
    else
        ShowView(new LocationView(model, m_detailsPanel));
}

void TallixViewForm::SelectionChanged()
{
    RefreshButtons();
}

CommandStates TallixViewForm::Commands() const
{
    const vtx::LocationItemAdapterPtr item = m_explorer ? m_explorer->CurrentItem() : nullptr;
    vtx::LocationAdapter* location = m_explorer ? m_explorer->CurrentLocation() : nullptr;
    return CommandRules::For(item ? item->Type() : -1, location ? location->Type() : -1,
                             m_explorer ? m_explorer->Drawn() : DrawnSelection{});
}

void TallixViewForm::RefreshButtons()
{
    const CommandStates states = Commands();
    for (QAction* add : {m_addDeviceStorageButton, m_addConfigStoreButton, m_addDataStoreButton})
        add->setEnabled(states.addLocations);
    m_saveMenuItem->setEnabled(states.save);
    m_saveButton->setEnabled(states.save);
    m_saveAsMenuItem->setEnabled(states.saveCopyAs);
    m_locateButton->setEnabled(states.locate);
    m_locateOnDiskMenuItem->setEnabled(states.locate);
    m_newConfigButton->setEnabled(states.newConfig);
    m_convertButton->setEnabled(states.convert && m_convert);
    m_exportMenuItem->setEnabled(m_convertButton->isEnabled());
    m_deleteItemButton->setEnabled(states.deleteItems);
    m_removeLocationButton->setEnabled(states.removeLocation);
    m_deploySettingsMenuItem->setEnabled(states.deploy);
    m_deployButton->setEnabled(m_deploySettingsMenuItem->isEnabled());
    m_refreshLocationButton->setEnabled(true);
}

void TallixViewForm::OverrideFileMenu()
{
    const vtx::LocationItemAdapterPtr item = m_explorer ? m_explorer->CurrentItem() : nullptr;
    const std::optional<FileMenuStates> states =
        CommandRules::FileMenu(item ? item->Type() : -1, m_explorer ? m_explorer->Drawn() : DrawnSelection{});
    if (!states)
        return;
    m_saveMenuItem->setEnabled(states->save);
    m_saveAsMenuItem->setEnabled(states->saveCopyAs);
    m_exportMenuItem->setEnabled(states->convert && m_convert);
}

void TallixViewForm::Save()
{
    const vtx::LocationItemAdapterPtr item = m_explorer ? m_explorer->CurrentItem() : nullptr;
    if (!item || !CommitDetails())
        return;
    // CSV files, device information and folder nodes have nothing to save.
    if (item->Type() == vtx::DATA_LOG)
        SaveCopyAs();
    else if (item->Type() == vtx::SETTINGS_FILE)
        (void)SaveSettings(*item);
}

void TallixViewForm::SaveCopyAs()
{
    const vtx::LocationItemAdapterPtr item = m_explorer ? m_explorer->CurrentItem() : nullptr;
    if (!item || !CommitDetails())
        return;
    const QString filter = SaveCopyTarget::Filter(item->Type());
    if (filter.isEmpty())
        return;
    const QFileInfo file(item->Path());
    QFileDialog dialog(this, QStringLiteral("Save Copy %1 As...").arg(item->Name()), file.path(), filter);
    dialog.setObjectName(QStringLiteral("saveCopyAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(file.fileName());
    // The question names every file the copy replaces, under the names it is
    // written to: a recording's event file beside its target goes too, and a
    // name typed without the extension gets it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString target =
        SaveCopyTarget::Of(dialog.selectedFiles().constFirst(), SaveCopyTarget::Extension(item->Type()));
    if (!ConfirmReplace(dialog.windowTitle(), item->SaveCopyAsReplaces(target)))
        return;
    if (!item->SaveCopyAs(target)) {
        QMessageBox::critical(this, QStringLiteral("Save Copy As"),
                              QStringLiteral("Cannot save a copy to ") + target + QStringLiteral("\n") +
                                  item->SaveError());
        return;
    }
    // A copy written into the current location is one of its files: the list shows it.
    const vtx::LocationAdapter* location = m_explorer->CurrentLocation();
    if (location && location->Type() != vtx::LOGGER_DEVICE &&
        vtx::PathText::IsInside(vtx::StlString(target), vtx::StlString(location->Path())))
        m_explorer->RefreshCurrentLocation();
}

bool TallixViewForm::ConfirmReplace(const QString& title, const QStringList& files)
{
    if (files.isEmpty())
        return true;
    QStringList names;
    for (const QString& path : files)
        names.append(QFileInfo(path).fileName());
    const QString text = names.size() == 1
                             ? QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(names.constFirst())
                             : QStringLiteral("%1 already exist.\nDo you want to replace them?")
                                   .arg(names.join(QStringLiteral(" and ")));
    return QMessageBox::warning(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void TallixViewForm::Locate()
{
    const vtx::LocationItemAdapterPtr item = m_explorer ? m_explorer->CurrentItem() : nullptr;
    vtx::LocationAdapter* location = m_explorer ? m_explorer->CurrentLocation() : nullptr;
    // A file is shown only while it is the one row drawn selected; anything
    // else opens the location's folder.
    const DrawnSelection drawn = m_explorer ? m_explorer->Drawn() : DrawnSelection{};
    if (item && drawn.rows == 1 && drawn.currentItem)
        FileLocator::ShowItem(item->Path(), this);
    else if (location)
        FileLocator::ShowFolder(location->Path(), this);
    else
        FileLocator::ShowFolder(QDir::homePath(), this);
}

} // namespace Tallix
