/*
 * Edits the trigger edge and edge sensitivity held by the adapter. ShowSettings copies both into
 * the controls while m_showing is set, so the handlers do not write them straight back. The
 * handlers are connected only after the first fill, and each later show fills the controls again.
 */
#include "editor/widgets/DigTrigPanel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Tallix::qrt7700 {

using vtx::eTrigEdge;

DigTrigPanel::DigTrigPanel(vtx::qrt7700::DAQAdapter& adapter, QWidget* parent)
    : QWidget(parent)
    , m_adapter(adapter)
{
    setObjectName(QStringLiteral("DigTrigPanel"));
    resize(550, 150);
    m_rising = new QRadioButton(QStringLiteral("Rising"), this);
    m_rising->setObjectName(QStringLiteral("rbRising"));
    m_falling = new QRadioButton(QStringLiteral("Falling"), this);
    m_falling->setObjectName(QStringLiteral("rbFalling"));
    m_edgeSensitive = new QCheckBox(QStringLiteral("Edge (vs Level) Sensitive"), this);
    m_edgeSensitive->setObjectName(QStringLiteral("chkEdgeSensitive"));

    auto* edge = new QHBoxLayout;
    edge->addWidget(new QLabel(QStringLiteral("Edge:"), this));
    edge->addWidget(m_rising);
    edge->addWidget(m_falling);
    edge->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(edge);
    layout->addWidget(m_edgeSensitive);
    layout->addStretch(1);

    ShowSettings();

    // Switching edge toggles both buttons, one off and one on; acting only on the checked one
    // writes the edge once.
    connect(m_rising, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked && !m_showing)
            m_adapter.TriggerEdge(eTrigEdge::Rising);
    });
    connect(m_falling, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked && !m_showing)
            m_adapter.TriggerEdge(eTrigEdge::Falling);
    });
    // Writes the analog edge sensitivity, the same setting ShowSettings reads back.
    connect(m_edgeSensitive, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_showing)
            m_adapter.AnalogEdgeSensitive(checked);
    });
}

void DigTrigPanel::showEvent(QShowEvent* event)
{
    // This runs before the base handler, so the controls are current when the panel appears.
    ShowSettings();
    QWidget::showEvent(event);
}

void DigTrigPanel::ShowSettings()
{
    m_showing = true;
    (m_adapter.TriggerEdge() == eTrigEdge::Rising ? m_rising : m_falling)->setChecked(true);
    m_edgeSensitive->setChecked(m_adapter.AnalogEdgeSensitive());
    m_showing = false;
}

} // namespace Tallix::qrt7700
