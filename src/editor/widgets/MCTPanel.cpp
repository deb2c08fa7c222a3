/*
 * Edits the multi-channel trigger: the And/Or logic through the DAQ adapter, and one grid row per
 * MCTAdapter channel with its Apply check, type, threshold and hysteresis. The grid is built in
 * the constructor but bound on the first show, when Bind fetches the channel adapters and wires
 * the GridCellDelegate callbacks; every show then re-reads all rows. Validate checks the text
 * cells and reports through the GridRowError line. Accepted values pass through Commit, which
 * writes the adapter and redraws the row from it. While m_showing is set, the panel's own writes
 * to the controls are not taken as edits.
 */
#include "editor/widgets/MCTPanel.h"

#include "editor/widgets/ChannelGrid.h"
#include "editor/widgets/GridRowError.h"
#include "ui/GridCellDelegate.h"
#include "ui/GridKeys.h"
#include "ui/NumberText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Tallix::qrt7700 {

using vtx::eMCTLogic;
using vtx::eMCTType;
using vtx::qrt7700::MCTAdapter;

namespace {

// Decimal places of the shown threshold and hysteresis values, and of the rounded hysteresis
// limit.
constexpr int Decimals = 4;
// Characters a text cell accepts; passed to the delegate.
constexpr int MaxTextLength = 8;
// Rows the grid keeps room for even when the page is short.
constexpr int MinimumRows = 3;

} // namespace

MCTPanel::MCTPanel(vtx::qrt7700::DAQAdapter& adapter, vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent)
    : QWidget(parent)
    , m_adapter(adapter)
    , m_config(config)
    , m_types(MCTAdapter::MCTTypes())
{
    setObjectName(QStringLiteral("MCTPanel"));
    resize(520, 150);
    m_and = new QRadioButton(QStringLiteral("And/All"), this);
    m_and->setObjectName(QStringLiteral("rbAnd"));
    m_or = new QRadioButton(QStringLiteral("Or/Any"), this);
    m_or->setObjectName(QStringLiteral("rbOr"));

    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("MCTGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Chan"), QStringLiteral("Apply"), QStringLiteral("Type"),
                                       QStringLiteral("Threshold"), QStringLiteral("Hysteresis")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ChannelGrid::CompactRows(*m_grid);
    QHeaderView* header = m_grid->horizontalHeader();
    header->setMinimumSectionSize(50);
    header->setSectionResizeMode(Chan, QHeaderView::Fixed);
    header->setSectionResizeMode(Apply, QHeaderView::Fixed);
    header->resizeSection(Chan, 50);
    header->resizeSection(Apply, 50);
    header->resizeSection(Type, 140);
    header->resizeSection(Threshold, 70);
    header->setSectionResizeMode(Hysteresis, QHeaderView::Stretch);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every edit trigger is on, so a cell enters edit on a click or a keystroke as well as a
    // double-click.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setAlternatingRowColors(true);
    QPalette palette = m_grid->palette();
    // Alternate rows take the window colour of menus, so they stand apart from the base.
    palette.setColor(QPalette::AlternateBase, QApplication::palette("QMenu").color(QPalette::Window));
    m_grid->setPalette(palette);
    m_delegate = new GridCellDelegate(m_grid);
    m_delegate->maxLength = MaxTextLength;
    m_grid->setItemDelegate(m_delegate);
    GridKeys::Install(*m_grid);
    m_rowError = new GridRowError(m_grid, this);
    // The line keeps its room while hidden: shown, it moves no row out of view.
    QSizePolicy errorPolicy = m_rowError->sizePolicy();
    errorPolicy.setRetainSizeWhenHidden(true);
    m_rowError->setSizePolicy(errorPolicy);

    auto* logic = new QHBoxLayout;
    logic->addWidget(new QLabel(QStringLiteral("Logic:"), this));
    logic->addWidget(m_and);
    logic->addWidget(m_or);
    logic->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(logic);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_rowError);
    // Room beyond every row stays below the line, not between it and the grid.
    layout->addStretch(0);
}

QString MCTPanel::RowErrorText(int row) const
{
    return m_rowError->Text(row);
}

void MCTPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Binding waits for the first show: until then the grid has no rows and the delegate has no
    // callbacks.
    if (!m_bound) {
        m_bound = true;
        Bind();
    }
    ShowSettings();
}

void MCTPanel::ShowSettings()
{
    m_showing = true;
    (m_adapter.MCTLogic() == eMCTLogic::AND ? m_and : m_or)->setChecked(true);
    m_showing = false;
    for (int row = 0; row < m_grid->rowCount(); ++row)
        ShowRow(row);
}

