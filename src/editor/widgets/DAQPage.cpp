/*
 * Builds the acquisition tab. It holds a three-by-two scanning table of pre-trigger and
 * post-trigger lengths and rates with a units row, the pacer, time-stamp and clock-edge controls,
 * and a trigger type list whose choice shows one trigger panel in a scroll area. Every control
 * reads and writes the settings through one DAQAdapter, owned by the page and passed to the panels
 * by reference. Values are loaded and handlers attached only on the first showing, and the rate
 * cells are reread on every showing. Edits pass through the delegate's validate, commit and
 * editEnded hooks into CellCommitted, SetCell and CellValueChanged, which store them in the
 * adapter.
 */
#include "editor/widgets/DAQPage.h"

#include "editor/widgets/AnalogTrigPanel.h"
#include "editor/widgets/ChannelGrid.h"
#include "editor/widgets/DigPatternTrigPanel.h"
#include "editor/widgets/DigTrigPanel.h"
#include "editor/widgets/GridRowError.h"
#include "editor/widgets/MCTPanel.h"
#include "logger/EnumeratorText.h"
#include "logger/TimeStampType.h"
#include "logger/ValueLists.h"
#include "ui/GridCellDelegate.h"
#include "ui/GridKeys.h"
#include "ui/NumberText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Tallix::qrt7700 {

using vtx::eDAQDuration;
using vtx::eDAQPacing;
using vtx::eTimeStampType;
using vtx::eTrigType;
using vtx::EnumeratorText;
using vtx::qrt7700::DAQAdapter;
using vtx::qrt7700::ValueLists;

namespace {

// Both overloads take the unit's name from EnumeratorText and build the QString from its pointer
// and length, so the name needs no terminating null.
QString UnitName(eDAQDuration unit)
{
    return QString::fromUtf8(EnumeratorText::Name(unit).data(),
                             static_cast<qsizetype>(EnumeratorText::Name(unit).size()));
}

QString UnitName(eDAQPacing unit)
{
    return QString::fromUtf8(EnumeratorText::Name(unit).data(),
                             static_cast<qsizetype>(EnumeratorText::Name(unit).size()));
}

int RateDecimals(eDAQPacing unit)
{
    // Decimals shown for a rate in each pacing unit; External shows a whole divisor.
    switch (unit) {
    case eDAQPacing::External: return 0;
    case eDAQPacing::mHz: return 2;
    case eDAQPacing::Hz: return 6;
    case eDAQPacing::kHz: return 8;
    case eDAQPacing::msec: return 3;
    case eDAQPacing::s: return 6;
    case eDAQPacing::min: return 7;
    case eDAQPacing::hr: return 9;
    }
    // Used for any value outside the listed enumerators.
    return 6;
}

} // namespace

DAQPage::DAQPage(vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent)
    : QWidget(parent)
    , m_adapter(std::make_unique<DAQAdapter>(config))
{
    setObjectName(QStringLiteral("DAQPage"));
    resize(570, 437);
    setMinimumSize(400, 200);

    const vtx::eDeviceType deviceType = config.DeviceType();
    // Kept as a member because BuildTriggering fills the type list from it.
    m_triggerTypes = ValueLists::TriggerTypes(deviceType);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 0);
    // The scanning group keeps the height its rows need; the trigger panel
    // takes the rest.
    QWidget* scanning = BuildScanning();
    scanning->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(scanning);
    layout->addWidget(BuildTriggering(), 1);

    // Made after the page's own controls, so that Tab reaches a panel's
    // controls after the trigger list, as they are drawn.
    m_digTrigPanel = new DigTrigPanel(*m_adapter, this);
    m_analogTrigPanel = new AnalogTrigPanel(*m_adapter, deviceType, this);
    // For QRT_7725 no pattern panel or multi-channel panel is made; the loop below and SetTrigType
    // skip a null panel.
    if (deviceType != vtx::QRT_7725) {
        m_patternTrigPanel = new DigPatternTrigPanel(*m_adapter, this);
        m_mctPanel = new MCTPanel(*m_adapter, config, this);
    }
    for (QWidget* panel : {static_cast<QWidget*>(m_digTrigPanel), static_cast<QWidget*>(m_analogTrigPanel),
                           static_cast<QWidget*>(m_patternTrigPanel), static_cast<QWidget*>(m_mctPanel)}) {
        // Each panel starts hidden as a child of the page; SetTrigType moves the chosen one into
        // the scroll area.
        if (panel)
            panel->hide();
    }
}

