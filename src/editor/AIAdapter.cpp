/*
 * Presents each analog input of a USB2440QRTConfig record as an editable row. Getters read the
 * channel's section, and setters write to it through StoreChange on the shared record. A channel
 * number outside the record reads defaults and ignores writes. AIChannels builds all adapters at
 * once and links each channel to the one eight places later through weak pointers; Range uses that
 * link to keep a pair's ±30 V setting in step. Property-change handlers are registered per adapter
 * and are called only from Range.
 */
#include "editor/AIAdapter.h"

#include "editor/SettingChange.h"
#include "logger/ValueLists.h"

namespace vtx::qrt7700 {

namespace {

constexpr std::size_t AnalogChannelCount = 16;
constexpr int PairDistance = 8;

// Units other than Counts, Volts and mVolts count as undefined: they read as Counts and are
// refused on write.
bool IsDefinedUnit(eAIUnits units)
{
    return units == eAIUnits::Counts || units == eAIUnits::Volts || units == eAIUnits::mVolts;
}

} // namespace

AIAdapter::AIAdapter(USB2440QRTConfig& config, int chan)
    : m_config(config)
    , m_chan(chan)
{
    // A negative or too large chan leaves m_section empty, so every getter returns its default and
    // every setter does nothing.
    const auto& list = config.AIList();
    if (chan >= 0 && static_cast<std::size_t>(chan) < list.size())
        m_section = list[static_cast<std::size_t>(chan)];
}

std::vector<AIAdapterPtr> AIAdapter::AIChannels(USB2440QRTConfig& config)
{
    const std::size_t count = config.AIList().size();
    std::vector<AIAdapterPtr> adapters;
    adapters.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        adapters.push_back(std::make_shared<AIAdapter>(config, static_cast<int>(i)));
    // With 16 channels this links 0–8, 1–9 … 7–15; with eight or fewer channels no adapter gets a
    // partner. The links are weak, so only the returned vector keeps the adapters alive.
    for (std::size_t i = PairDistance; i < count; ++i) {
        adapters[i]->m_brother = adapters[i - PairDistance];
        adapters[i - PairDistance]->m_brother = adapters[i];
    }
    return adapters;
}

std::optional<std::vector<AIAdapterPtr>> AIAdapter::Channels(USB2440QRTConfig& config)
{
    if (config.AIList().size() != AnalogChannelCount)
        return std::nullopt;
    return AIChannels(config);
}

std::string AIAdapter::Name() const
{
    return m_section ? m_section->label : std::string();
}

void AIAdapter::Name(const std::string& name)
{
    if (m_section)
        StoreChange(m_config, m_section->label, name);
}

bool AIAdapter::Enabled() const
{
    return m_section && m_section->enabled;
}

void AIAdapter::Enabled(bool enabled)
{
    if (m_section)
        StoreChange(m_config, m_section->enabled, enabled);
}

bool AIAdapter::MCT() const
{
    return m_section && m_section->mct;
}

eAIMode AIAdapter::Mode() const
{
    return m_section ? m_section->mode : eAIMode::Differential;
}

void AIAdapter::Mode(eAIMode mode)
{
    if (m_section)
        StoreChange(m_config, m_section->mode, mode);
}

eVRange AIAdapter::Range() const
{
    return m_section ? m_section->range : eVRange::Bip10Volts;
}

void AIAdapter::Range(eVRange range)
{
    if (!m_section)
        return;
    // Announce runs only when StoreChange reports true; the partner check below runs either way.
    if (StoreChange(m_config, m_section->range, range))
        Announce("Range");
    // The logger switches a channel pair into ±30 V together. The partner
    // stops after one step: it finds this channel already holding the range.
    const AIAdapterPtr brother = Brother();
    if (!brother)
        return;
    // Setting channel 3 to Bip30Volts moves channel 11 there too; setting channel 3 to Bip10Volts
    // while 11 holds Bip30Volts moves 11 to Bip10Volts.
    if (range == eVRange::Bip30Volts && brother->Range() != eVRange::Bip30Volts)
        brother->Range(eVRange::Bip30Volts);
    else if (range != eVRange::Bip30Volts && brother->Range() == eVRange::Bip30Volts)
        brother->Range(range);
}

eAIUnits AIAdapter::Unit() const
{
    if (!m_section || !IsDefinedUnit(m_section->units))
        return eAIUnits::Counts;
    return m_section->units;
}

void AIAdapter::Unit(eAIUnits units)
{
    if (m_section && IsDefinedUnit(units))
        StoreChange(m_config, m_section->units, units);
}

bool AIAdapter::Dirty() const
{
    return m_config.IsDirty();
}

void AIAdapter::Dirty(bool dirty)
{
    m_config.SetDirty(dirty);
}

const std::vector<AnalogRangeType>& AIAdapter::Ranges()
{
    if (!m_ranges)
        m_ranges = ValueLists::Ranges(m_config.DeviceType());
    return *m_ranges;
}

std::vector<eAIMode> AIAdapter::Modes() const
{
    // Depends on the channel number, unlike AllModes.
    return ValueLists::AIModes(m_chan);
}

std::vector<eAIMode> AIAdapter::AllModes()
{
    return ValueLists::AllAIModes();
}

std::vector<eAIUnits> AIAdapter::Units()
{
    return ValueLists::AIUnits();
}

int AIAdapter::AddPropertyChanged(PropertyChangedHandler handler)
{
    // Ids start at 1 and only grow, so no id is reused; removing an unknown id changes nothing.
    const int id = m_nextHandlerId++;
    m_handlers.emplace_back(id, std::move(handler));
    return id;
}

void AIAdapter::RemovePropertyChanged(int id)
{
    std::erase_if(m_handlers, [id](const auto& entry) { return entry.first == id; });
}

void AIAdapter::Announce(std::string_view property)
{
    // A copy, so a handler may remove itself while it is told.
    const auto handlers = m_handlers;
    for (const auto& [id, handler] : handlers)
        handler(*this, property);
}

} // namespace vtx::qrt7700
