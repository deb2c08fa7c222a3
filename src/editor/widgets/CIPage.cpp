/*
 * Counter page: one CIGridModel shown through three ChannelGrids that share a single selection
 * model, so a row chosen in one grid is current in all three. The mode and index grids sit in one
 * group box with a row error line and a decimal/hexadecimal choice, and the debounce grid sits in
 * a second box. The chosen format is written to every counter adapter and switches the model's
 * Modulo N base. The page scrolls its content, and FitGroups keeps both boxes at one width that
 * never cuts a column.
 */
#include "editor/widgets/CIPage.h"

#include "editor/CIAdapter.h"
#include "editor/ModuloNText.h"
#include "editor/widgets/CIGridModel.h"
#include "editor/widgets/ChannelGrid.h"
#include "editor/widgets/GridRowError.h"
#include "ui/GridCellDelegate.h"
#include "ui/StringConversion.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace Tallix::qrt7700 {

using vtx::eDIFormat;

namespace {

// When the viewport allows, the group boxes are held between these widths, in pixels.
constexpr int MinGroupWidth = 520;
constexpr int MaxGroupWidth = 540;

// A null selection keeps the grid's own selection model; the other grids pass the first grid's one
// so that the current row is shared.
ChannelGrid* MakeGrid(const char* name, CIGridModel* model, QItemSelectionModel* selection, QWidget* parent,
                      std::initializer_list<int> columns)
{
    auto* grid = new ChannelGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    if (selection)
        grid->setSelectionModel(selection);
    grid->ShowColumns(columns);
    return grid;
}

} // namespace

CIPage::CIPage(std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("CIPage"));
    resize(550, 457);
    setMinimumSize(530, 320);
    setMaximumSize(900, 600);

    m_model = new CIGridModel(vtx::qrt7700::CIAdapter::Channels(*m_config), m_config->DeviceType(), this);
    const auto& rows = m_model->Rows();
    // With no counters the page starts in hexadecimal.
    m_format = rows.empty() ? eDIFormat::Hexadecimal : rows.front()->Format();
    // Any format other than Decimal shows Modulo N in hexadecimal.
    m_model->ModuloNHexadecimal(m_format != eDIFormat::Decimal);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // No stop of its own: Tab goes to the grids and buttons, which it scrolls into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(m_scroll);

    m_settingsBox = new QGroupBox(QStringLiteral("Counter Settings"), content);
    m_modeGrid = MakeGrid("CIModeGrid", m_model, nullptr, m_settingsBox,
                          {CIGridModel::ChanColumn, CIGridModel::LogColumn, CIGridModel::NameColumn,
                           CIGridModel::ModeColumn, CIGridModel::OptionColumn, CIGridModel::TickSizeColumn});
    m_modeGrid->StretchColumn(CIGridModel::NameColumn);
    // One selection for the three grids, so they share the current counter.
    QItemSelectionModel* selection = m_modeGrid->selectionModel();
    m_indexGrid = MakeGrid("CIIndexGrid", m_model, selection, m_settingsBox,
                           {CIGridModel::ChanColumn, CIGridModel::FreeRunColumn, CIGridModel::IndexColumn,
                            CIGridModel::IndexEdgeColumn, CIGridModel::ModuloNColumn,
                            CIGridModel::ModuloModeColumn});
    m_indexGrid->StretchColumn(CIGridModel::ModuloNColumn);
    m_rowError = new GridRowError(m_indexGrid, m_settingsBox);
    // The line keeps its room while hidden: the channel page sizes the page
    // once, and a line that took room only when shown would squeeze the grids.
    QSizePolicy errorPolicy = m_rowError->sizePolicy();
    errorPolicy.setRetainSizeWhenHidden(true);
    m_rowError->setSizePolicy(errorPolicy);

    m_decimal = new QRadioButton(QStringLiteral("Decimal"), m_settingsBox);
    m_decimal->setObjectName(QStringLiteral("rbDecimal"));
    m_hexadecimal = new QRadioButton(QStringLiteral("Hexadecimal"), m_settingsBox);
    m_hexadecimal->setObjectName(QStringLiteral("rbHexadecimal"));
    (m_format == eDIFormat::Decimal ? m_decimal : m_hexadecimal)->setChecked(true);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(QStringLiteral("Format:"), m_settingsBox));
    formatRow->addWidget(m_decimal);
    formatRow->addWidget(m_hexadecimal);
    formatRow->addStretch();

    auto* settingsLayout = new QVBoxLayout(m_settingsBox);
    settingsLayout->addWidget(m_modeGrid);
    settingsLayout->addWidget(m_indexGrid);
    settingsLayout->addWidget(m_rowError);
    settingsLayout->addLayout(formatRow);

    m_inputBox = new QGroupBox(QStringLiteral("Counter Input Settings"), content);
    m_debounceGrid = MakeGrid("CIDebounceGrid", m_model, selection, m_inputBox,
                              {CIGridModel::ChanColumn, CIGridModel::DebounceColumn,
                               CIGridModel::DebounceModeColumn, CIGridModel::DebounceTimeColumn,
                               CIGridModel::AEdgeColumn, CIGridModel::BEdgeColumn});
    m_debounceGrid->StretchColumn(CIGridModel::DebounceTimeColumn);
    auto* inputLayout = new QVBoxLayout(m_inputBox);
    inputLayout->addWidget(m_debounceGrid);

    // The group boxes frame the grids already; no margin around them.
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    for (QVBoxLayout* inner : {settingsLayout, inputLayout})
        inner->setContentsMargins(6, 4, 6, 6);
    contentLayout->addWidget(m_settingsBox);
    contentLayout->addWidget(m_inputBox);
    contentLayout->addStretch();
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // Handlers come last, so filling the controls writes nothing back.
    connect(m_decimal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            FormatChosen(eDIFormat::Decimal);
    });
    connect(m_hexadecimal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            FormatChosen(eDIFormat::Hexadecimal);
    });
    GridCellDelegate* delegate = m_indexGrid->Delegate();
    delegate->validate = [this](const QModelIndex& index, const QString& text) {
        GridCellDelegate::Verdict verdict;
        // Only Modulo N is checked here; other columns get a default verdict.
        if (index.column() == CIGridModel::ModuloNColumn)
            verdict.error = ValidateModuloN(index.row(), text);
        return verdict;
    };
    // The message for a row stays until its edit ends.
    delegate->editEnded = [this](const QModelIndex& index) { m_rowError->Set(index.row(), QString()); };
    // Sets the starting widths; resizeEvent repeats the fit on every resize.
    FitGroups();
}

