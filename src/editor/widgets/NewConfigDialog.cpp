#include "editor/widgets/NewConfigDialog.h"

#include "editor/AIAdapter.h"
#include "editor/widgets/AIPage.h"
#include "editor/widgets/CIPage.h"
#include "editor/widgets/DAQPage.h"
#include "editor/widgets/DIPage.h"
#include "editor/widgets/DeviceTypeSelectPanel.h"
#include "editor/widgets/EventPage.h"
#include "editor/widgets/NewConfigPage.h"
#include "locations/DeviceStorage.h"
#include "locations/LocationType.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTDevice.h"
#include "logger/USB2440QRTDeviceConfig.h"
#include "ui/CompanyInfo.h"
#include "ui/GridCellDelegate.h"
#include "ui/LocationAdapter.h"
#include "ui/LocationItemAdapter.h"
#include "ui/SaveFailureBox.h"
#include "ui/StringConversion.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Tallix {

namespace {

constexpr int ButtonAreaHeight = 482 - 444;
const QSize ClientSize(564, 482);

const QString FirstStepTitle = QStringLiteral("Configuring Logging Session...");
// The setting steps' titles, in order.
const QString AITitle = QStringLiteral("Configuring Analog Inputs...");
const QString CITitle = QStringLiteral("Configuring Counter Inputs...");
const QString DITitle = QStringLiteral("Configuring Digital Inputs...");
const QString DAQTitle = QStringLiteral("Configuring Acquisition Startup, Timing and Duration...");
const QString EventTitle = QStringLiteral("Configuring Event Recording...");

QString Caption(const QString& stepTitle)
{
    return QStringLiteral("New Log Settings -- %1").arg(stepTitle);
}

// The window manager draws the caption in a font of its own, beside the
// window's icon and buttons: a bold form of the dialog's font and room for
// four such controls come close.
int CaptionWidth(const QWidget& window, const QString& caption)
{
    constexpr int TitleBarControls = 4 * 32;
    QFont font = window.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + TitleBarControls;
}

// The main window while it is open.
QWidget* MainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("TallixViewForm") && window->isVisible())
            return window;
    }
    return nullptr;
}

int MoveIn(int coordinate)
{
    if (coordinate > 50)
        return coordinate - 50;
    if (coordinate > 30)
        return coordinate - 30;
    return coordinate / 2;
}

QPushButton* NewButton(const char* objectName, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

// The control of a step that Tab reaches first; none when it has no control.
QWidget* FirstField(QWidget& step)
{
    for (QWidget* control = step.nextInFocusChain(); control != &step; control = control->nextInFocusChain()) {
        if (step.isAncestorOf(control) && (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
            && !control->focusProxy() && control->isEnabled() && control->isVisibleTo(&step))
            return control;
    }
    return nullptr;
}

} // namespace

NewConfigDialog::NewConfigDialog(vtx::LocationAdapter& location, QWidget* parent)
    : QDialog(parent)
    , m_location(location)
{
    setObjectName(QStringLiteral("NewConfigDialog"));
    setWindowTitle(QStringLiteral("New Log Configuration"));
    // Wide enough for the longest step's caption from the start, so the
    // window keeps its size from step to step; never wider than the screen.
    int width = ClientSize.width();
    for (const QString& title : {FirstStepTitle, AITitle, CITitle, DITitle, DAQTitle, EventTitle})
        width = std::max(width, CaptionWidth(*this, Caption(title)));
    if (const QScreen* screen = this->screen())
        width = std::min(width, screen->availableGeometry().width());
    resize(width, ClientSize.height());
    if (const QIcon icon = CompanyInfo::CompanyIcon(); !icon.isNull())
        setWindowIcon(icon);

    m_stepArea = new QStackedWidget(this);
    m_stepArea->setObjectName(QStringLiteral("StepArea"));

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("ButtonArea"));
    buttons->setFixedHeight(ButtonAreaHeight);
    m_back = NewButton("btnBack", QStringLiteral("<< Back"), buttons);
    m_next = NewButton("btnNext", QStringLiteral("Next >>"), buttons);
    m_cancel = NewButton("btnCancel", QStringLiteral("Cancel"), buttons);
    m_finish = NewButton("btnFinish", QStringLiteral("Finish"), buttons);
    m_back->setEnabled(false);
    m_finish->setEnabled(false);
    // Return outside the grids and the notes, which keep it, goes on to the next step.
    m_next->setDefault(true);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(6, 0, 6, 0);
    buttonLayout->addStretch(1);
    for (QPushButton* button : {m_back, m_next, m_cancel, m_finish})
        buttonLayout->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stepArea, 1);
    layout->addWidget(buttons);

    Load();

    connect(m_back, &QPushButton::clicked, this, &NewConfigDialog::Back);
    connect(m_next, &QPushButton::clicked, this, &NewConfigDialog::Next);
    connect(m_cancel, &QPushButton::clicked, this, &NewConfigDialog::reject);
    connect(m_finish, &QPushButton::clicked, this, &NewConfigDialog::Finish);
    if (m_location.Type() == vtx::SD_DRIVE) {
        connect(&m_location, &vtx::LocationAdapter::OnReadyChanged, this,
                [this](vtx::LocationAdapter*, bool ready) { FollowCard(ready); });
    }
}

