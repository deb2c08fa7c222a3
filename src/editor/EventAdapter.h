#pragma once

#include "logger/USB2440QRTConfig.h"

#include <cstdint>
#include <memory>

namespace vtx::qrt7700 {

// The editor's view of the events a settings record asks the logger to
// record. Every setter marks the settings file modified only when the value
// really changes.
class EventAdapter {
public:
    // The record must outlive the adapter; its event section is built with
    // its defaults if it has none yet.
    explicit EventAdapter(USB2440QRTConfig& config);

    bool OnButtonPress() const { return m_event->onButtonPress; }
    void OnButtonPress(bool value) { Set(m_event->onButtonPress, value); }
    bool OnTrigger() const { return m_event->onTrigger; }
    void OnTrigger(bool value) { Set(m_event->onTrigger, value); }
    bool OnDigitalChange() const { return m_event->onDigChange; }
    void OnDigitalChange(bool value) { Set(m_event->onDigChange, value); }
    bool OnPatternMatch() const { return m_event->onPattern; }
    void OnPatternMatch(bool value) { Set(m_event->onPattern, value); }

    // Bits of the pattern words, 0 to 15; any other bit reads as false and
    // is never written.
    bool MaskBit(int bit) const { return Bit(m_event->digPattern.onMask, bit); }
    void MaskBit(int bit, bool value) { SetBit(m_event->digPattern.onMask, bit, value); }
    bool PatternBit(int bit) const { return Bit(m_event->digPattern.patternMask, bit); }
    void PatternBit(int bit, bool value) { SetBit(m_event->digPattern.patternMask, bit, value); }

    eDeviceType DeviceType() const { return m_config.DeviceType(); }

private:
    static bool Bit(std::uint16_t word, int bit);
    void Set(bool& field, bool value);
    void SetBit(std::uint16_t& word, int bit, bool value);

    USB2440QRTConfig& m_config;
    std::shared_ptr<USB2440QRTConfig::_EVENT_CONFIG_> m_event;
};

} // namespace vtx::qrt7700
