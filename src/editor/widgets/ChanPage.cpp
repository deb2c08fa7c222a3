#include "editor/widgets/ChanPage.h"

#include "editor/AIAdapter.h"
#include "editor/widgets/AIPage.h"
#include "editor/widgets/CIPage.h"
#include "editor/widgets/DIPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Tallix::qrt7700 {

namespace {

QGroupBox* PageBox(const QString& title, QWidget* page, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(5, 5, 5, 5);
    page->setParent(box);
    // The box is as high as its page; the channel page scrolls instead.
    page->setMinimumHeight(page->sizeHint().height());
    layout->addWidget(page);
    return box;
}

} // namespace

ChanPage::ChanPage(std::shared_ptr<vtx::qrt7700::USB2440QRTConfig> config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("ChanPage"));
    resize(560, 460);
    setMinimumSize(400, 200);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // No stop of its own, which would show no focus: Tab goes to the grids,
    // and the area scrolls them into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(3, 3, 3, 3);

    m_aiPage = AIPage::Create(m_config);
    QWidget* analog = m_aiPage;
    if (!analog)
        analog = new QLabel(QString::fromLatin1(vtx::qrt7700::AIAdapter::InvalidCount));
    m_ciPage = new CIPage(m_config);
    m_diPage = new DIPage(m_config);
    column->addWidget(PageBox(QStringLiteral("Analog Inputs"), analog, content));
    column->addWidget(PageBox(QStringLiteral("Counter Inputs"), m_ciPage, content));
    column->addWidget(PageBox(QStringLiteral("Digital Inputs"), m_diPage, content));
    column->addStretch();
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(scroll);
}

} // namespace Tallix::qrt7700
