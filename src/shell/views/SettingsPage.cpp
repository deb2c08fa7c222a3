/*
 * Shows one recorded data file's acquisition and scanned channels, and writes the user's edits
 * straight into its settings object. The first showEvent runs Load once. LoadChannels builds one
 * adapter per scan-list entry in _chanList together with a matching grid row. LoadAcquisition
 * fills the read-only trigger grid and may force the time stamp to None, and LoadTimeStamp fills
 * the combo from the settings. The edit paths are wired last: renamed cells go through
 * NameChanged, and the units column's delegate asks UnitChoices and CurrentUnits for its list and
 * reports picks to UnitsChosen; a grid row and its _chanList entry share one index throughout.
 */
#include "shell/views/SettingsPage.h"

#include "editor/DAQAdapter.h"
#include "logger/EnumeratorText.h"
#include "logger/TimeStampType.h"
#include "logger/USB2440QRTConfig.h"
#include "ui/GridCellDelegate.h"
#include "ui/GridKeys.h"
#include "ui/NumberText.h"
#include "ui/StringConversion.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Tallix::qrt7700 {

using vtx::EnumeratorText;
using vtx::qrt7700::AIAdapter;
using vtx::qrt7700::CIAdapter;
using vtx::qrt7700::DIAdapter;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

// Shown in trigger cells that have no value: the pre-trigger cells under an immediate trigger, and
// the rate cells under an external clock.
const QString NotAvailable = QStringLiteral("NA");

// Merges several lambdas into one callable, so std::visit calls the one whose parameter matches
// the variant's current alternative.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

template <class E>
QString EnumName(E value)
{
    return vtx::NetString(EnumeratorText::Name(value));
}

// The name of the entry holding code; empty when no entry does.
template <class Entry, class Code>
QString EntryName(const std::vector<Entry>& entries, const Code& code)
{
    // Linear search in which the first matching code wins, so a repeated code shows the earlier
    // entry's name.
    for (const Entry& entry : entries) {
        if (entry.Code() == code)
            return vtx::NetString(entry.Name());
    }
    return {};
}

// The Option column of a counter row: counting modes show their option's name, timing modes their
// tick size's name, and a mode in neither group shows empty.
QString CounterOption(CIAdapter& counter)
{
    switch (counter.Mode()) {
    case vtx::eCIMode::Counter:
    case vtx::eCIMode::Encoder:
    case vtx::eCIMode::UpDownCounter:
        return EntryName(counter.Options(), counter.Option());
    case vtx::eCIMode::Period:
    case vtx::eCIMode::PulseWidth:
    case vtx::eCIMode::Timing:
        return EntryName(CIAdapter::TickSizes(), counter.TickSize());
    }
    return {};
}

} // namespace