DAQPage::~DAQPage()
{
    // The panels and the grid's handlers use the adapter, which goes before
    // the base class deletes the children.
    delete m_digTrigPanel;
    delete m_analogTrigPanel;
    delete m_patternTrigPanel;
    delete m_mctPanel;
    // Deleting the grid also deletes its child m_delegate, together with the handler closures that
    // capture this page.
    delete m_grid;
}

QWidget* DAQPage::BuildScanning()
{
    auto* group = new QGroupBox(QStringLiteral("Scanning"), this);
    // Every cell is addressed through Cell() with the row and column constants that match these
    // labels.
    m_grid = new QTableWidget(3, 2, group);
    m_grid->setObjectName(QStringLiteral("ScanGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Scan Duration"), QStringLiteral("Scan Rate")});
    m_grid->setVerticalHeaderLabels(
        {QStringLiteral("Pre-Trigger"), QStringLiteral("Post-Trigger"), QStringLiteral("Units")});
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setAlternatingRowColors(true);
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::AlternateBase, QApplication::palette("QMenu").color(QPalette::Window));
    m_grid->setPalette(palette);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column)
            m_grid->setItem(row, column, new QTableWidgetItem);
    }
    ChannelGrid::CompactRows(*m_grid);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The header, three compact rows and both frame edges: the same sum that
    // ChannelGrid::FullHeight makes, so all three rows show without scrolling.
    m_grid->setFixedHeight(m_grid->horizontalHeader()->sizeHint().height()
                           + 3 * m_grid->verticalHeader()->defaultSectionSize() + 2 * m_grid->frameWidth());
    m_delegate = new GridCellDelegate(m_grid);
    m_grid->setItemDelegate(m_delegate);
    GridKeys::Install(*m_grid);
    // Shows below the grid the per-row message that ValidateRate and ValidateLength set.
    m_rowError = new GridRowError(m_grid, group);

    m_outputPacer = new QCheckBox(QStringLiteral("Output Internal Pacer"), group);
    m_outputPacer->setObjectName(QStringLiteral("chkOutputPacer"));
    m_includeTimeStamps = new QCheckBox(QStringLiteral("Include Time-Stamps"), group);
    m_includeTimeStamps->setObjectName(QStringLiteral("chkTimeStamps"));
    m_timeStamps = new QComboBox(group);
    m_timeStamps->setObjectName(QStringLiteral("cbTimeStamps"));
    // As wide as its longest entry, which it shows whole; the entries come
    // when the page loads.
    m_timeStamps->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_timeStamps->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* edgeLabel = new QLabel(QStringLiteral("External Clock Edge:"), group);
    m_falling = new QRadioButton(QStringLiteral("Falling"), group);
    m_falling->setObjectName(QStringLiteral("rbClockFalling"));
    m_rising = new QRadioButton(QStringLiteral("Rising"), group);
    m_rising->setObjectName(QStringLiteral("rbClockRising"));

    // Two rows, in the order Tab takes them: at the editor's width one row
    // would cut the labels, and a third would leave the trigger panels too
    // little room. The time-stamp list is as wide as its longest entry.
    auto* pacing = new QHBoxLayout;
    pacing->addWidget(m_outputPacer);
    pacing->addSpacing(12);
    pacing->addWidget(m_includeTimeStamps);
    pacing->addStretch(1);
    auto* edge = new QHBoxLayout;
    edge->addWidget(m_timeStamps);
    edge->addSpacing(12);
    edge->addWidget(edgeLabel);
    edge->addWidget(m_falling);
    edge->addWidget(m_rising);
    edge->addStretch(1);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(m_grid);
    inner->addWidget(m_rowError);
    inner->addLayout(pacing);
    inner->addLayout(edge);

    // Tab goes from the grid through the two check boxes, the time-stamp list and the two edge
    // buttons, in the order of the two layout rows.
    setTabOrder(m_grid, m_outputPacer);
    setTabOrder(m_outputPacer, m_includeTimeStamps);
    setTabOrder(m_includeTimeStamps, m_timeStamps);
    setTabOrder(m_timeStamps, m_falling);
    setTabOrder(m_falling, m_rising);
    return group;
}

