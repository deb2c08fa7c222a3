#include "shell/TallixViewForm.h"

#include "shell/AboutForm.h"
#include "shell/CompanyInfo.h"
#include "shell/DefaultDetailsView.h"
#include "shell/HelpTopics.h"
#include "shell/SplashForm.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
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
    resize(ClientSize);
}

TallixViewForm::~TallixViewForm() = default;

void TallixViewForm::BuildLayout()
{
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("DirectoryDetailSplit"));
    m_split->setChildrenCollapsible(false);
    m_explorerPanel = NewPanel(QStringLiteral("explorerPanel"), m_split);
    m_detailsPanel = NewPanel(QStringLiteral("detailsPanel"), m_split);
    m_split->addWidget(m_explorerPanel);
    m_split->addWidget(m_detailsPanel);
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

    m_fileMenu = menuBar->addMenu(QStringLiteral("File"));
    m_fileMenu->setObjectName(QStringLiteral("fileToolStripMenuItem"));
    m_saveMenuItem = NewCommand(QStringLiteral("saveToolStripMenuItem"), QStringLiteral("Save"), QStringLiteral("save"));
    m_saveMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAsMenuItem = NewCommand(QStringLiteral("saveAsToolStripMenuItem"), QStringLiteral("Save Copy As..."),
                                  QStringLiteral("save-as"));
    m_saveAsMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    m_exportMenuItem =
        NewCommand(QStringLiteral("exportToolStripMenuItem"), QStringLiteral("Convert Data"), QStringLiteral("convert"));
    m_deploySettingsMenuItem = NewCommand(QStringLiteral("deploySettingsToolStripMenuItem"),
                                          QStringLiteral("Deploy Settings"), QStringLiteral("deploy"));
    m_locateOnDiskMenuItem = NewCommand(QStringLiteral("locateOnDiskToolStripMenuItem"),
                                        QStringLiteral("Locate on Disk"), QStringLiteral("locate"));
    m_exitMenuItem = NewCommand(QStringLiteral("exitToolStripMenuItem"), QStringLiteral("Exit"));
    m_fileMenu->addActions(
        {m_saveMenuItem, m_saveAsMenuItem, m_exportMenuItem, m_deploySettingsMenuItem, m_locateOnDiskMenuItem});
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_exitMenuItem);

    m_helpMenu = menuBar->addMenu(QStringLiteral("Help"));
    m_helpMenu->setObjectName(QStringLiteral("helpToolStripMenuItem"));
    m_helpTopicsMenuItem = NewCommand(QStringLiteral("helpTopicsToolStripMenuItem"), QStringLiteral("Help Topics"));
    m_aboutMenuItem = NewCommand(QStringLiteral("aboutTallixToolStripMenuItem"), QStringLiteral("About Tallix"));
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
    if (const QIcon icon = m_companyInfo.Icon(); !icon.isNull())
        setWindowIcon(icon);

    m_blankDetails = new DefaultDetailsView(m_detailsPanel);
    m_detailsPanel->layout()->addWidget(m_blankDetails);
    // The pane is already on its way to the screen; a new child has to be shown itself.
    m_blankDetails->show();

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
    close();
}

} // namespace Tallix
