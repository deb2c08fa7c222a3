/*
 * Builds the settings editor's tabs over the record held by the location item, keeps a tab shown
 * while its open cell can't be committed, and removes the pages before the record is released.
 */
#include "editor/widgets/DetailsView.h"

#include "editor/widgets/ChanPage.h"
#include "editor/widgets/DAQPage.h"
#include "editor/widgets/DescPage.h"
#include "editor/widgets/EventPage.h"
#include "ui/GridCellDelegate.h"
#include "ui/PageTurnKeys.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace Tallix::qrt7700 {

DetailsView::DetailsView(vtx::LocationItemAdapterPtr item, QWidget* parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_config(m_item ? std::dynamic_pointer_cast<vtx::qrt7700::USB2440QRTConfig>(m_item->Item()) : nullptr)
{
    setObjectName(QStringLiteral("DetailsView"));
    resize(580, 360);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabControl"));
    PageTurnKeys::Install(*m_tabs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    // An item that holds no settings record gets no pages to edit.
    if (!m_config)
        return;
    m_tabs->addTab(new DescPage(m_item, *m_config, m_tabs), QStringLiteral("Log Setup"));
    m_tabs->addTab(new ChanPage(m_config, m_tabs), QStringLiteral("Channels"));
    m_tabs->addTab(new DAQPage(*m_config, m_tabs), QStringLiteral("Acquisition"));
    m_tabs->addTab(new EventPage(*m_config, m_tabs), QStringLiteral("Events"));
    m_tabs->setCurrentIndex(0);
    // Connected after the first tab is made current, so that call does not run TabChanged.
    connect(m_tabs, &QTabWidget::currentChanged, this, &DetailsView::TabChanged);
}

void DetailsView::TabChanged(int index)
{
    QWidget* left = m_tabs->widget(m_shownTab);
    // When CommitEdits fails, setCurrentIndex re-enters TabChanged with index equal to m_shownTab,
    // which only stores it again and leaves the failed page shown.
    if (index != m_shownTab && left && !GridCellDelegate::CommitEdits(*left)) {
        m_tabs->setCurrentIndex(m_shownTab);
        return;
    }
    m_shownTab = index;
}

DetailsView::~DetailsView()
{
    // The pages refer to the record: they go before it does, unwatched.
    disconnect(m_tabs, nullptr, this, nullptr);
    // Members are destroyed after this body but before QWidget deletes its children, so without
    // this delete the pages would outlive m_config.
    delete m_tabs;
}

} // namespace Tallix::qrt7700