QWidget* DAQPage::BuildTriggering()
{
    auto* group = new QGroupBox(QStringLiteral("Startup/Triggering"), this);
    auto* typeLabel = new QLabel(QStringLiteral("Type:"), group);
    m_triggerList = new QComboBox(group);
    m_triggerList->setObjectName(QStringLiteral("cbTriggerType"));
    for (const vtx::TriggerType& entry : m_triggerTypes)
        m_triggerList->addItem(QString::fromStdString(entry.Name()), static_cast<int>(entry.Code()));
    m_triggerArea = new QScrollArea(group);
    m_triggerArea->setObjectName(QStringLiteral("TriggerArea"));
    m_triggerArea->setWidgetResizable(true);
    m_triggerArea->setFrameShape(QFrame::NoFrame);
    // No stop of its own: Tab goes to the panel's controls, which it scrolls into view.
    m_triggerArea->setFocusPolicy(Qt::NoFocus);

    auto* strip = new QHBoxLayout;
    strip->addWidget(typeLabel);
    strip->addWidget(m_triggerList, 1);
    auto* inner = new QVBoxLayout(group);
    inner->addLayout(strip);
    inner->addWidget(m_triggerArea, 1);
    return group;
}

void DAQPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Load and AttachHandlers run once, on the first showing. Handlers are attached after Load, so
    // Load's ShowCell and setChecked calls write nothing back to the adapter.
    if (!m_loaded) {
        m_loaded = true;
        Load();
        AttachHandlers();
    }
    // The channel pages may have changed the limits since the page was last seen.
    ReloadRateCells();
}

bool DAQPage::External() const
{
    // External pacing decides whether the Rate column holds a divisor or a rate, and which
    // controls are enabled.
    return m_adapter->PacingUnit() == eDAQPacing::External;
}

int DAQPage::ScanCountFormat() const
{
    // A length in scans is shown as a whole number; a length in any other duration unit is shown
    // with 3 decimals.
    return m_adapter->DurationUnit() == eDAQDuration::scans ? 0 : 3;
}

int DAQPage::RateFormat() const
{
    return RateDecimals(m_adapter->PacingUnit());
}

QTableWidgetItem* DAQPage::Cell(int row, int column) const
{
    return m_grid->item(row, column);
}

double DAQPage::CellValue(int row, int column) const
{
    // The number is kept under Qt::UserRole, apart from the formatted text, so reading a cell
    // never parses its display text.
    return Cell(row, column)->data(Qt::UserRole).toDouble();
}

void DAQPage::ShowCell(int row, int column, double value)
{
    const int decimals = column == Duration ? ScanCountFormat() : RateFormat();
    QTableWidgetItem* item = Cell(row, column);
    item->setData(Qt::UserRole, value);
    // The cell shows the value formatted for the locale, and the editor starts from EditTextRole,
    // a form of the same value meant for typing.
    item->setText(NumberText::Format(locale(), value, decimals, true));
    item->setData(GridCellDelegate::EditTextRole, NumberText::EditText(locale(), value, decimals, true));
}

