#include "editor/widgets/NewConfigPage.h"

#include <QVBoxLayout>

namespace Tallix {

NewConfigPage::NewConfigPage(QWidget* mainPanel, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_mainPanel(mainPanel)
    , m_title(title)
{
    setObjectName(QStringLiteral("NewConfigPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(m_mainPanel, 1);
    // A panel of fixed height stands at the top, not in the middle.
    layout->addStretch(0);
}

} // namespace Tallix
