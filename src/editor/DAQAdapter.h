#pragma once

#include "logger/SettingsCodes.h"
#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTEncoder.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vtx::qrt7700 {

// The scan and trigger settings of one settings record as the editor shows
// them: lengths and rates in the display units the user chose, rates kept
// inside what the enabled channels allow, trigger levels in volts. Every
// setter marks the settings file modified exactly when a saved value changes;
// the display units change nothing saved, apart from the choice between the
// external clock and a rate of the logger's own.
class DAQAdapter {
public:
    // The slowest rate the file's pacer count holds: one scan every 85.9 s.
    static constexpr double MIN_RATE = USB2440QRTEncoder::SlowestPacerRate;
    static constexpr double MAX_RATE = 200000.0;        // aggregate analog rate
    static constexpr double MAX_7725_RATE = 100000.0;   // aggregate analog rate of the reduced model
    static constexpr double MAX_THROUGHPUT = 500000.0;  // samples per second over all channels
    // The longest scan count the file holds.
    static constexpr std::int64_t MAX_SCAN_COUNT = USB2440QRTEncoder::MaxScanCount;

    // The record must outlive the adapter.
    explicit DAQAdapter(USB2440QRTConfig& config);

    // Scale of a display unit against Hz or seconds; 1 for a code without one.
    static double PacingBase(eDAQPacing unit);
    static double DurationBase(eDAQDuration unit);
    // A period unit shows the time between scans instead of a rate.
    static bool IsPeriodUnit(eDAQPacing unit);

    // A length whose scan count the file cannot hold is not stored.
    double PreTrigLength() const;
    void PreTrigLength(double value);
    double PostTrigLength() const;
    void PostTrigLength(double value);
    // The longest length, in the duration unit, at the phase's rate.
    double MaxPreTrigLength() const;
    double MaxPostTrigLength() const;

    // Reading pulls a stored rate that the current channels no longer allow
    // back to the limit it crossed, and stores that limit.
    double PreTrigRate();
    void PreTrigRate(double value);
    double PostTrigRate();
    void PostTrigRate(double value);

    // Limits in the pacing unit; for a period unit MinRate is the longest
    // period and MaxRate the shortest.
    double MinRate() const;
    double MaxRate() const;
    // MaxRate, and no faster than keeps the scan count of the given length
    // (in the duration unit) within what the file holds.
    double MaxRateForLength(double length) const;

    int ExtPacerDivisor() const;
    void ExtPacerDivisor(int value);
    bool OutputPacer() const;
    void OutputPacer(bool value);

    eDAQDuration DurationUnit() const;
    void DurationUnit(eDAQDuration unit);
    eDAQPacing PacingUnit() const;
    void PacingUnit(eDAQPacing unit);
    bool RisingEdgeExtClock() const;
    void RisingEdgeExtClock(bool rising);
    // The time stamps that conversion adds, saved with the settings file.
    eTimeStampType TimeStamp() const;
    void TimeStamp(eTimeStampType type);

    eTrigType TriggerType() const;
    void TriggerType(eTrigType type);

    // Trigger edge of the digital and the single analog trigger; the analog
    // hysteresis keeps its size and moves to the other side of the threshold.
    eTrigEdge TriggerEdge() const;
    void TriggerEdge(eTrigEdge edge);
    // Single analog trigger in volts of its range.
    double AnalogThreshold() const;
    void AnalogThreshold(double volts);
    double AnalogHysteresis() const;
    void AnalogHysteresis(double volts);
    // Changing the range keeps the stored counts.
    eVRange AnalogTriggerRange() const;
    void AnalogTriggerRange(eVRange range);
    bool AnalogEdgeSensitive() const;
    void AnalogEdgeSensitive(bool edgeSensitive);

    // How the multi-channel trigger's conditions combine.
    eMCTLogic MCTLogic() const;
    void MCTLogic(eMCTLogic logic);

    // Pattern trigger: true triggers when the input equals the pattern.
    bool DigitalTrigMatch() const;
    void DigitalTrigMatch(bool match);
    // Bits 0 to 15; any other bit reads as false and cannot be set.
    bool DigitalTrigMaskBit(int bit) const;
    void DigitalTrigMaskBit(int bit, bool value);
    bool DigitalTrigPatternBit(int bit) const;
    void DigitalTrigPatternBit(int bit, bool value);

private:
    double Length(std::int64_t count, double rate) const;
    void Length(std::int64_t& count, double rate, double value);
    double Rate(double& stored, bool preTrigger);
    void Rate(double& stored, bool preTrigger, double value);
    double ClampRate(double value) const;
    double AnalogVolts(std::uint16_t count) const;
    std::optional<std::uint16_t> AnalogCount(double volts) const;
    void SetBit(std::uint16_t& word, int bit, bool value);

    USB2440QRTConfig& m_config;
    std::shared_ptr<USB2440QRTConfig::_DAQSCAN_> m_scan;
    std::shared_ptr<USB2440QRTConfig::_DAQTRIG_> m_trig;
};

} // namespace vtx::qrt7700