void DAQPage::SetCell(int row, int column, double value)
{
    ShowCell(row, column, value);
    // Before AttachHandlers, as during Load, the value is only shown and the adapter is not
    // written.
    if (m_handlersAttached)
        CellValueChanged(row, column);
}

void DAQPage::ShowUnitCell(int column, int code)
{
    QTableWidgetItem* item = Cell(Units, column);
    item->setData(Qt::UserRole, code);
    // Units row: the code is stored as data, and the name of the matching duration or pacing
    // enumerator is shown.
    item->setText(column == Duration ? UnitName(static_cast<eDAQDuration>(code))
                                     : UnitName(static_cast<eDAQPacing>(code)));
}

void DAQPage::SetReadOnly(int row, int column, bool readOnly)
{
    QTableWidgetItem* item = Cell(row, column);
    const Qt::ItemFlags flags = item->flags();
    // Only the editable flag changes; the item stays enabled and selectable.
    item->setFlags(readOnly ? flags & ~Qt::ItemIsEditable : flags | Qt::ItemIsEditable);
}

void DAQPage::Load()
{
    const bool external = External();
    m_outputPacer->setEnabled(!external);
    m_outputPacer->setChecked(m_adapter->OutputPacer());

    // Load uses ShowCell only, so no value is written back to the adapter.
    ShowCell(PreTrigger, Duration, m_adapter->PreTrigLength());
    ShowCell(PostTrigger, Duration, m_adapter->PostTrigLength());
    // Under external pacing both rate cells show the same divisor.
    if (external) {
        ShowCell(PreTrigger, Rate, m_adapter->ExtPacerDivisor());
        ShowCell(PostTrigger, Rate, m_adapter->ExtPacerDivisor());
    } else {
        ShowCell(PreTrigger, Rate, m_adapter->PreTrigRate());
        ShowCell(PostTrigger, Rate, m_adapter->PostTrigRate());
    }
    ShowUnitCell(Duration, static_cast<int>(m_adapter->DurationUnit()));
    ShowUnitCell(Rate, static_cast<int>(m_adapter->PacingUnit()));

    const int type = static_cast<int>(m_adapter->TriggerType());
    // No handler is connected yet, so selecting the entry fires nothing; SetTrigType is then
    // called directly to show the panel and set the pre-trigger cells.
    m_triggerList->setCurrentIndex(m_triggerList->findData(type));
    SetTrigType(m_adapter->TriggerType());

    m_grid->horizontalHeaderItem(Rate)->setText(external ? QStringLiteral("ExtClock Divisor")
                                                         : QStringLiteral("Scan Rate"));
    // Only the pre-trigger rate and the duration unit become read-only; the divisor is typed in
    // the post-trigger cell.
    if (external) {
        SetReadOnly(PreTrigger, Rate, true);
        SetReadOnly(Units, Duration, true);
    }
    m_falling->setEnabled(external);
    m_rising->setEnabled(external);

    // Filled only once, because Load runs only on the first showing.
    for (const vtx::TimeStampType& entry : vtx::TimeStampType::TimeStampTypes())
        m_timeStamps->addItem(QString::fromStdString(entry.Name()), static_cast<int>(entry.Code()));
    const eTimeStampType stamp = m_adapter->TimeStamp();
    m_timeStamps->setCurrentIndex(m_timeStamps->findData(static_cast<int>(stamp)));
    // A stamp of None shows as an unchecked box with the list disabled; any other type checks the
    // box.
    m_includeTimeStamps->setChecked(stamp != eTimeStampType::None);
    m_includeTimeStamps->setEnabled(!external);
    m_timeStamps->setEnabled(!external && stamp != eTimeStampType::None);

    // Exactly one edge button ends up checked, following the adapter's flag.
    if (m_adapter->RisingEdgeExtClock())
        m_rising->setChecked(true);
    else
        m_falling->setChecked(true);
}

