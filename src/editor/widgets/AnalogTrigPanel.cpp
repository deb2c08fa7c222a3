/*
 * Shows and edits the single analog trigger through a DAQAdapter: two radio pairs for sensitivity
 * and polarity, a two-row grid for threshold and hysteresis in volts, and a pair of range buttons.
 * The adapter holds the settings; each cell keeps the adapter's exact number in its user data and
 * shows it rounded. On first show the handlers are attached, and each show calls ShowSettings to
 * reload everything under the m_showing guard, so the toggles it causes write nothing back. After
 * every write the levels are read back from the adapter, because the adapter may store a value
 * other than the one entered.
 */
#include "editor/widgets/AnalogTrigPanel.h"

#include "editor/widgets/ChannelGrid.h"
#include "editor/widgets/GridRowError.h"
#include "ui/GridCellDelegate.h"
#include "ui/GridKeys.h"
#include "ui/NumberText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Tallix::qrt7700 {

using vtx::eTrigEdge;
using vtx::eVRange;

namespace {

// Digits after the decimal point in the shown volts; the stored value keeps full precision in the
// item's user data.
constexpr int Decimals = 3;

// The object name lets the buttons be found by name later.
QRadioButton* Radio(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Takes the layout's own side margins and sets only the top to 3 and the bottom to 6.
QGroupBox* Group(const QString& title, QWidget* parent, QLayout* layout)
{
    auto* group = new QGroupBox(title, parent);
    group->setLayout(layout);
    // The title already stands above the controls: little room below it.
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(margins.left(), 3, margins.right(), 6);
    return group;
}

} // namespace

AnalogTrigPanel::AnalogTrigPanel(vtx::qrt7700::DAQAdapter& adapter, vtx::eDeviceType deviceType, QWidget* parent)
    : QWidget(parent)
    , m_adapter(adapter)
{
    setObjectName(QStringLiteral("AnalogTrigPanel"));
    resize(520, 236);
    m_edge = Radio(QStringLiteral("Edge Sensitive"), "rbEdge", this);
    m_level = Radio(QStringLiteral("Level Sensitive"), "rbLevel", this);
    m_rising = Radio(QStringLiteral("Rising/Above Threshold"), "rbRising", this);
    m_falling = Radio(QStringLiteral("Falling/Below Threshold"), "rbFalling", this);

    // Made in the order drawn, which Tab follows: the range buttons stand right of the grid.
    m_grid = new QTableWidget(2, 1, this);
    m_grid->setObjectName(QStringLiteral("ThresholdGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Volts")});
    m_grid->horizontalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setVerticalHeaderLabels({QStringLiteral("Threshold Level(Volts)"), QStringLiteral("Hysteresis Size(Volts)")});
    m_grid->verticalHeader()->setFixedWidth(200);
    ChannelGrid::CompactRows(*m_grid);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Exactly two rows plus the frame, with no scroll bar; for example a section size of 20 and a
    // frame of 1 give a height of 42.
    m_grid->setFixedHeight(2 * m_grid->verticalHeader()->defaultSectionSize() + 2 * m_grid->frameWidth());
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any trigger starts an edit, so typing into a selected cell begins one.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int row = 0; row < 2; ++row)
        m_grid->setItem(row, 0, new QTableWidgetItem);
    m_delegate = new GridCellDelegate(m_grid);
    m_grid->setItemDelegate(m_delegate);
    GridKeys::Install(*m_grid);
    // Shows the validation message of the row being edited; Validate sets it and editEnded clears
    // it.
    m_rowError = new GridRowError(m_grid, this);

    m_range10 = Radio(QStringLiteral("±10 volts"), "rbRange10", this);
    m_range30 = Radio(QStringLiteral("±30 volts"), "rbRange30", this);
    // The reduced model has one trigger range only.
    m_range10->setEnabled(deviceType != vtx::QRT_7725);
    m_range30->setEnabled(deviceType != vtx::QRT_7725);

    auto* sensitivity = new QVBoxLayout;
    sensitivity->addWidget(m_edge);
    sensitivity->addWidget(m_level);
    auto* polarity = new QVBoxLayout;
    polarity->addWidget(m_rising);
    polarity->addWidget(m_falling);
    // The range beside the two rows rather than below them, so that the
    // panel, error line aside, fits the room the page leaves it.
    auto* ranges = new QVBoxLayout;
    ranges->addWidget(m_range10);
    ranges->addWidget(m_range30);
    auto* range = new QHBoxLayout;
    range->addWidget(m_grid, 1);
    range->addSpacing(6);
    range->addWidget(new QLabel(QStringLiteral("Range:"), this), 0, Qt::AlignTop);
    range->addLayout(ranges);
    auto* levels = new QVBoxLayout;
    levels->addLayout(range);
    levels->addWidget(m_rowError);

    // Sensitivity and polarity side by side, so the panel fits the page.
    auto* choices = new QHBoxLayout;
    choices->addWidget(Group(QStringLiteral("Edge/Level"), this, sensitivity), 1);
    choices->addWidget(Group(QStringLiteral("Polarity"), this, polarity), 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(choices);
    layout->addWidget(Group(QStringLiteral("Threshold/Hysteresis"), this, levels));
    layout->addStretch(1);
}

QString AnalogTrigPanel::CellErrorText(int row) const
{
    // Empty when the row's last validation passed or its edit has ended.
    return m_rowError->Text(row);
}

void AnalogTrigPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Handlers are connected once, on the first show only; a later show only reloads the settings.
    if (!m_handlersAttached) {
        m_handlersAttached = true;
        AttachHandlers();
    }
    ShowSettings();
}

double AnalogTrigPanel::CellValue(int row) const
{
    // Reads the unrounded user data set by ShowCell, not the three-decimal text.
    return m_grid->item(row, 0)->data(Qt::UserRole).toDouble();
}