NewConfigDialog::~NewConfigDialog()
{
    // The pages edit the record; they go before the dialog lets go of it.
    DeleteSteps();
}

void NewConfigDialog::Load()
{
    m_firstPanel = new DeviceTypeSelectPanel(m_location);
    m_firstStep = new NewConfigPage(m_firstPanel, FirstStepTitle);
    m_stepArea->addWidget(m_firstStep);
    // A logger of a model the wizard does not offer preselects nothing; the
    // user picks a model before going on.
    connect(m_firstPanel, &DeviceTypeSelectPanel::DeviceTypeChanged, this,
            [this] { m_next->setEnabled(m_firstPanel->DeviceType().has_value()); });
    m_next->setEnabled(m_firstPanel->DeviceType().has_value());
    ShowStep(m_firstStep);
    UpdateCaption();
}

void NewConfigDialog::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        m_placed = true;
        if (const QWidget* main = MainWindow())
            move(PlaceBelowMainWindow(main->pos()));
    }
    QDialog::showEvent(event);
}

QPoint NewConfigDialog::PlaceBelowMainWindow(QPoint mainWindow)
{
    return {MoveIn(mainWindow.x()), MoveIn(mainWindow.y())};
}

std::shared_ptr<vtx::Config> NewConfigDialog::CreateConfig(vtx::LocationAdapter& location,
                                                           vtx::eDeviceType deviceType, const QString& name)
{
    const std::string modelName = vtx::StlString(name);
    switch (location.Type()) {
    case vtx::SD_DRIVE:
        if (const auto drive = std::dynamic_pointer_cast<vtx::DeviceStorage>(location.Loc()))
            return drive->NewConfig(modelName, deviceType);
        break;
    case vtx::SETTINGS_FOLDER:
        if (const auto folder = std::dynamic_pointer_cast<vtx::Repository>(location.Loc()))
            return folder->NewConfig(modelName, deviceType);
        break;
    case vtx::LOGGER_DEVICE:
        if (const auto logger = std::dynamic_pointer_cast<vtx::qrt7700::USB2440QRTDevice>(location.Loc()))
            return logger->NewConfig(modelName, deviceType);
        break;
    default:
        break;
    }
    return {};
}

void NewConfigDialog::Next()
{
    if (!CommitStep())
        return;
    if (m_current == m_firstStep) {
        if (!CompleteFirstStep()) {
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("The new settings could not be made in this location."));
            return;
        }
        ShowStep(m_steps.front());
    } else {
        const int index = CurrentIndex();
        if (index + 1 < static_cast<int>(m_steps.size()))
            ShowStep(m_steps[static_cast<std::size_t>(index + 1)]);
    }
    if (m_current == m_steps.back()) {
        m_next->setEnabled(false);
        m_finish->setEnabled(true);
        m_finish->setDefault(true);
    }
    UpdateCaption();
    m_back->setEnabled(m_current != m_firstStep);
}

void NewConfigDialog::Back()
{
    if (!CommitStep())
        return;
    const int index = CurrentIndex();
    if (index > 0)
        ShowStep(m_steps[static_cast<std::size_t>(index - 1)]);
    else
        ShowStep(m_firstStep);
    m_back->setEnabled(m_current != m_firstStep);
    m_next->setEnabled(true);
    m_next->setDefault(true);
    m_finish->setEnabled(false);
    UpdateCaption();
}

void NewConfigDialog::Finish()
{
    if (!CommitStep())
        return;
    // Nothing entered is dropped: the wizard stays open to finish again or
    // to cancel. A No to replacing a file changed on disk needs no further word.
    if (!m_config->Save(std::string())) {
        if (!m_config->SaveDeclined())
            vtx::SaveFailureBox::Show(this, vtx::LocationItemAdapter(m_config));
        return;
    }
    accept();
}

void NewConfigDialog::FollowCard(bool ready)
{
    const bool wentNow = !ready && !m_cardOut;
    m_cardOut = !ready;
    if (!wentNow)
        return;
    // Told once the drive's change is handled, from the wizard's own loop.
    QMetaObject::invokeMethod(
        this,
        [this, path = m_location.Path()] {
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("The card was removed from %1.\n\n"
                                                "Put it back to go on: what you entered is kept.")
                                     .arg(path));
        },
        Qt::QueuedConnection);
}

bool NewConfigDialog::CommitStep()
{
    return !m_current || qrt7700::GridCellDelegate::CommitEdits(*m_current);
}