void DAQPage::AttachHandlers()
{
    // Set first, so every SetCell from here on writes to the adapter.
    m_handlersAttached = true;
    // Only the units row offers choices: duration units under Duration and pacing units under
    // Rate. Other rows get an empty list.
    m_delegate->choices = [](const QModelIndex& index) {
        GridChoices list;
        if (index.row() != Units)
            return list;
        const auto add = [&list](auto unit) {
            list.names << UnitName(unit);
            list.codes << CodeVariant(unit);
        };
        if (index.column() == Duration)
            std::ranges::for_each(ValueLists::DurationUnits(), add);
        else
            std::ranges::for_each(ValueLists::PacingUnits(), add);
        return list;
    };
    // The current choice is the code that ShowUnitCell stored under Qt::UserRole.
    m_delegate->currentChoice = [this](const QModelIndex& index) {
        return Cell(index.row(), index.column())->data(Qt::UserRole);
    };
    // Digits and one decimal point after the first character; the user's own
    // decimal point, as the entry is read in the user's number format.
    m_delegate->acceptKey = [this](const QModelIndex&, QChar typed, const QString& text) {
        if (typed.isDigit())
            return true;
        const QString point = locale().decimalPoint();
        // For example, with '.' as the point, '.' after "12" is taken, but '.' as the first key or
        // a second '.' after "1.5" is refused; signs and exponents are never taken.
        return QString(typed) == point && !text.isEmpty() && !text.contains(point);
    };
    m_delegate->validate = [this](const QModelIndex& index, const QString& text) {
        GridCellDelegate::Verdict verdict;
        // Unit choices come from fixed lists and are not checked.
        if (index.row() == Units)
            return verdict;
        // The verdict carries either an error or, through the reference, the value to store.
        verdict.error = index.column() == Rate ? ValidateRate(index.row(), text, verdict.value)
                                               : ValidateLength(index.row(), text, verdict.value);
        return verdict;
    };
    m_delegate->commit = [this](const QModelIndex& index, const QVariant& value) {
        CellCommitted(index.row(), index.column(), value);
    };
    m_delegate->editEnded = [this](const QModelIndex& index) { EditEnded(index.row(), index.column()); };

    connect(m_outputPacer, &QCheckBox::toggled, this, [this](bool checked) { m_adapter->OutputPacer(checked); });
    connect(m_includeTimeStamps, &QCheckBox::toggled, this, &DAQPage::IncludeTimeStampsToggled);
    connect(m_timeStamps, &QComboBox::currentIndexChanged, this, &DAQPage::TimeStampChosen);
    connect(m_rising, &QRadioButton::toggled, this,
            [this](bool checked) { m_adapter->RisingEdgeExtClock(checked); });
    connect(m_triggerList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            SetTrigType(static_cast<eTrigType>(m_triggerList->itemData(index).toInt()));
    });
}

QString DAQPage::RowErrorText(int row) const
{
    return m_rowError->Text(row);
}

QWidget* DAQPage::ShownPanel() const
{
    return m_triggerArea->widget();
}

namespace {

// The limit itself, typed as shown to 15 digits, is not beyond it.
constexpr double LimitTolerance = 1e-12;

} // namespace