SettingsPage::SettingsPage(USB2440QRTConfig& config, QWidget* parent)
    : QWidget(parent)
    , m_config(config)
{
    setObjectName(QStringLiteral("SettingsPage"));
    BuildLayout();
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::BuildLayout()
{
    m_timeStampComboBox = new QComboBox(this);
    m_timeStampComboBox->setObjectName(QStringLiteral("timeStampComboBox"));
    m_timeStampComboBox->setFixedWidth(344);

    // A fixed 2 by 2 grid whose rows are pre- and post-trigger and whose columns are the scan
    // count and the rate, matching ScanColumn; edit triggers are off, so it is never edited.
    m_daqScanGrid = new QTableWidget(2, 2, this);
    m_daqScanGrid->setObjectName(QStringLiteral("daqScanGrid"));
    m_daqScanGrid->setFixedSize(464, 77);
    m_daqScanGrid->setHorizontalHeaderLabels({QStringLiteral("Count (Scans)"), QStringLiteral("Rate(Hz)")});
    m_daqScanGrid->setVerticalHeaderLabels({QStringLiteral("Pre-Trigger"), QStringLiteral("Post-Trigger")});
    m_daqScanGrid->verticalHeader()->setFixedWidth(120);
    m_daqScanGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_daqScanGrid->verticalHeader()->setDefaultSectionSize(24);
    m_daqScanGrid->horizontalHeader()->setDefaultSectionSize(120);
    m_daqScanGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_daqScanGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_daqScanGrid->setSortingEnabled(false);
    GridKeys::Install(*m_daqScanGrid);

    // Starts with no rows, and AddChannelRow appends one per scanned channel; the columns follow
    // ChannelColumn, and the Option column has no header text.
    m_scanGridView = new QTableWidget(0, 5, this);
    m_scanGridView->setObjectName(QStringLiteral("scanGridView"));
    m_scanGridView->setFixedSize(464, 191);
    m_scanGridView->setHorizontalHeaderLabels({QStringLiteral("Channel"), QStringLiteral("Name"), QStringLiteral("Mode"),
                                               QString(), QStringLiteral("Units/Format")});
    m_scanGridView->verticalHeader()->hide();
    m_scanGridView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_scanGridView->verticalHeader()->setDefaultSectionSize(24);
    m_scanGridView->setWordWrap(false);
    m_scanGridView->setAlternatingRowColors(true);
    QPalette rows = m_scanGridView->palette();
    // Alternate rows take the window colour of the menu palette, so striped rows stand apart from
    // the plain base colour.
    rows.setColor(QPalette::AlternateBase, QApplication::palette("QMenu").color(QPalette::Window));
    m_scanGridView->setPalette(rows);
    m_scanGridView->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
    m_scanGridView->setColumnWidth(colChan, 80);
    // As wide as its longest mode ("Single Ended" and the counter modes).
    m_scanGridView->horizontalHeader()->setSectionResizeMode(colMode, QHeaderView::ResizeToContents);
    // The name cells too are edited by the grids' own cell editing, which
    // leaves the grid by Tab from its last cell.
    m_scanGridView->setItemDelegate(new GridCellDelegate(m_scanGridView));
    // A second delegate, used only by the Units/Format column; its callbacks stay unset until Load
    // wires them to this page.
    m_unitsDelegate = new GridCellDelegate(m_scanGridView);
    m_scanGridView->setItemDelegateForColumn(colUnits, m_unitsDelegate);
    // All edit triggers are on, but only the Name and Units cells can be edited, because
    // AddChannelRow marks the other cells as enabled and selectable only.
    m_scanGridView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    GridKeys::Install(*m_scanGridView);

    auto* timeStamp = new QFormLayout;
    timeStamp->addRow(QStringLiteral("Time Stamp:"), m_timeStampComboBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(timeStamp);
    layout->addWidget(m_daqScanGrid);
    layout->addWidget(m_scanGridView);
    layout->addStretch(1);
}

void SettingsPage::showEvent(QShowEvent* event)
{
    // Load runs once, on the first show, so the settings object is not touched until the tab is
    // opened.
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
    QWidget::showEvent(event);
}

void SettingsPage::Load()
{
    // Order matters: LoadAcquisition may set the time stamp to None before LoadTimeStamp selects
    // the combo entry from the settings, so the combo shows the forced value.
    LoadChannels();
    LoadAcquisition();
    LoadTimeStamp();
    // Connected after the rows exist, so filling the grid writes no names back. itemChanged also
    // fires for other columns, as when UnitsChosen rewrites a units cell, and NameChanged ignores
    // those.
    connect(m_scanGridView, &QTableWidget::itemChanged, this, &SettingsPage::NameChanged);
    // The delegate's callbacks capture this and reach the channels only by row index into
    // _chanList.
    m_unitsDelegate->choices = [this](const QModelIndex& index) { return UnitChoices(index.row()); };
    m_unitsDelegate->currentChoice = [this](const QModelIndex& index) { return CurrentUnits(index.row()); };
    m_unitsDelegate->commit = [this](const QModelIndex& index, const QVariant& code) {
        UnitsChosen(index.row(), code.toInt());
    };
}

void SettingsPage::LoadChannels()
{
    // Each alternative pushes its adapter before adding the row, because AddChannelRow reads that
    // row's units text from _chanList.
    _chanList.clear();
    for (const USB2440QRTConfig::ScanEntry& entry : m_config.ScanList()) {
        std::visit(Overloaded{
                       [this](const USB2440QRTConfig::AIChanPtr& channel) {
                           // Each adapter is made on the settings object and the channel number,
                           // so edits made through it land in m_config.
                           auto analog = std::make_shared<AIAdapter>(m_config, channel->chan);
                           _chanList.emplace_back(analog);
                           // An analog row shows AI with its channel number, its wiring mode, and
                           // the name of its input range.
                           AddChannelRow(QStringLiteral("AI%1").arg(analog->Chan()), vtx::NetString(analog->Name()),
                                         analog->Mode() == vtx::eAIMode::SingleEnded ? QStringLiteral("Single Ended")
                                                                                      : QStringLiteral("Differential"),
                                         EntryName(analog->Ranges(), analog->Range()));
                       },
                       [this](const USB2440QRTConfig::CIChanPtr& channel) {
                           auto counter = std::make_shared<CIAdapter>(m_config, channel->chan);
                           _chanList.emplace_back(counter);
                           AddChannelRow(QStringLiteral("CI%1").arg(counter->Chan()), vtx::NetString(counter->Name()),
                                         EnumName(counter->Mode()), CounterOption(*counter));
                       },
                       [this](const USB2440QRTConfig::DIChanPtr& channel) {
                           auto port = std::make_shared<DIAdapter>(m_config, channel->chan);
                           _chanList.emplace_back(port);
                           // A digital port has no mode or option, so both of those cells stay
                           // blank.
                           AddChannelRow(QStringLiteral("DI%1").arg(port->Chan()), vtx::NetString(port->Name()),
                                         QString(), QString());
                       },
                   },
                   entry);
    }
}

void SettingsPage::AddChannelRow(const QString& chan, const QString& name, const QString& mode, const QString& option)
{
    // Read-only cells take the window colour, so they look unlike the editable Name and Units
    // cells.
    const QColor grey = palette().color(QPalette::Window);
    const auto fixed = [&grey](const QString& text) {
        auto* cell = new QTableWidgetItem(text);
        // Without ItemIsEditable the cell cannot be edited, even though the grid has all edit
        // triggers on.
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cell->setBackground(grey);
        return cell;
    };
    // Appends at the end; since the adapter was pushed just before, row equals the new adapter's
    // index in _chanList.
    const int row = m_scanGridView->rowCount();
    m_scanGridView->insertRow(row);
    m_scanGridView->setItem(row, colChan, fixed(chan));
    m_scanGridView->setItem(row, colName, new QTableWidgetItem(name));
    m_scanGridView->setItem(row, colMode, fixed(mode));
    m_scanGridView->setItem(row, colOption, fixed(option));
    m_scanGridView->setItem(row, colUnits, new QTableWidgetItem(UnitsText(static_cast<std::size_t>(row))));
}

GridChoices SettingsPage::UnitChoices(int row) const
{
    // An out-of-range row gets an empty list instead of indexing past _chanList.
    if (row < 0 || static_cast<std::size_t>(row) >= _chanList.size())
        return {};
    // Analog inputs offer units; counters and ports offer number formats, built from enumerators
    // for counters and from entries for ports.
    return std::visit(Overloaded{
                          [](const vtx::qrt7700::AIAdapterPtr&) { return EnumChoices(AIAdapter::Units()); },
                          [](const vtx::qrt7700::CIAdapterPtr&) { return EnumChoices(CIAdapter::Formats()); },
                          [](const vtx::qrt7700::DIAdapterPtr&) { return EntryChoices(DIAdapter::Formats()); },
                      },
                      _chanList[static_cast<std::size_t>(row)]);
}

QVariant SettingsPage::CurrentUnits(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= _chanList.size())
        return {};
    // Analog adapters report Unit, while counter and port adapters both report Format through the
    // generic lambda.
    return std::visit(Overloaded{
                          [](const vtx::qrt7700::AIAdapterPtr& analog) { return CodeVariant(analog->Unit()); },
                          [](const auto& other) { return CodeVariant(other->Format()); },
                      },
                      _chanList[static_cast<std::size_t>(row)]);
}

QString SettingsPage::UnitsText(std::size_t row) const
{
    // The cell text is the name that the row's choice list gives its current code, so the cell
    // shows the same name the drop-down offers.
    return UnitChoices(static_cast<int>(row)).NameOf(CurrentUnits(static_cast<int>(row)));
}

void SettingsPage::LoadAcquisition()
{
    // The adapter works on m_config; asking it for scans and Hz matches its lengths and pacing to
    // the grid's column headings.
    vtx::qrt7700::DAQAdapter daq(m_config);
    daq.DurationUnit(vtx::eDAQDuration::scans);
    // An external clock gives the recording no rate, and its scans no time.
    const bool ratesAvailable = daq.PacingUnit() != vtx::eDAQPacing::External;
    if (ratesAvailable) {
        daq.PacingUnit(vtx::eDAQPacing::Hz);
    } else {
        m_timeStampComboBox->setEnabled(false);
        // Under an external clock the stamp is forced to None in the settings and its combo is
        // disabled, so no other stamp can be chosen.
        m_config.TimeStamp(vtx::eTimeStampType::None);
    }
    // The rates are shown as recorded: the editor's reading pulls a rate
    // outside the current channels' limits back to the limit and stores it,
    // which would change the rates the conversion writes into its header.
    const auto scan = m_config.DAQScan();
    // An immediate trigger has no pre-trigger phase, so both pre-trigger cells show NA. For
    // example, an immediate trigger with internal pacing gives NA, NA in the top row and the post
    // count and post rate below.
    const bool immediate = daq.TriggerType() == vtx::eTrigType::Immediate;
    const QString cells[2][2] = {
        {immediate ? NotAvailable : NumberText::General(QLocale(), daq.PreTrigLength()),
         immediate || !ratesAvailable ? NotAvailable : NumberText::General(QLocale(), scan->prePacerRate)},
        {NumberText::General(QLocale(), daq.PostTrigLength()),
         ratesAvailable ? NumberText::General(QLocale(), scan->postPacerRate) : NotAvailable},
    };
    const QColor grey = palette().color(QPalette::Window);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            // Every trigger cell is read-only and greyed like the fixed channel cells.
            auto* cell = new QTableWidgetItem(cells[row][column]);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            cell->setBackground(grey);
            m_daqScanGrid->setItem(row, column, cell);
        }
    }
}

