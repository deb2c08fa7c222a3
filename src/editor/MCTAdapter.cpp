/*
 * Presents one multi-channel trigger entry as a grid row, converting between the entry's 16-bit
 * threshold and hysteresis counts and volts of the analog channel at the same index, through
 * RangeHelper's slope and offset. The hysteresis is stored as an absolute level count, not a size.
 * Every change to the condition type or the threshold therefore reads the size in volts first and
 * writes it back afterwards, which moves the level.
 */
#include "editor/MCTAdapter.h"

#include "editor/SettingChange.h"
#include "logger/RangeHelper.h"
#include "logger/ValueLists.h"

#include <algorithm>
#include <cmath>

namespace vtx::qrt7700 {

namespace {

constexpr std::int32_t VoltsUnits = static_cast<std::int32_t>(eAIUnits::Volts);

} // namespace

MCTAdapter::MCTAdapter(USB2440QRTConfig& config, int index)
    : m_config(config)
    , m_index(index)
    , m_entry(config.MCTList().at(static_cast<std::size_t>(index)))
{
}

std::vector<std::shared_ptr<MCTAdapter>> MCTAdapter::MCTChannels(USB2440QRTConfig& config)
{
    std::vector<std::shared_ptr<MCTAdapter>> rows;
    const std::size_t count = config.MCTList().size();
    for (std::size_t i = 0; i < count; ++i)
        rows.push_back(std::make_shared<MCTAdapter>(config, static_cast<int>(i)));
    return rows;
}

std::vector<MCTType> MCTAdapter::MCTTypes()
{
    return ValueLists::MCTTypes();
}

bool MCTAdapter::Enabled() const
{
    return m_entry->enabled;
}

void MCTAdapter::Enabled(bool enabled)
{
    StoreChange(m_config, m_entry->enabled, enabled);
    std::vector<USB2440QRTConfig::AIChanPtr>& channels = m_config.AIList();
    // An entry with no analog channel at its index changes only its own flag.
    if (static_cast<std::size_t>(m_index) < channels.size())
        StoreChange(m_config, channels[static_cast<std::size_t>(m_index)]->mct, enabled);
}

eMCTType MCTAdapter::MctType() const
{
    return static_cast<eMCTType>(m_entry->type);
}

void MCTAdapter::MctType(eMCTType type)
{
    // The size is read first; writing it back after the type change places the level on the new
    // condition's side.
    const double hysteresis = Hysteresis();
    StoreChange(m_config, m_entry->type, static_cast<std::uint16_t>(type));
    Hysteresis(hysteresis);
}

std::int32_t MCTAdapter::Range() const
{
    std::vector<USB2440QRTConfig::AIChanPtr>& channels = m_config.AIList();
    if (static_cast<std::size_t>(m_index) < channels.size())
        return static_cast<std::int32_t>(channels[static_cast<std::size_t>(m_index)]->range);
    // With no matching channel, conversions use the Bip10Volts range.
    return static_cast<std::int32_t>(eVRange::Bip10Volts);
}

double MCTAdapter::Volts(std::uint16_t count) const
{
    const std::int32_t range = Range();
    return count * RangeHelper::Slope(range, VoltsUnits) + RangeHelper::Offset(range, VoltsUnits);
}

std::optional<std::uint16_t> MCTAdapter::Count(double volts) const
{
    const std::int32_t range = Range();
    // The +0.5 makes the truncating cast round to the nearest count; results outside 0 to 65535
    // saturate at the ends.
    const double x = (volts - RangeHelper::Offset(range, VoltsUnits)) / RangeHelper::Slope(range, VoltsUnits) + 0.5;
    // Not a number: a value that is none, or a channel range without a scale.
    if (std::isnan(x))
        return std::nullopt;
    if (x < 0.0)
        return 0;
    if (x > 65535.0)
        return 65535;
    return static_cast<std::uint16_t>(x);
}

double MCTAdapter::Threshold() const
{
    return Volts(m_entry->thresh);
}

void MCTAdapter::Threshold(double volts)
{
    const std::optional<std::uint16_t> count = Count(volts);
    if (!count)
        return;
    const double hysteresis = Hysteresis();
    StoreChange(m_config, m_entry->thresh, *count);
    Hysteresis(hysteresis);
}

double MCTAdapter::Hysteresis() const
{
    return std::fabs(Threshold() - Volts(m_entry->hyst));
}

double MCTAdapter::LevelSide() const
{
    // Conditions below a threshold or on a falling edge (odd codes) re-arm above it.
    return (m_entry->type & 1u) ? 1.0 : -1.0;
}

void MCTAdapter::Hysteresis(double volts)
{
    if (const std::optional<std::uint16_t> count = Count(Threshold() + LevelSide() * std::fabs(volts)))
        StoreChange(m_config, m_entry->hyst, *count);
}

double MCTAdapter::FullScale() const
{
    return RangeHelper::MaxVolts(Range());
}

double MCTAdapter::MaxHysteresis() const
{
    // This is the room between the threshold and the range end on the level's side. With FullScale
    // 10 and a threshold of 4 V, a level above (side +1) allows at most 6 V, and a level below
    // (side -1) allows 14 V.
    return std::max(0.0, FullScale() - LevelSide() * Threshold());
}

} // namespace vtx::qrt7700
