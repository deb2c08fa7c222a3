#pragma once

#include "logger/CodeEntries.h"
#include "logger/SettingsCodes.h"
#include "logger/USB2440QRTConfig.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vtx::qrt7700 {

class AIAdapter;
using AIAdapterPtr = std::shared_ptr<AIAdapter>;

// One analog input of a settings record as a grid row. Channel i and channel
// i + 8 are partners: ±30 V is set on both or on neither.
class AIAdapter {
public:
    using PropertyChangedHandler = std::function<void(AIAdapter& sender, std::string_view property)>;

    static constexpr const char* InvalidCount = "Invalid AI Count!";

    // The record must outlive the adapter; the channel's section is kept alive
    // by the adapter.
    AIAdapter(USB2440QRTConfig& config, int chan);
    AIAdapter(const AIAdapter&) = delete;
    AIAdapter& operator=(const AIAdapter&) = delete;

    // One adapter per analog channel of the record, in channel order, partners linked.
    static std::vector<AIAdapterPtr> AIChannels(USB2440QRTConfig& config);
    // The grid rows of the record; nothing when the record does not hold
    // exactly 16 analog channels (the caller reports InvalidCount).
    static std::optional<std::vector<AIAdapterPtr>> Channels(USB2440QRTConfig& config);

    int Chan() const { return m_chan; }
    std::string Name() const;
    void Name(const std::string& name);
    bool Enabled() const;
    void Enabled(bool enabled);
    // The channel is an input of the multi-channel trigger.
    bool MCT() const;
    eAIMode Mode() const;
    void Mode(eAIMode mode);
    eVRange Range() const;
    // Also moves the partner into or out of ±30 V (see the .cpp).
    void Range(eVRange range);
    eAIUnits Unit() const;
    void Unit(eAIUnits units);

    bool Dirty() const;
    void Dirty(bool dirty);

    AIAdapterPtr Brother() const { return m_brother.lock(); }

    // The ranges of the record's device type, as it was at the first call.
    const std::vector<AnalogRangeType>& Ranges();
    std::vector<eAIMode> Modes() const;
    static std::vector<eAIMode> AllModes();
    static std::vector<eAIUnits> Units();

    // Handlers are told the name of a property that changed without the
    // sender being asked (the partner's "Range"). Returns an id for removal.
    int AddPropertyChanged(PropertyChangedHandler handler);
    void RemovePropertyChanged(int id);

private:
    void Announce(std::string_view property);

    USB2440QRTConfig& m_config;
    int m_chan;
    USB2440QRTConfig::AIChanPtr m_section;
    std::weak_ptr<AIAdapter> m_brother;
    std::optional<std::vector<AnalogRangeType>> m_ranges;
    std::vector<std::pair<int, PropertyChangedHandler>> m_handlers;
    int m_nextHandlerId = 1;
};

} // namespace vtx::qrt7700
