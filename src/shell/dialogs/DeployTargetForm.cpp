#include "shell/dialogs/DeployTargetForm.h"

#include "shell/explorer/ExplorerImages.h"
#include "ui/CompanyInfo.h"

#include "locations/LocationType.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Tallix {

namespace {

// Where a row keeps the position of its choice.
constexpr int ChoiceRole = Qt::UserRole;

// A group heading: shown, never selected.
QTreeWidgetItem* NewGroup(QTreeWidget* view, const QString& header)
{
    auto* group = new QTreeWidgetItem(view, {header});
    group->setFlags(Qt::ItemIsEnabled);
    QFont bold = group->font(0);
    bold.setBold(true);
    group->setFont(0, bold);
    return group;
}

} // namespace

DeployTargetForm::DeployTargetForm(vtx::LocationAdapterList choices, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , _choices(std::move(choices))
{
    setObjectName(QStringLiteral("DeployTargetForm"));
    setWindowTitle(QStringLiteral("Select Settings Target"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/deploy.svg")));
    if (const QIcon icon = CompanyInfo::CompanyIcon(); !icon.isNull())
        setWindowIcon(icon);
    BuildLayout();
    // The handler comes before the rows: the first row, drawn selected, is
    // the chosen one, so Deploy and Return take it at once.
    connect(m_targetsView, &QTreeWidget::itemSelectionChanged, this, &DeployTargetForm::OnSelectionChanged);
    connect(m_deployBtn, &QPushButton::clicked, this, &QDialog::accept);
    FillTargets();
}

void DeployTargetForm::BuildLayout()
{
    resize(329, 262);
    auto* layout = new QVBoxLayout(this);

    auto* label1 = new QLabel(QStringLiteral("Please select the location for deploying the logger settings:"), this);
    label1->setObjectName(QStringLiteral("label1"));
    QFont font = label1->font();
    font.setPointSize(9);
    label1->setFont(font);
    layout->addWidget(label1);

    m_targetsView = new QTreeWidget(this);
    m_targetsView->setObjectName(QStringLiteral("TargetsView"));
    m_targetsView->setColumnCount(1);
    m_targetsView->setHeaderLabels({QStringLiteral("Settings Target Choices")});
    m_targetsView->header()->setObjectName(QStringLiteral("destLocationName"));
    // The one column takes the list's whole width, however wide the dialog
    // is laid out or made: a long card name shows as much as fits.
    m_targetsView->header()->setStretchLastSection(true);
    m_targetsView->setRootIsDecorated(false);
    m_targetsView->setItemsExpandable(false);
    m_targetsView->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_targetsView, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_deployBtn = new QPushButton(QStringLiteral("Deploy"), this);
    m_deployBtn->setObjectName(QStringLiteral("DeployBtn"));
    m_deployBtn->setDefault(true);
    m_deployBtn->setEnabled(false);
    buttons->addWidget(m_deployBtn);
    layout->addLayout(buttons);
}

void DeployTargetForm::FillTargets()
{
    m_deviceGroup = NewGroup(m_targetsView, QStringLiteral("Logger Devices"));
    m_sdGroup = NewGroup(m_targetsView, QStringLiteral("SD Drives"));
    QTreeWidgetItem* first = nullptr;
    for (std::size_t k = 0; k < _choices.size(); ++k) {
        const vtx::LocationAdapterPtr& choice = _choices[k];
        const bool drive = choice->Type() == vtx::SD_DRIVE;
        auto* row = new QTreeWidgetItem(drive ? m_sdGroup : m_deviceGroup, {choice->Name()});
        row->setIcon(0, ExplorerImages::Icon(drive ? ExplorerImages::SdCard : ExplorerImages::Logger));
        row->setToolTip(0, choice->Hint());
        row->setData(0, ChoiceRole, static_cast<qulonglong>(k));
        if (!first)
            first = row;
    }
    m_targetsView->expandAll();
    if (first) {
        first->setSelected(true);
        m_targetsView->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    }
}

void DeployTargetForm::OnSelectionChanged()
{
    // A group heading cannot be selected: a click on it leaves no row drawn
    // selected, and then nothing may be deployed.
    const QList<QTreeWidgetItem*> selected = m_targetsView->selectedItems();
    const QVariant choice = selected.isEmpty() ? QVariant() : selected.constFirst()->data(0, ChoiceRole);
    _target = choice.isValid() ? _choices.at(choice.toULongLong()) : nullptr;
    m_deployBtn->setEnabled(_target != nullptr);
}

vtx::LocationAdapterPtr DeployTargetForm::DeployTarget() const
{
    return _target;
}

} // namespace Tallix
