/*
 * Edits the event logging flags of a logger configuration through an EventAdapter built from it.
 * Fill copies the record into the controls once, at construction and before any handler exists, so
 * filling writes nothing back. AttachHandlers runs on the first show only, and from then on every
 * control writes straight through. DigitalEventToggled, StateChangeToggled and PatternMatchToggled
 * keep the digital event box, its two radio buttons, the pattern bits and the record in agreement.
 */
#include "editor/widgets/EventPage.h"

#include "editor/widgets/PatternBitsBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Tallix::qrt7700 {

namespace {

constexpr int Indent = 20;

// Puts a widget on a row of its own, pushed right by Indent pixels and held at the left by a
// trailing stretch.
QHBoxLayout* Indented(QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->addSpacing(Indent);
    row->addWidget(widget);
    row->addStretch(1);
    return row;
}

} // namespace

EventPage::EventPage(vtx::qrt7700::USB2440QRTConfig& config, QWidget* parent)
    : QWidget(parent)
    , m_adapter(config)
{
    setObjectName(QStringLiteral("EventPage"));
    resize(500, 300);

    auto* group = new QGroupBox(QStringLiteral("Log Events"), this);
    m_buttonPress = new QCheckBox(QStringLiteral("On Event Button Press"), group);
    m_buttonPress->setObjectName(QStringLiteral("chkButtonPress"));
    m_scanTrigger = new QCheckBox(QStringLiteral("On Scan Trigger"), group);
    m_scanTrigger->setObjectName(QStringLiteral("chkScanTrigger"));
    m_digitalEvent = new QCheckBox(QStringLiteral("On Digital Event"), group);
    m_digitalEvent->setObjectName(QStringLiteral("chkDigitalEvent"));
    m_stateChange = new QRadioButton(QStringLiteral("State Change"), group);
    m_stateChange->setObjectName(QStringLiteral("rbStateChange"));
    m_patternMatch = new QRadioButton(QStringLiteral("Pattern Match"), group);
    m_patternMatch->setObjectName(QStringLiteral("rbPatternMatch"));
    m_bits = new PatternBitsBox(group);

    auto* inner = new QVBoxLayout(group);
    inner->addWidget(m_buttonPress);
    inner->addWidget(m_scanTrigger);
    inner->addWidget(m_digitalEvent);
    inner->addLayout(Indented(m_stateChange));
    inner->addLayout(Indented(m_patternMatch));
    inner->addLayout(Indented(m_bits));
    inner->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);

    Fill();
}

EventPage::~EventPage() = default;

void EventPage::showEvent(QShowEvent* event)
{
    // m_live makes the handlers attach only once, however often the page is shown again.
    if (!m_live) {
        m_live = true;
        AttachHandlers();
    }
    QWidget::showEvent(event);
}

void EventPage::Fill()
{
    m_buttonPress->setChecked(m_adapter.OnButtonPress());
    m_scanTrigger->setChecked(m_adapter.OnTrigger());
    const bool digital = m_adapter.OnPatternMatch() || m_adapter.OnDigitalChange();
    m_digitalEvent->setChecked(digital);
    // The reduced model records no digital events.
    m_digitalEvent->setEnabled(m_adapter.DeviceType() != vtx::QRT_7725);
    m_stateChange->setEnabled(digital);
    m_patternMatch->setEnabled(digital);
    // The radio buttons are checked only when digital events are on; otherwise they stay as
    // created, unchecked.
    if (digital) {
        m_stateChange->setChecked(m_adapter.OnDigitalChange());
        m_patternMatch->setChecked(m_adapter.OnPatternMatch());
    }
    m_bits->setEnabled(m_adapter.OnPatternMatch());
    // Bit n of each word comes from entry n; for example, mask entries 1 and 2 set give an onMask
    // of 6.
    std::uint16_t onMask = 0;
    std::uint16_t patternMask = 0;
    for (int bit = 0; bit < PatternBitsBox::BitCount; ++bit) {
        onMask |= static_cast<std::uint16_t>(m_adapter.MaskBit(bit)) << bit;
        patternMask |= static_cast<std::uint16_t>(m_adapter.PatternBit(bit)) << bit;
    }
    m_bits->SetWords(onMask, patternMask);
}

void EventPage::AttachHandlers()
{
    connect(m_buttonPress, &QCheckBox::toggled, this, [this](bool on) { m_adapter.OnButtonPress(on); });
    connect(m_scanTrigger, &QCheckBox::toggled, this, [this](bool on) { m_adapter.OnTrigger(on); });
    connect(m_digitalEvent, &QCheckBox::toggled, this, &EventPage::DigitalEventToggled);
    connect(m_stateChange, &QRadioButton::toggled, this, &EventPage::StateChangeToggled);
    connect(m_patternMatch, &QRadioButton::toggled, this, &EventPage::PatternMatchToggled);
    connect(m_bits, &PatternBitsBox::BitChanged, this, &EventPage::StoreBit);
}

void EventPage::DigitalEventToggled(bool on)
{
    m_stateChange->setEnabled(on);
    m_patternMatch->setEnabled(on);
    // Pattern match is restored only if the record still has it. Turning the box off clears both
    // flags, so turning it back on later selects State Change.
    if (on) {
        if (m_adapter.OnPatternMatch())
            m_patternMatch->setChecked(true);
        else
            m_stateChange->setChecked(true);
    } else {
        m_adapter.OnDigitalChange(false);
        m_adapter.OnPatternMatch(false);
    }
    // A radio button that was already selected announces nothing, yet the
    // record must follow the selection the user sees.
    StateChangeToggled();
    PatternMatchToggled();
}

void EventPage::StateChangeToggled()
{
    // This runs on both check and uncheck. The flag also follows the box, so a checked radio
    // button under an unchecked box records nothing.
    if (m_stateChange->isChecked()) {
        m_adapter.OnDigitalChange(m_digitalEvent->isChecked());
        m_adapter.OnPatternMatch(false);
    } else {
        m_adapter.OnDigitalChange(false);
    }
}

// Each handler clears either the other flag or its own. So whichever radio toggle arrives first,
// the record ends with only the selected flag set.
void EventPage::PatternMatchToggled()
{
    const bool pattern = m_digitalEvent->isChecked() && m_patternMatch->isChecked();
    if (pattern) {
        m_adapter.OnPatternMatch(true);
        m_adapter.OnDigitalChange(false);
    } else {
        m_adapter.OnPatternMatch(false);
    }
    m_bits->setEnabled(pattern);
}

void EventPage::StoreBit(int bit, Qt::CheckState state)
{
    // A bit leaving the mask keeps its stored level; only a bit in the mask gets one written.
    m_adapter.MaskBit(bit, PatternBitsBox::InMask(state));
    if (PatternBitsBox::InMask(state))
        m_adapter.PatternBit(bit, PatternBitsBox::Level(state));
}

} // namespace Tallix::qrt7700
