/*
 * Implements the event adapter's flag and bit setters, each writing through StoreChange so the
 * record turns modified only when a value differs.
 */
#include "editor/EventAdapter.h"

#include "editor/SettingChange.h"

namespace vtx::qrt7700 {

namespace {

constexpr int PatternBits = 16;

bool IsPatternBit(int bit)
{
    return bit >= 0 && bit < PatternBits;
}

} // namespace

EventAdapter::EventAdapter(USB2440QRTConfig& config)
    : m_config(config)
    , m_event(config.EventConfig())
{
}

bool EventAdapter::Bit(std::uint16_t word, int bit)
{
    return IsPatternBit(bit) && (word >> bit & 1u) != 0;
}

void EventAdapter::Set(bool& field, bool value)
{
    StoreChange(m_config, field, value);
}

void EventAdapter::SetBit(std::uint16_t& word, int bit, bool value)
{
    if (!IsPatternBit(bit))
        return;
    // For bit 3 the mask is 0x0008: setting ORs it in, clearing ANDs its complement, and an
    // unchanged bit leaves the record clean.
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    StoreChange(m_config, word, static_cast<std::uint16_t>(value ? word | mask : word & ~mask));
}

} // namespace vtx::qrt7700