void SettingsPage::LoadTimeStamp()
{
    // Each combo item keeps its type's code as item data, so a selection maps straight back to the
    // enumerator.
    for (const vtx::TimeStampType& type : vtx::TimeStampType::TimeStampTypes())
        m_timeStampComboBox->addItem(vtx::NetString(type.Name()), static_cast<int>(type.Code()));
    // findData gives -1 if the settings hold a code not in the list, which leaves the combo
    // without a selection.
    m_timeStampComboBox->setCurrentIndex(m_timeStampComboBox->findData(static_cast<int>(m_config.TimeStamp())));
    // Connected after the initial selection, so selecting the stored value does not write it back.
    connect(m_timeStampComboBox, &QComboBox::currentIndexChanged, this, &SettingsPage::TimeStampChanged);
}

void SettingsPage::TimeStampChanged(int index)
{
    // Index -1, from a cleared combo, writes nothing.
    if (index >= 0)
        m_config.TimeStamp(static_cast<vtx::eTimeStampType>(m_timeStampComboBox->itemData(index).toInt()));
}

void SettingsPage::NameChanged(QTableWidgetItem* cell)
{
    const auto row = static_cast<std::size_t>(cell->row());
    // Only the Name column is handled, and a row past _chanList is ignored.
    if (cell->column() != colName || row >= _chanList.size())
        return;
    const std::string name = vtx::StlString(cell->text());
    // The cell text goes unchanged into the Name of whichever adapter the row holds.
    std::visit([&name](const auto& channel) { channel->Name(name); }, _chanList[row]);
}

// Only codes of the row's own list are offered; the analog adapter ignores
// any other units value by itself.
void SettingsPage::UnitsChosen(int row, int code)
{
    if (row < 0 || static_cast<std::size_t>(row) >= _chanList.size())
        return;
    const auto index = static_cast<std::size_t>(row);
    // The delegate's code is cast to the analog units enumerator or, for counters and ports, to
    // the digital format enumerator.
    std::visit(Overloaded{
                   [code](const vtx::qrt7700::AIAdapterPtr& analog) { analog->Unit(static_cast<vtx::eAIUnits>(code)); },
                   [code](const auto& other) { other->Format(static_cast<vtx::eDIFormat>(code)); },
               },
               _chanList[index]);
    // The cell is redrawn from the value read back from the adapter, not from the chosen code, so
    // the text follows whatever the adapter kept.
    m_scanGridView->item(row, colUnits)->setText(UnitsText(index));
}

} // namespace Tallix::qrt7700