QString DAQPage::ValidateRate(int row, const QString& text, QVariant& value)
{
    const bool external = External();
    // A period unit is checked the other way round: its limit is a smallest value and the slowest
    // bound a largest.
    const bool period = !external && DAQAdapter::IsPeriodUnit(m_adapter->PacingUnit());
    // A faster rate would make the row's length more scans than the file holds.
    const double limit = external ? 65535.0 : m_adapter->MaxRateForLength(CellValue(row, Duration));
    // The file's pacer count holds no slower rate.
    const double slowest = m_adapter->MinRate();
    const std::optional<double> number = NumberText::Parse(locale(), text);
    QString error;
    if (!number) {
        error = QStringLiteral("Please enter a numeric value.");
    } else if (*number <= 0.0) {
        // Zero or a negative number takes the limit instead: 1 as a divisor, or otherwise the
        // limit the row's length allows. For example, 0 typed against a limit of 500 stores 500.
        value = external ? 1.0 : limit;
    } else if (!period && *number > limit) {
        error = QStringLiteral("Please enter a rate up to %1.").arg(NumberText::General(locale(), limit));
    } else if (period && *number < limit) {
        error = QStringLiteral("Please enter a period of at least %1.").arg(NumberText::General(locale(), limit));
    } else if (!external && !period && *number < slowest * (1.0 - LimitTolerance)) {
        error = QStringLiteral("Please enter a rate of at least %1.").arg(NumberText::General(locale(), slowest));
    } else if (period && *number > slowest * (1.0 + LimitTolerance)) {
        error = QStringLiteral("Please enter a period up to %1.").arg(NumberText::General(locale(), slowest));
    } else {
        value = *number;
    }
    // The row's message is set, or cleared by an empty error, whether or not the text passed.
    m_rowError->Set(row, error);
    return error;
}

QString DAQPage::ValidateLength(int row, const QString& text, QVariant& value)
{
    // Text that is no number is told by the cell itself when committed.
    const std::optional<double> number = NumberText::Parse(locale(), text);
    const double longest = row == PreTrigger ? m_adapter->MaxPreTrigLength() : m_adapter->MaxPostTrigLength();
    QString error;
    // For example, with a longest of 10, 10.0000000000001 is within 10 × (1 + 1e-12) and is
    // accepted, while 10.001 is refused.
    if (number && *number > longest * (1.0 + LimitTolerance))
        error = QStringLiteral("Please enter a length up to %1.").arg(NumberText::General(locale(), longest));
    else if (number)
        value = *number;
    m_rowError->Set(row, error);
    return error;
}

void DAQPage::EditEnded(int row, int column)
{
    // Only a rate edit that ended while its row was still in error is undone; a refused length
    // leaves the cells as they are.
    if (row != Units && column == Rate && !RowErrorText(row).isEmpty()) {
        // The refused entry was cancelled: show what the settings hold.
        if (External()) {
            SetCell(row, Rate, m_adapter->ExtPacerDivisor());
        } else {
            SetCell(row, Rate, row == PreTrigger ? m_adapter->PreTrigRate() : m_adapter->PostTrigRate());
        }
        // SetCell runs CellValueChanged, so both cells are written back to the adapter from its
        // current values.
        SetCell(row, Duration, row == PreTrigger ? m_adapter->PreTrigLength() : m_adapter->PostTrigLength());
    }
    // The row's message is cleared however the edit ended.
    m_rowError->Set(row, QString());
}

void DAQPage::CellCommitted(int row, int column, const QVariant& value)
{
    if (row == Units) {
        if (column == Duration)
            DurationUnitChosen(static_cast<eDAQDuration>(value.toInt()));
        else
            PacingUnitChosen(static_cast<eDAQPacing>(value.toInt()));
        return;
    }
    std::optional<double> number;
    // A string is parsed in the user's number format; any other value is read as a number
    // directly.
    if (value.typeId() == QMetaType::QString)
        number = NumberText::Parse(locale(), value.toString());
    else
        number = value.toDouble();
    const bool divisor = column == Rate && External();
    // A divisor must be whole. For example, 4.5 is treated as no number, while 4 is kept.
    if (divisor && number && *number != std::trunc(*number))
        number.reset();
    if (!number) {
        // Nothing is stored; the cell shows what it held before.
        ShowCell(row, column, CellValue(row, column));
        // Told once the editor has closed, so that the box cannot end the edit a second time.
        if (!divisor) {
            QTimer::singleShot(0, this, [this] {
                QMessageBox::critical(this, QStringLiteral("Invalid Entry"),
                                      QStringLiteral("Please enter a valid number."), QMessageBox::Ok);
            });
        }
        return;
    }
    // Once handlers are attached, SetCell stores the value through CellValueChanged.
    SetCell(row, column, *number);
}

