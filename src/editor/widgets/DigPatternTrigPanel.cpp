/*
 * Edits the digital pattern trigger held by the adapter: whether the inputs must equal or differ
 * from a pattern, and, for each input, whether it is in the mask and at which level. ShowSettings
 * copies the adapter into the controls while m_showing is set, and each show repeats it. User
 * changes go straight back to the adapter through the toggled handler and StoreBit.
 */
#include "editor/widgets/DigPatternTrigPanel.h"

#include "editor/widgets/PatternBitsBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

namespace Tallix::qrt7700 {

DigPatternTrigPanel::DigPatternTrigPanel(vtx::qrt7700::DAQAdapter& adapter, QWidget* parent)
    : QWidget(parent)
    , m_adapter(adapter)
{
    setObjectName(QStringLiteral("DigPatternTrigPanel"));
    resize(550, 150);
    m_equal = new QRadioButton(QStringLiteral("Equal to Pattern (==)"), this);
    m_equal->setObjectName(QStringLiteral("rbEqual"));
    m_differ = new QRadioButton(QStringLiteral(" Differ from Pattern (<>)"), this);
    m_differ->setObjectName(QStringLiteral("rbDiffer"));
    m_bits = new PatternBitsBox(this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Condition:"), this), 0, 0);
    layout->addWidget(m_equal, 0, 1);
    layout->addWidget(m_differ, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Pattern:"), this), 1, 0);
    layout->addWidget(m_bits, 1, 1, 1, 3, Qt::AlignLeft);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(2, 1);

    ShowSettings();

    // Only the Equal button is watched: selecting Differ unchecks Equal, which arrives here as
    // false and records a mismatch.
    connect(m_equal, &QRadioButton::toggled, this, [this](bool checked) {
        if (!m_showing)
            m_adapter.DigitalTrigMatch(checked);
    });
    connect(m_bits, &PatternBitsBox::BitChanged, this, &DigPatternTrigPanel::StoreBit);
}

void DigPatternTrigPanel::showEvent(QShowEvent* event)
{
    ShowSettings();
    QWidget::showEvent(event);
}

void DigPatternTrigPanel::ShowSettings()
{
    m_showing = true;
    (m_adapter.DigitalTrigMatch() ? m_equal : m_differ)->setChecked(true);
    // Packs one of the adapter's bit lists into a word with bit n at 1 << n; for example, mask
    // bits 0 and 3 give 9.
    const auto word = [this](bool mask) {
        std::uint16_t value = 0;
        for (int bit = 0; bit < PatternBitsBox::BitCount; ++bit) {
            if (mask ? m_adapter.DigitalTrigMaskBit(bit) : m_adapter.DigitalTrigPatternBit(bit))
                value = static_cast<std::uint16_t>(value | (1u << bit));
        }
        return value;
    };
    m_bits->SetWords(word(true), word(false));
    m_showing = false;
}

void DigPatternTrigPanel::StoreBit(int bit, Qt::CheckState state)
{
    if (m_showing)
        return;
    const bool inMask = PatternBitsBox::InMask(state);
    m_adapter.DigitalTrigMaskBit(bit, inMask);
    // A bit taken out of the mask keeps its stored level; only a bit in the mask gets a level
    // written.
    if (inMask)
        m_adapter.DigitalTrigPatternBit(bit, PatternBitsBox::Level(state));
}

} // namespace Tallix::qrt7700
