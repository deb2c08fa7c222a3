/*
 * Shows the name, kind and path rows of one location, filled in from the shared location the first
 * time the view is shown. The layout pins the box to the top, with a stretch below it.
 */
#include "shell/views/LocationView.h"

#include "locations/Location.h"
#include "shell/views/LocationIdentityBox.h"

#include <QVBoxLayout>

namespace Tallix {

LocationView::LocationView(std::shared_ptr<vtx::Location> location, QWidget* parent)
    : QWidget(parent)
    , m_location(std::move(location))
{
    setObjectName(QStringLiteral("LocationView"));
    m_identity = new LocationIdentityBox(this);
    m_identity->setMaximumWidth(600);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_identity);
    layout->addStretch(1);
}

LocationView::~LocationView() = default;

void LocationView::showEvent(QShowEvent* event)
{
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
    QWidget::showEvent(event);
}

void LocationView::Load()
{
    // A view built with a null location keeps its rows empty.
    if (m_location)
        m_identity->Show(*m_location);
}

} // namespace Tallix
