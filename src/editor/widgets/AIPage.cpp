/*
 * Builds the analog input page: a ChannelGrid over an AIGridModel of a record's analog adapters,
 * whose header clicks set one column across all channels. Create returns null when there is no
 * record or AIAdapter::Channels yields nothing. Each header click moves that column's page-level
 * value on, applies it to the rows and refreshes the model. Range changes that touch a trigger
 * input show a warning, queued when they come from a single cell edit.
 */
#include "editor/widgets/AIPage.h"

#include "editor/widgets/AIGridModel.h"
#include "editor/widgets/ChannelGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace Tallix::qrt7700 {

using vtx::qrt7700::AIAdapter;
using vtx::qrt7700::AIAdapterPtr;

namespace {

// The entry after the one holding current, wrapping round; the first entry
// when current is not in the list.
template <class T, class Code>
Code NextCode(const std::vector<T>& list, Code current, Code (*codeOf)(const T&))
{
    // For a list A, B, C, current B gives C, current C wraps to A and an unknown code gives A. The
    // list must not be empty, since front() is read in both fallback cases.
    const auto found = std::find_if(list.begin(), list.end(), [&](const T& entry) { return codeOf(entry) == current; });
    if (found == list.end() || std::next(found) == list.end())
        return codeOf(list.front());
    return codeOf(*std::next(found));
}

bool HasHandCursor(int column)
{
    return column == AIGridModel::LogColumn || column == AIGridModel::ModeColumn
        || column == AIGridModel::RangeColumn || column == AIGridModel::UnitsColumn;
}

} // namespace

AIPage* AIPage::Create(std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> config, QWidget* parent)
{
    if (!config)
        return nullptr;
    auto rows = AIAdapter::Channels(*config);
    if (!rows)
        return nullptr;
    return new AIPage(std::move(config), std::move(*rows), parent);
}

// The initializers read rows.front(), so the rows handed over must not be empty.
AIPage::AIPage(std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> config, std::vector<AIAdapterPtr> rows,
               QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
    , m_mode(rows.front()->Mode())
    , m_range(rows.front()->Range())
    , m_units(rows.front()->Unit())
{
    setObjectName(QStringLiteral("AIPage"));
    m_model = new AIGridModel(std::move(rows), this);
    m_grid = new ChannelGrid(this);
    m_grid->setObjectName(QStringLiteral("AIGrid"));
    m_grid->setModel(m_model);
    m_grid->StretchColumn(AIGridModel::NameColumn);
    m_grid->setFixedHeight(m_grid->FullHeight() + 5);

    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionsClickable(true);
    // Mouse tracking makes the header viewport send move events with no button held; the event
    // filter uses them to set the hand cursor over clickable columns.
    header->viewport()->setMouseTracking(true);
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, &AIPage::HeaderClicked);
    // Queued, so the warning box opens after setData has returned and the edit is finished.
    connect(m_model, &AIGridModel::TriggerInputRangeChanged, this, &AIPage::WarnTriggerInput,
            Qt::QueuedConnection);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    resize(530, std::max(355, m_grid->height()));
}

bool AIPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        QHeaderView* header = m_grid->horizontalHeader();
        const int column = header->logicalIndexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (HasHandCursor(column))
            header->viewport()->setCursor(Qt::PointingHandCursor);
        else
            header->viewport()->unsetCursor();
    }
    return QWidget::eventFilter(watched, event);
}

void AIPage::HeaderClicked(int column)
{
    const auto& rows = m_model->Rows();
    switch (column) {
    case AIGridModel::LogColumn:
        // The toggle follows the page's own flag, not the rows' current state, so rows in a mixed
        // state all take the flag's new value.
        m_allLogged = !m_allLogged;
        for (const AIAdapterPtr& row : rows)
            row->Enabled(m_allLogged);
        break;
    case AIGridModel::ModeColumn:
        m_mode = m_mode == vtx::eAIMode::SingleEnded ? vtx::eAIMode::Differential : vtx::eAIMode::SingleEnded;
        // Only the first eight channels can be differential.
        for (const AIAdapterPtr& row : rows) {
            if (row->Chan() > 7)
                break;
            row->Mode(m_mode);
        }
        break;
    case AIGridModel::RangeColumn: {
        // The next range is picked from the first row's choices, starting from the page's last
        // choice rather than from any row's current range.
        m_range = NextCode<vtx::AnalogRangeType, vtx::eVRange>(
            rows.front()->Ranges(), m_range, [](const vtx::AnalogRangeType& entry) { return entry.Code(); });
        // Ranges are recorded first so a change can be detected for each channel after all have
        // been set, including changes made through a partner.
        std::vector<vtx::eVRange> before;
        for (const AIAdapterPtr& row : rows)
            before.push_back(row->Range());
        for (const AIAdapterPtr& row : rows)
            row->Range(m_range);
        m_model->Refresh();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i]->MCT() && rows[i]->Range() != before[i]) {
                WarnTriggerInput();
                break;
            }
        }
        // The range case refreshes and returns on its own, so at most one warning appears, after
        // the grid already shows the new ranges.
        return;
    }
    case AIGridModel::UnitsColumn:
        // Units cycle through AIAdapter::Units, the same list for every channel.
        m_units = NextCode<vtx::eAIUnits, vtx::eAIUnits>(
            AIAdapter::Units(), m_units, [](const vtx::eAIUnits& units) { return units; });
        for (const AIAdapterPtr& row : rows)
            row->Unit(m_units);
        break;
    default:
        return;
    }
    m_model->Refresh();
}

void AIPage::WarnTriggerInput()
{
    QMessageBox::warning(this, QStringLiteral("Multi-Channel Trigger Input"),
                         QStringLiteral("Changing the range of this channel changes the threshold\n"
                                        "(and hysteresis) used as a trigger for this input. \n\n"
                                        "Please check trigger settings in the Acquisition tab.\n"),
                         QMessageBox::Ok);
}

} // namespace Tallix::qrt7700