bool NewConfigDialog::CompleteFirstStep()
{
    const std::optional<vtx::eDeviceType> deviceType = m_firstPanel->DeviceType();
    if (!deviceType)
        return false;
    if (m_config && m_config->DeviceType() == *deviceType) {
        m_config->Name(vtx::StlString(m_firstPanel->Name()));
        ApplyFirstStep();
        return true;
    }
    // Another model: the earlier record goes before the new one is made, so
    // that a card or logger shows its own settings again meanwhile.
    DiscardRecord();
    std::shared_ptr<vtx::Config> created = CreateConfig(m_location, *deviceType, m_firstPanel->Name());
    if (!std::dynamic_pointer_cast<vtx::qrt7700::USB2440QRTConfig>(created)) {
        if (created)
            m_location.Loc()->DiscardNewConfig(created);
        return false;
    }
    m_config = std::move(created);
    // A file keeps the external clock's edge only with external pacing, and
    // gives it back Falling otherwise: the new record starts as its saved
    // copy will read, not with an edge that no saved copy holds.
    const auto settings = std::dynamic_pointer_cast<vtx::qrt7700::USB2440QRTConfig>(m_config);
    if (settings->DAQScan()->pacerUnits != vtx::eDAQPacing::External)
        settings->RisingEdgeExtClock(false);
    ApplyFirstStep();
    BuildSteps();
    return true;
}

void NewConfigDialog::ApplyFirstStep()
{
    m_config->Description(vtx::StlString(m_firstPanel->Notes()));
    const auto settings = std::dynamic_pointer_cast<vtx::qrt7700::USB2440QRTConfig>(m_config);
    settings->AutoOverwrite(m_firstPanel->OverwriteWhenFull());
    settings->AutoRestart(m_firstPanel->AutoRestart());
    settings->HourlyFolders(m_firstPanel->HourlyFolders());
    settings->StartOnPowerUp(m_firstPanel->AutoStart());
    settings->UseRelay(m_firstPanel->UseRelay());
}

void NewConfigDialog::BuildSteps()
{
    using vtx::qrt7700::USB2440QRTConfig;
    using MakePage = std::function<QWidget*(const std::shared_ptr<USB2440QRTConfig>&)>;
    struct Step {
        QString title;
        MakePage make;
    };
    const std::vector<Step> steps{
        {AITitle,
         [](const std::shared_ptr<USB2440QRTConfig>& settings) -> QWidget* {
             if (QWidget* page = qrt7700::AIPage::Create(settings))
                 return page;
             return new QLabel(QString::fromLatin1(vtx::qrt7700::AIAdapter::InvalidCount));
         }},
        {CITitle,
         [](const std::shared_ptr<USB2440QRTConfig>& settings) { return new qrt7700::CIPage(settings); }},
        {DITitle,
         [](const std::shared_ptr<USB2440QRTConfig>& settings) { return new qrt7700::DIPage(settings); }},
        {DAQTitle,
         [](const std::shared_ptr<USB2440QRTConfig>& settings) { return new qrt7700::DAQPage(*settings); }},
        {EventTitle,
         [](const std::shared_ptr<USB2440QRTConfig>& settings) { return new qrt7700::EventPage(*settings); }},
    };
    const auto settings = std::dynamic_pointer_cast<USB2440QRTConfig>(m_config);
    for (const Step& step : steps) {
        auto* page = new NewConfigPage(step.make(settings), step.title);
        m_stepArea->addWidget(page);
        m_steps.push_back(page);
    }
}

void NewConfigDialog::reject()
{
    ShowStep(m_firstStep);
    DiscardRecord();
    QDialog::reject();
}

void NewConfigDialog::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab, passed on by the notes, which keep Tab, and by the grids:
    // the step has no pages to turn, so it goes on to the next control.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        event->accept();
        return;
    }
    // Escape is soon pressed by mistake, unlike Cancel.
    if (event->matches(QKeySequence::Cancel) && (m_config || m_firstPanel->Entered())
        && QMessageBox::question(this, windowTitle(), QStringLiteral("Do you want to discard the new settings?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void NewConfigDialog::DiscardRecord()
{
    DeleteSteps();
    if (m_config && m_location.Loc())
        m_location.Loc()->DiscardNewConfig(m_config);
    m_config.reset();
}

void NewConfigDialog::DeleteSteps()
{
    for (NewConfigPage* step : m_steps)
        delete step;
    m_steps.clear();
}

void NewConfigDialog::ShowStep(NewConfigPage* step)
{
    m_current = step;
    m_stepArea->setCurrentWidget(step);
    // Typing goes into the step at once, and Tab goes on from its first field.
    if (QWidget* field = FirstField(*step))
        field->setFocus(Qt::TabFocusReason);
}

int NewConfigDialog::CurrentIndex() const
{
    for (std::size_t index = 0; index < m_steps.size(); ++index) {
        if (m_steps[index] == m_current)
            return static_cast<int>(index);
    }
    return -1;
}

void NewConfigDialog::UpdateCaption()
{
    setWindowTitle(Caption(m_current->Title()));
}

} // namespace Tallix
