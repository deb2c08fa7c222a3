#pragma once

#include "logger/CodeEntries.h"
#include "logger/SettingsCodes.h"
#include "logger/USB2440QRTConfig.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vtx::qrt7700 {

// One row of the multi-channel trigger: the condition on one analog channel,
// with threshold and hysteresis in volts of that channel's range. Setters mark
// the settings file modified exactly when a stored value changes.
class MCTAdapter {
public:
    // The record must outlive the adapter; the index is 0 to 15.
    MCTAdapter(USB2440QRTConfig& config, int index);

    // One adapter per multi-channel entry of the record, in entry order.
    static std::vector<std::shared_ptr<MCTAdapter>> MCTChannels(USB2440QRTConfig& config);
    static std::vector<MCTType> MCTTypes();

    int Chan() const { return m_index; }
    // The channel's own `mct` flag follows the entry.
    bool Enabled() const;
    void Enabled(bool enabled);
    // A new condition keeps the hysteresis size, moving the level to the
    // condition's side of the threshold.
    eMCTType MctType() const;
    void MctType(eMCTType type);
    double Threshold() const;
    void Threshold(double volts);
    double Hysteresis() const;
    void Hysteresis(double volts);
    // The volts the channel's range spans on either side of 0 V.
    double FullScale() const;
    // The largest hysteresis whose level stays inside the range, on the
    // condition's side of the threshold.
    double MaxHysteresis() const;

private:
    std::int32_t Range() const;
    // +1 where the level lies above the threshold, -1 below.
    double LevelSide() const;
    double Volts(std::uint16_t count) const;
    std::optional<std::uint16_t> Count(double volts) const;

    USB2440QRTConfig& m_config;
    int m_index;
    USB2440QRTConfig::MCTPtr m_entry;
};

} // namespace vtx::qrt7700
