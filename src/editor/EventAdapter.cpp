#include "editor/EventAdapter.h"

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
    if (field == value)
        return;
    field = value;
    m_config.SetDirty(true);
}

void EventAdapter::SetBit(std::uint16_t& word, int bit, bool value)
{
    if (!IsPatternBit(bit) || Bit(word, bit) == value)
        return;
    word = static_cast<std::uint16_t>(word ^ (1u << bit));
    m_config.SetDirty(true);
}

} // namespace vtx::qrt7700
