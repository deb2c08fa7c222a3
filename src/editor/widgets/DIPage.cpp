/*
 * Builds the digital port page: a grid over a model holding one adapter per channel of the shared
 * settings record, with the name column stretched across spare width.
 */
#include "editor/widgets/DIPage.h"

#include "editor/DIAdapter.h"
#include "editor/widgets/ChannelGrid.h"
#include "editor/widgets/DIGridModel.h"

#include <QVBoxLayout>

namespace Tallix::qrt7700 {

DIPage::DIPage(std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("DIPage"));
    m_model = new DIGridModel(vtx::qrt7700::DIAdapter::Channels(*m_config), this);
    m_grid = new ChannelGrid(this);
    m_grid->setObjectName(QStringLiteral("DIGrid"));
    m_grid->setModel(m_model);
    m_grid->StretchColumn(DIGridModel::NameColumn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(m_grid);
    layout->addStretch();
    // The page is fixed to the grid's height at this point plus the 10-pixel bottom margin, so the
    // stretch below the grid gets no room.
    setFixedHeight(m_grid->height() + 10);
}

} // namespace Tallix::qrt7700