void DAQPage::CellValueChanged(int row, int column)
{
    if (row == Units)
        return;
    const double value = CellValue(row, column);
    if (column == Duration) {
        row == PreTrigger ? m_adapter->PreTrigLength(value) : m_adapter->PostTrigLength(value);
        return;
    }
    if (External()) {
        // Both rate cells show the divisor; only the post-trigger cell sets it.
        if (row == PostTrigger) {
            // The value is clamped to 0 through 65536 and cut to an int before the adapter takes
            // it. The post-trigger cell then shows the divisor the adapter holds, and the
            // pre-trigger cell is set to match.
            m_adapter->ExtPacerDivisor(static_cast<int>(std::clamp(value, 0.0, 65536.0)));
            ShowCell(PostTrigger, Rate, m_adapter->ExtPacerDivisor());
            // This SetCell reaches CellValueChanged for the pre-trigger row, which stores nothing,
            // so the update does not repeat.
            SetCell(PreTrigger, Rate, m_adapter->ExtPacerDivisor());
        }
        return;
    }
    // The length in the chosen unit stays; the count follows the new rate.
    if (row == PreTrigger) {
        m_adapter->PreTrigRate(value);
        m_adapter->PreTrigLength(CellValue(row, Duration));
    } else {
        m_adapter->PostTrigRate(value);
        m_adapter->PostTrigLength(CellValue(row, Duration));
    }
}

void DAQPage::ReloadRateCells()
{
    // With handlers attached, each SetCell here also writes its value back through
    // CellValueChanged.
    if (External()) {
        SetCell(PreTrigger, Rate, m_adapter->ExtPacerDivisor());
        SetCell(PostTrigger, Rate, m_adapter->ExtPacerDivisor());
    } else {
        SetCell(PreTrigger, Rate, m_adapter->PreTrigRate());
        SetCell(PostTrigger, Rate, m_adapter->PostTrigRate());
    }
}

void DAQPage::ReloadLengthCells()
{
    SetCell(PreTrigger, Duration, m_adapter->PreTrigLength());
    SetCell(PostTrigger, Duration, m_adapter->PostTrigLength());
}

void DAQPage::DurationUnitChosen(eDAQDuration unit)
{
    // Choosing the current unit again changes nothing.
    if (unit == m_adapter->DurationUnit())
        return;
    m_adapter->DurationUnit(unit);
    ShowUnitCell(Duration, static_cast<int>(unit));
    // The lengths are reread so the cells show the adapter's values after the unit change.
    ReloadLengthCells();
}

void DAQPage::PacingUnitChosen(eDAQPacing unit)
{
    if (unit == m_adapter->PacingUnit())
        return;
    m_adapter->PacingUnit(unit);
    ShowUnitCell(Rate, static_cast<int>(unit));
    ReloadRateCells();
    QTableWidgetItem* header = m_grid->horizontalHeaderItem(Rate);
    if (unit == eDAQPacing::External) {
        header->setText(QStringLiteral("ExtClock Divisor"));
        // Under external pacing the length is counted only in scans: the duration unit is forced
        // to scans and locked.
        DurationUnitChosen(eDAQDuration::scans);
        SetReadOnly(Units, Duration, true);
        SetReadOnly(PreTrigger, Rate, true);
        // Pacer output and time stamps are unchecked and disabled. Unchecking runs the toggled
        // handlers, which store pacer output as off and the time stamp as None.
        m_outputPacer->setChecked(false);
        m_outputPacer->setEnabled(false);
        m_includeTimeStamps->setChecked(false);
        m_includeTimeStamps->setEnabled(false);
        m_timeStamps->setEnabled(false);
        m_falling->setEnabled(true);
        m_rising->setEnabled(true);
    } else {
        header->setText(QStringLiteral("Scan Rate"));
        m_falling->setEnabled(false);
        m_rising->setEnabled(false);
        m_outputPacer->setEnabled(true);
        // A read-only duration unit marks a change away from external pacing. Only then are the
        // locks lifted, and the pre-trigger rate stays locked for an immediate trigger.
        if (!(Cell(Units, Duration)->flags() & Qt::ItemIsEditable)) {
            SetReadOnly(PostTrigger, Rate, false);
            SetReadOnly(Units, Duration, false);
            SetReadOnly(PreTrigger, Rate, m_adapter->TriggerType() == eTrigType::Immediate);
        }
        // Time stamps come back as time of day only when external pacing had disabled them;
        // setChecked(true) runs IncludeTimeStampsToggled.
        if (!m_includeTimeStamps->isEnabled()) {
            m_includeTimeStamps->setEnabled(true);
            m_timeStamps->setEnabled(true);
            m_includeTimeStamps->setChecked(true);
        }
    }
    // Lengths are reread last, after any forced change of duration unit.
    ReloadLengthCells();
}