void AnalogTrigPanel::ShowCell(int row, double value)
{
    QTableWidgetItem* item = m_grid->item(row, 0);
    item->setData(Qt::UserRole, value);
    // For example 1.23456 is stored whole and shown as 1.235, in the widget's locale.
    item->setText(NumberText::Format(locale(), value, Decimals));
}

void AnalogTrigPanel::ShowLevels()
{
    ShowCell(Threshold, m_adapter.AnalogThreshold());
    ShowCell(Hysteresis, m_adapter.AnalogHysteresis());
}

void AnalogTrigPanel::SetCell(int row, double value)
{
    // Any row other than Threshold is taken as the hysteresis.
    if (row == Threshold)
        m_adapter.AnalogThreshold(value);
    else
        m_adapter.AnalogHysteresis(value);
    // A threshold may cut the hysteresis, a hysteresis may be cut itself.
    ShowLevels();
}

void AnalogTrigPanel::SetHysteresisEditable(bool editable)
{
    QTableWidgetItem* item = m_grid->item(Hysteresis, 0);
    // Only the editable flag changes; the cell stays enabled and selectable.
    item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    // Because the item itself stays enabled, its text is drawn in the disabled colour to show it
    // is locked.
    item->setForeground(palette().color(editable ? QPalette::Active : QPalette::Disabled, QPalette::Text));
}

void AnalogTrigPanel::ShowSettings()
{
    // While set, the toggled handlers return at once, so checking buttons to match the adapter
    // does not write the same values back or, for the level button, zero the hysteresis.
    m_showing = true;
    (m_adapter.TriggerEdge() == eTrigEdge::Rising ? m_rising : m_falling)->setChecked(true);
    ShowLevels();
    const bool edge = m_adapter.AnalogEdgeSensitive();
    SetHysteresisEditable(edge);
    (m_adapter.AnalogTriggerRange() == eVRange::Bip30Volts ? m_range30 : m_range10)->setChecked(true);
    (edge ? m_edge : m_level)->setChecked(true);
    m_showing = false;
}

void AnalogTrigPanel::PolarityChosen(eTrigEdge edge)
{
    m_adapter.TriggerEdge(edge);
    ShowLevels();
}

void AnalogTrigPanel::AttachHandlers()
{
    // Validate puts a number into the verdict's value only when the text passes.
    m_delegate->validate = [this](const QModelIndex& index, const QString& text) {
        GridCellDelegate::Verdict verdict;
        verdict.error = Validate(index.row(), text, verdict.value);
        return verdict;
    };
    m_delegate->commit = [this](const QModelIndex& index, const QVariant& value) {
        // Only a double reaches the adapter, so a value left unset by a failed validation is not
        // committed.
        if (value.typeId() == QMetaType::Double)
            SetCell(index.row(), value.toDouble());
    };
    m_delegate->editEnded = [this](const QModelIndex& index) { m_rowError->Set(index.row(), QString()); };

    // A handler runs only when its button becomes checked and the panel is not reloading; the
    // unchecking of the other button in the pair is ignored.
    const auto chosen = [this](QRadioButton* button, auto&& choose) {
        connect(button, &QRadioButton::toggled, this, [this, choose](bool checked) {
            if (checked && !m_showing)
                choose();
        });
    };
    chosen(m_rising, [this] { PolarityChosen(eTrigEdge::Rising); });
    chosen(m_falling, [this] { PolarityChosen(eTrigEdge::Falling); });
    chosen(m_edge, [this] {
        m_adapter.AnalogEdgeSensitive(true);
        SetHysteresisEditable(true);
    });
    chosen(m_level, [this] {
        m_adapter.AnalogEdgeSensitive(false);
        SetHysteresisEditable(false);
        // A level-sensitive trigger has no hysteresis: the level equals the threshold.
        SetCell(Hysteresis, 0.0);
    });
    chosen(m_range30, [this] { RangeChosen(eVRange::Bip30Volts); });
    chosen(m_range10, [this] { RangeChosen(eVRange::Bip10Volts); });
}

QString AnalogTrigPanel::Validate(int row, const QString& text, QVariant& value)
{
    const std::optional<double> number = NumberText::Parse(locale(), text);
    // The limit follows the range button currently checked, not the adapter.
    const bool wide = m_range30->isChecked();
    const double bound = wide ? 30.0 : 10.0;
    QString error;
    if (!number)
        error = QStringLiteral("Entry requires a valid numeric value.");
    else if (*number >= bound || *number <= -bound)
        error = wide ? QStringLiteral("Value must be between -30.0 and +30.0 volts.")
                     : QStringLiteral("Value must be between -10.0 and +10.0 volts.");
    else
        value = *number;
    m_rowError->Set(row, error);
    return error;
}

void AnalogTrigPanel::RangeChosen(eVRange range)
{
    // The shown volts are read before the range changes, since the adapter may report them
    // differently afterwards.
    const double threshold = CellValue(Threshold);
    const double hysteresis = CellValue(Hysteresis);
    m_adapter.AnalogTriggerRange(range);
    // The volts shown stay where the new range holds them; elsewhere the
    // count stays and the cell shows what it now means.
    const auto holds = [range](double volts) { return range == eVRange::Bip30Volts || (volts > -10.0 && volts < 10.0); };
    // Switching to ±10 with a threshold of 4 V writes 4 V back; with 25 V nothing is written, and
    // ShowLevels shows whatever the adapter now reports.
    if (holds(threshold))
        m_adapter.AnalogThreshold(threshold);
    if (holds(hysteresis))
        m_adapter.AnalogHysteresis(hysteresis);
    ShowLevels();
}

} // namespace Tallix::qrt7700
