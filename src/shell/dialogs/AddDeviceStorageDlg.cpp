#include "shell/dialogs/AddDeviceStorageDlg.h"

#include "shell/dialogs/DeviceStorageNagPanel.h"
#include "shell/dialogs/DeviceStoragePanel.h"
#include "ui/CompanyInfo.h"

#include "locations/DeviceStorage.h"
#include "locations/LocationType.h"
#include "locations/LocationsManager.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

namespace Tallix {

namespace {

std::vector<std::string> RegisteredDrives()
{
    std::vector<std::string> paths;
    for (const std::shared_ptr<vtx::Location>& location :
         vtx::LocationsManager::instance().GetLocations(vtx::SD_DRIVE))
        paths.push_back(location->Path());
    return paths;
}

// The removable drives that are not among the registered ones.
std::vector<vtx::_DRIVE_INFO_> NewDrives(const std::vector<std::string>& registered)
{
    std::vector<vtx::_DRIVE_INFO_> drives = vtx::DeviceStorage::EnumerateRemovableDrives();
    // A registered drive stays out of the list with or without its card.
    for (const std::string& path : registered)
        std::erase_if(drives, [&path](const vtx::_DRIVE_INFO_& drive) { return drive.rootPath == path; });
    return drives;
}

} // namespace

AddDeviceStorageDlg::AddDeviceStorageDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AddDeviceStorageDlg"));
    setWindowTitle(QStringLiteral("SD Drive Selection"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/add-sd-drive.svg")));
    if (const QIcon icon = CompanyInfo::CompanyIcon(); !icon.isNull())
        setWindowIcon(icon);
    BuildLayout();
    m_registeredBefore = RegisteredDrives();
}

void AddDeviceStorageDlg::BuildLayout()
{
    setFixedSize(389, 202);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_panelControlSplitContainer = new QSplitter(Qt::Vertical, this);
    m_panelControlSplitContainer->setObjectName(QStringLiteral("panelControlSplitContainer"));
    m_panelControlSplitContainer->setChildrenCollapsible(false);
    layout->addWidget(m_panelControlSplitContainer);

    m_stepPanel = new QWidget(m_panelControlSplitContainer);
    auto* stepLayout = new QVBoxLayout(m_stepPanel);
    stepLayout->setContentsMargins(0, 0, 0, 0);
    m_nagPanel = new DeviceStorageNagPanel(m_stepPanel);
    m_nagPanel->setObjectName(QStringLiteral("nagPanel"));
    stepLayout->addWidget(m_nagPanel);

    auto* buttonPanel = new QWidget(m_panelControlSplitContainer);
    auto* buttons = new QHBoxLayout(buttonPanel);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), buttonPanel);
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    // Continue and OK share one place; only one of them shows at a time.
    m_continueButton = new QPushButton(QStringLiteral("Continue >>"), buttonPanel);
    m_continueButton->setObjectName(QStringLiteral("continueButton"));
    m_continueButton->setDefault(true);
    connect(m_continueButton, &QPushButton::clicked, this, &AddDeviceStorageDlg::OnContinue);
    buttons->addWidget(m_continueButton);
    m_ok = new QPushButton(QStringLiteral("OK"), buttonPanel);
    m_ok->setObjectName(QStringLiteral("Ok"));
    m_ok->hide();
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_ok);

    // The button panel keeps its height; the step above takes the rest.
    m_panelControlSplitContainer->setStretchFactor(0, 1);
    m_panelControlSplitContainer->setStretchFactor(1, 0);
    m_panelControlSplitContainer->setSizes({168, 202 - 168});
    m_panelControlSplitContainer->handle(1)->setEnabled(false);
}

void AddDeviceStorageDlg::showEvent(QShowEvent* event)
{
    // A card put in while the dialog is open may be registered behind it as
    // a new card; it is still new to the user, who was told to put it in.
    // The dialog counts as open once shown.
    if (!m_shown) {
        m_shown = true;
        m_registeredBefore = RegisteredDrives();
        // The instructions show whole in the font at hand: the dialog grows by what they lack.
        const int lacking = m_nagPanel->heightForWidth(m_nagPanel->width()) - m_nagPanel->height();
        if (lacking > 0)
            setFixedHeight(height() + lacking);
    }
    QDialog::showEvent(event);
}

void AddDeviceStorageDlg::OnContinue()
{
    const std::vector<vtx::_DRIVE_INFO_> drives = NewDrives(m_registeredBefore);
    if (drives.empty()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("No New Storage Devices"),
                        QStringLiteral("Could not find any new SD Drives.\n"
                                       "Please check that the card reader is connected and\n"
                                       "has a SD card securely inserted.\n\n"
                                       "Note that the SD card should appear as a drive in the file manager."),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    delete m_devStorePanel;
    m_devStorePanel = new DeviceStoragePanel(drives, m_stepPanel);
    m_devStorePanel->setObjectName(QStringLiteral("devStorePanel"));
    m_stepPanel->layout()->addWidget(m_devStorePanel);
    // The instructions are taken out, not disposed: they go with the dialog.
    m_stepPanel->layout()->removeWidget(m_nagPanel);
    m_nagPanel->hide();
    m_devStorePanel->show();
    m_continueButton->hide();
    m_ok->show();
    m_ok->setDefault(true);
}

const vtx::_DRIVE_INFO_* AddDeviceStorageDlg::SelectedDrive() const
{
    return m_devStorePanel ? m_devStorePanel->SelectedDrive() : nullptr;
}

} // namespace Tallix