void DAQPage::SelectTimeStamp(eTimeStampType type)
{
    m_timeStamps->setCurrentIndex(m_timeStamps->findData(static_cast<int>(type)));
}

void DAQPage::IncludeTimeStampsToggled(bool checked)
{
    if (checked) {
        m_timeStamps->setEnabled(true);
        // Checking the box always selects time of day, whatever was chosen before.
        SelectTimeStamp(eTimeStampType::TimeOfDay);
        m_adapter->TimeStamp(eTimeStampType::TimeOfDay);
    } else {
        m_adapter->TimeStamp(eTimeStampType::None);
        m_timeStamps->setEnabled(false);
        SelectTimeStamp(eTimeStampType::None);
    }
}

void DAQPage::TimeStampChosen(int index)
{
    // The list reports -1 when it is cleared or nothing is selected.
    if (index < 0)
        return;
    const auto type = static_cast<eTimeStampType>(m_timeStamps->itemData(index).toInt());
    m_adapter->TimeStamp(type);
    // Choosing None in the list unchecks the box, and the box's handler then stores None again and
    // selects None.
    if (type == eTimeStampType::None) {
        m_includeTimeStamps->setChecked(false);
        m_timeStamps->setEnabled(false);
    }
}

void DAQPage::SetTrigType(eTrigType type)
{
    m_adapter->TriggerType(type);
    // The shown panel is taken back from the scroll area, which would delete it on the next
    // setWidget, and kept hidden under the page.
    if (QWidget* shown = m_triggerArea->takeWidget()) {
        shown->setParent(this);
        shown->hide();
    }
    const bool immediate = type == eTrigType::Immediate;
    SetReadOnly(PreTrigger, Duration, immediate);
    // The pre-trigger rate is also locked under external pacing, where the post-trigger cell holds
    // the divisor.
    SetReadOnly(PreTrigger, Rate, immediate || External());
    // Locked cells are drawn in the disabled text colour and deselected, so no locked cell stays
    // selected.
    const QColor color = palette().color(immediate ? QPalette::Disabled : QPalette::Active,
                                         immediate ? QPalette::Text : QPalette::WindowText);
    for (int column : {Duration, Rate}) {
        Cell(PreTrigger, column)->setForeground(color);
        if (immediate)
            Cell(PreTrigger, column)->setSelected(false);
    }
    QWidget* panel = nullptr;
    switch (type) {
    case eTrigType::Digital: panel = m_digTrigPanel; break;
    case eTrigType::SingleAnalog: panel = m_analogTrigPanel; break;
    case eTrigType::DigitalPattern: panel = m_patternTrigPanel; break;
    case eTrigType::MultiChannelAnalog: panel = m_mctPanel; break;
    // An immediate trigger has no panel, so the area stays empty.
    case eTrigType::Immediate: break;
    }
    if (panel) {
        m_triggerArea->setWidget(panel);
        panel->show();
    }
}

} // namespace Tallix::qrt7700