QString CIPage::RowErrorText(int row) const
{
    return m_rowError->Text(row);
}

QString CIPage::ValidateModuloN(int row, const QString& text)
{
    // Validates in the base the model is using, which is the base the text is shown in.
    const bool hexadecimal = m_model->ModuloNHexadecimal();
    QString error;
    if (!vtx::qrt7700::ModuloNText::Parse(vtx::StlString(text), hexadecimal)) {
        error = hexadecimal ? QStringLiteral("Please enter a hexadecimal number from 0 to FFFFFFFF.")
                            : QStringLiteral("Please enter a whole number from 0 to 4294967295.");
    }
    // The row's error is set on every call, so valid text clears a message left by an earlier
    // attempt.
    m_rowError->Set(row, error);
    return error;
}

void CIPage::FormatChosen(eDIFormat format)
{
    // Choosing the format already in force rewrites no adapter.
    if (format == m_format)
        return;
    m_format = format;
    // Every counter gets the same format.
    for (const auto& row : m_model->Rows())
        row->Format(format);
    m_model->ModuloNHexadecimal(format == eDIFormat::Hexadecimal);
}

QSize CIPage::sizeHint() const
{
    // For example a content hint of 600x700 is cut to 600x600 by the maximum of 900x600, and the
    // minimum of 530x320 leaves it as it is.
    return m_scroll->widget()->sizeHint().boundedTo(maximumSize()).expandedTo(minimumSize());
}

void CIPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitGroups();
}

void CIPage::FitGroups()
{
    // Never so narrow that a grid cuts a column: the page scrolls instead.
    const QMargins margins = m_settingsBox->layout()->contentsMargins();
    const int grids = std::max({m_modeGrid->FullWidth(), m_indexGrid->FullWidth(), m_debounceGrid->FullWidth()});
    const int needed = grids + margins.left() + margins.right() + 2;
    // A viewport of 700 gives 540; with grids 500 wide and side margins of 6 each, needed is 514
    // and the width is 540, but grids 560 wide need 574, and the boxes grow past the clamp.
    const int width = std::max(needed, std::clamp(m_scroll->viewport()->width(), MinGroupWidth, MaxGroupWidth));
    m_settingsBox->setFixedWidth(width);
    // Both boxes get the same width so their edges line up.
    m_inputBox->setFixedWidth(width);
}

} // namespace Tallix::qrt7700