void MCTPanel::Bind()
{
    m_rows = MCTAdapter::MCTChannels(m_config);
    m_grid->setRowCount(static_cast<int>(m_rows.size()));
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        for (int column = Chan; column <= Hysteresis; ++column)
            m_grid->setItem(row, column, new QTableWidgetItem);
        // Chan has no ItemIsEditable flag and Apply is checkable only, so the delegate edits just
        // Type, Threshold and Hysteresis.
        m_grid->item(row, Chan)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grid->item(row, Apply)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    // The grid scrolls its rows in the room the page gives, at least a few
    // rows, so that the error line below it stays in view with any row.
    const int header = m_grid->horizontalHeader()->sizeHint().height() + 2 * m_grid->frameWidth();
    const int rowHeight = m_grid->verticalHeader()->defaultSectionSize();
    // For example, with a 25-pixel header and 20-pixel rows, eight channels give a height between
    // 85 and 185 pixels.
    m_grid->setMinimumHeight(header + std::min(m_grid->rowCount(), MinimumRows) * rowHeight);
    m_grid->setMaximumHeight(header + m_grid->rowCount() * rowHeight);

    m_delegate->choices = [this](const QModelIndex& index) {
        return index.column() == Type ? EntryChoices(m_types) : GridChoices();
    };
    // The drop-down opens on the row's current type code.
    m_delegate->currentChoice = [this](const QModelIndex& index) {
        return CodeVariant(m_rows.at(static_cast<std::size_t>(index.row()))->MctType());
    };
    m_delegate->validate = [this](const QModelIndex& index, const QString& text) {
        GridCellDelegate::Verdict verdict;
        // Other columns return an empty verdict, which accepts them.
        if (index.column() == Threshold || index.column() == Hysteresis)
            verdict.error = Validate(index.row(), index.column(), text, verdict.value);
        return verdict;
    };
    m_delegate->commit = [this](const QModelIndex& index, const QVariant& value) {
        Commit(index.row(), index.column(), value);
    };
    // Any end of an edit, including a cancelled one, clears the row's error line.
    m_delegate->editEnded = [this](const QModelIndex& index) { m_rowError->Set(index.row(), QString()); };
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // ShowRow's own setText and setCheckState calls also emit itemChanged, and m_showing
        // filters them out. Only Apply is committed here, because the text cells commit through
        // the delegate.
        if (!m_showing && item->column() == Apply)
            Commit(item->row(), Apply, item->checkState() == Qt::Checked);
    });
    // Only And is watched: choosing Or unchecks And, which arrives here as false and records OR.
    connect(m_and, &QRadioButton::toggled, this, [this](bool checked) {
        if (!m_showing)
            m_adapter.MCTLogic(checked ? eMCTLogic::AND : eMCTLogic::OR);
    });
}

void MCTPanel::ShowRow(int row)
{
    const MCTAdapter& adapter = *m_rows.at(static_cast<std::size_t>(row));
    m_showing = true;
    m_grid->item(row, Chan)->setText(QString::number(adapter.Chan()));
    m_grid->item(row, Apply)->setCheckState(adapter.Enabled() ? Qt::Checked : Qt::Unchecked);
    QString typeName;
    for (const vtx::MCTType& entry : m_types) {
        // A code missing from the type list leaves the cell empty.
        if (entry.Code() == adapter.MctType())
            typeName = QString::fromStdString(entry.Name());
    }
    m_grid->item(row, Type)->setText(typeName);
    m_grid->item(row, Threshold)->setText(NumberText::Format(locale(), adapter.Threshold(), Decimals));
    m_grid->item(row, Hysteresis)->setText(NumberText::Format(locale(), adapter.Hysteresis(), Decimals));
    m_showing = false;
}

void MCTPanel::Commit(int row, int column, const QVariant& value)
{
    MCTAdapter& adapter = *m_rows.at(static_cast<std::size_t>(row));
    switch (column) {
    case Apply:
        adapter.Enabled(value.toBool());
        break;
    case Type:
        adapter.MctType(static_cast<eMCTType>(value.toInt()));
        break;
    case Threshold:
    case Hysteresis:
        // Only a double set by Validate is stored; a plain text value is ignored.
        if (value.typeId() == QMetaType::Double)
            column == Threshold ? adapter.Threshold(value.toDouble()) : adapter.Hysteresis(value.toDouble());
        break;
    default:
        break;
    }
    // The row is redrawn from the adapter, so the cell shows what the adapter holds after the
    // write.
    ShowRow(row);
}

QString MCTPanel::Validate(int row, int column, const QString& text, QVariant& value)
{
    const MCTAdapter& adapter = *m_rows.at(static_cast<std::size_t>(row));
    const std::optional<double> volts = NumberText::Parse(locale(), text);
    QString error;
    if (!volts) {
        error = QStringLiteral("Entry requires a valid numeric value.");
    } else if (column == Threshold && std::fabs(*volts) > adapter.FullScale()) {
        const QString bound = locale().toString(adapter.FullScale(), 'f', 1);
        error = QStringLiteral("Value must be between -%1 and +%1 volts.").arg(bound);
    } else if (column == Hysteresis && std::fabs(*volts) > adapter.MaxHysteresis()) {
        // The last shown digit down, so that the limit typed as shown is taken.
        const double most = std::floor(adapter.MaxHysteresis() * 10000.0) / 10000.0;
        // For example, a limit of 0.123456 is floored to 0.1234, which is below the limit and so
        // passes when typed.
        error = QStringLiteral("Hysteresis must be at most %1 volts.").arg(NumberText::Format(locale(), most, Decimals));
    } else {
        value = *volts;
    }
    // Reporting here as well as through the verdict puts the message on screen; an accepted entry
    // passes an empty text and clears it.
    m_rowError->Set(row, error);
    return error;
}

} // namespace Tallix::qrt7700
