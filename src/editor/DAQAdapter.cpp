/*
 * Presents the scan and trigger sections of a USB2440QRTConfig record in the units the user
 * picked. Scan counts are stored in scans and rates in hertz. Lengths show in scans or a time
 * unit, and rates as a frequency or a period. Getters convert the stored value out; setters clamp
 * the input and convert it back before StoreChange writes it. Rate limits follow the record's
 * channel counts and device type. The analog trigger holds its threshold and hysteresis as 12-bit
 * counts scaled by the trigger range, and changing the edge or threshold re-applies the
 * hysteresis.
 */
#include "editor/DAQAdapter.h"

#include "editor/SettingChange.h"
#include "logger/RangeHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vtx::qrt7700 {

namespace {

// 12-bit trigger counts span ±10 V; the ±30 V range is the same scale times 3.
constexpr double TriggerVoltsPerCount = 0.0048828125;  // 20 / 4096
constexpr double TriggerCountsPerVolt = 204.8;
constexpr double WideRangeFactor = 3.0;

// A count computed from a length and a rate; a count the display units only
// approximate (333.33... s at 3 Hz) is taken as the whole number it stands for,
// so that setting back a shown length never loses a scan.
std::int64_t CountOf(double value, bool snap)
{
    // 9.2e18 sits just below the largest int64 (about 9.22e18), so the cast below stays defined;
    // larger magnitudes saturate.
    constexpr double limit = 9.2e18;  // inside the 64-bit range
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    // Example: 333.333333333 s at 3 Hz gives 999.999999999, which lies within 1e-9 × 999.99… ≈
    // 1e-6 of 1000, so 1000 is returned where truncation would give 999.
    if (snap) {
        const double nearest = std::round(value);
        if (std::fabs(value - nearest) <= 1e-9 * std::fmax(1.0, std::fabs(value)))
            return static_cast<std::int64_t>(nearest);
    }
    return static_cast<std::int64_t>(value);
}

} // namespace

// The scan and trigger sections are fetched once here; every accessor below works through these
// two handles.
DAQAdapter::DAQAdapter(USB2440QRTConfig& config)
    : m_config(config)
    , m_scan(config.DAQScan())
    , m_trig(config.DAQTrig())
{
}

double DAQAdapter::PacingBase(eDAQPacing unit)
{
    // A stored rate in hertz times this base gives the value in the unit: 2 Hz is 2000 mHz and
    // 0.002 kHz. For period units the product is inverted, so 2 Hz is 1/(2×0.001) = 500 msec.
    // Units not listed use 1.
    switch (unit) {
    case eDAQPacing::mHz: return 1000.0;
    case eDAQPacing::kHz: return 0.001;
    case eDAQPacing::msec: return 0.001;
    case eDAQPacing::min: return 60.0;
    case eDAQPacing::hr: return 3600.0;
    default: return 1.0;
    }
}

double DAQAdapter::DurationBase(eDAQDuration unit)
{
    switch (unit) {
    case eDAQDuration::msec: return 0.001;
    case eDAQDuration::min: return 60.0;
    case eDAQDuration::hr: return 3600.0;
    default: return 1.0;
    }
}

bool DAQAdapter::IsPeriodUnit(eDAQPacing unit)
{
    // Compares the underlying value: every unit numbered above 4 is treated as a period, and
    // callers invert the shown value.
    return static_cast<std::int32_t>(unit) > 4;
}

double DAQAdapter::Length(std::int64_t count, double rate) const
{
    double c = static_cast<double>(count);
    // Example: 6000 scans at 100 Hz shown in min is 6000 / 100 = 60 s, then 60 / 60 = 1. A rate of
    // zero or below leaves the count to be read as seconds.
    if (m_scan->scanUnits == eDAQDuration::scans)
        return c;
    if (rate > 0.0)
        c /= rate;
    return c / DurationBase(m_scan->scanUnits);
}

void DAQAdapter::Length(std::int64_t& count, double rate, double value)
{
    if (std::isnan(value))
        return;
    const auto store = [this, &count](std::int64_t scans) {
        // Counts below zero or above MAX_SCAN_COUNT are discarded, not clamped.
        if (scans >= 0 && scans <= MAX_SCAN_COUNT)
            StoreChange(m_config, count, scans);
    };
    if (m_scan->scanUnits == eDAQDuration::scans) {
        store(CountOf(value, false));
        return;
    }
    // Inverse of the getter: 1 min at 100 Hz becomes 1 × 100 × 60 = 6000 scans.
    if (rate > 0.0)
        value *= rate;
    value *= DurationBase(m_scan->scanUnits);
    // In time units a result of one scan or less is not stored.
    if (value > 1.0)
        store(CountOf(value, true));
}

double DAQAdapter::PreTrigLength() const
{
    return Length(m_scan->preScanCount, m_scan->prePacerRate);
}

void DAQAdapter::PreTrigLength(double value)
{
    Length(m_scan->preScanCount, m_scan->prePacerRate, value);
}

double DAQAdapter::PostTrigLength() const
{
    return Length(m_scan->postScanCount, m_scan->postPacerRate);
}

void DAQAdapter::PostTrigLength(double value)
{
    Length(m_scan->postScanCount, m_scan->postPacerRate, value);
}

double DAQAdapter::MaxPreTrigLength() const
{
    return Length(MAX_SCAN_COUNT, m_scan->prePacerRate);
}

double DAQAdapter::MaxPostTrigLength() const
{
    return Length(MAX_SCAN_COUNT, m_scan->postPacerRate);
}

double DAQAdapter::MinRate() const
{
    const double base = PacingBase(m_scan->pacerUnits);
    const double rate = MIN_RATE * base;
    return IsPeriodUnit(m_scan->pacerUnits) ? 1.0 / rate : rate;
}

double DAQAdapter::MaxRate() const
{
    // At least one channel is assumed so the division stays defined. Example: 4 scanned channels,
    // 2 of them analog, gives the lower of the aggregate rate / 2 and MAX_THROUGHPUT / 4.
    const double channels = std::max(1, m_config.DAQChanCount());
    const std::int32_t analog = m_config.AIChanCount();
    const double throughput = MAX_THROUGHPUT / channels;
    double limit = throughput;
    if (analog >= 1) {
        const double aggregate = m_config.DeviceType() == QRT_7725 ? MAX_7725_RATE : MAX_RATE;
        limit = std::min(aggregate / analog, throughput);
    }
    const double rate = limit * PacingBase(m_scan->pacerUnits);
    return IsPeriodUnit(m_scan->pacerUnits) ? 1.0 / rate : rate;
}

double DAQAdapter::MaxRateForLength(double length) const
{
    const double limit = MaxRate();
    // A length in scans puts no bound on the rate. A non-positive length does the same, and so
    // does NaN, because !(length > 0) is true for it.
    if (m_scan->scanUnits == eDAQDuration::scans || !(length > 0.0))
        return limit;
    // The rate at which MAX_SCAN_COUNT scans last exactly the given length, then converted to the
    // pacing unit.
    const double hz = static_cast<double>(MAX_SCAN_COUNT) / (length * DurationBase(m_scan->scanUnits));
    const double rate = hz * PacingBase(m_scan->pacerUnits);
    // A longer period is a slower rate, so the period that meets both bounds is the larger one.
    if (IsPeriodUnit(m_scan->pacerUnits))
        return std::max(limit, 1.0 / rate);
    return std::min(limit, rate);
}

double DAQAdapter::ClampRate(double value) const
{
    const double minimum = MinRate();
    const double maximum = MaxRate();
    // In period units MaxRate gives the shortest allowed period and MinRate the longest, so the
    // comparisons swap.
    if (!IsPeriodUnit(m_scan->pacerUnits)) {
        if (value > maximum)
            return maximum;
        if (value < minimum)
            return minimum;
    } else {
        if (value < maximum)
            return maximum;
        if (value > minimum)
            return minimum;
    }
    return value;
}

double DAQAdapter::Rate(double& stored, bool preTrigger)
{
    const double base = PacingBase(m_scan->pacerUnits);
    const bool period = IsPeriodUnit(m_scan->pacerUnits);
    const double shown = period ? 1.0 / (stored * base) : stored * base;
    // A stored value that is not a number is taken as below every limit.
    const double limited = std::isnan(shown) ? MinRate() : ClampRate(shown);
    // Reading can write: an out-of-range stored rate is replaced with the clamped one through the
    // setter.
    if (limited != shown)
        Rate(stored, preTrigger, limited);
    return limited;
}

void DAQAdapter::Rate(double& stored, bool preTrigger, double value)
{
    const double base = PacingBase(m_scan->pacerUnits);
    const bool period = IsPeriodUnit(m_scan->pacerUnits);
    // Setting back the value shown changes nothing, though the round trip
    // through a period unit need not give the stored rate to the last bit.
    if (value == (period ? 1.0 / (stored * base) : stored * base))
        return;
    // Example in msec: 10 is clamped, inverted to 0.1 and divided by the 0.001 base, so 100 Hz is
    // stored.
    value = ClampRate(value);
    if (period)
        value = 1.0 / value;
    const double hz = value / base;
    // Pre-trigger rates must reach MIN_RATE, less a small margin for the round trip through a
    // period; post-trigger rates need only be positive.
    if (preTrigger ? hz >= 0.99999 * MIN_RATE : hz > 0.0)
        StoreChange(m_config, stored, hz);
}

double DAQAdapter::PreTrigRate()
{
    return Rate(m_scan->prePacerRate, true);
}

void DAQAdapter::PreTrigRate(double value)
{
    Rate(m_scan->prePacerRate, true, value);
}

double DAQAdapter::PostTrigRate()
{
    return Rate(m_scan->postPacerRate, false);
}

void DAQAdapter::PostTrigRate(double value)
{
    Rate(m_scan->postPacerRate, false, value);
}

int DAQAdapter::ExtPacerDivisor() const
{
    return m_scan->extPacerDivisor;
}

void DAQAdapter::ExtPacerDivisor(int value)
{
    // Clamped to 1–65535 so the value fits the 16-bit field and is never zero.
    StoreChange(m_config, m_scan->extPacerDivisor, static_cast<std::uint16_t>(std::clamp(value, 1, 65535)));
}

bool DAQAdapter::OutputPacer() const
{
    return m_scan->sourcePacer;
}

void DAQAdapter::OutputPacer(bool value)
{
    StoreChange(m_config, m_scan->sourcePacer, value);
}

eDAQDuration DAQAdapter::DurationUnit() const
{
    return m_scan->scanUnits;
}

void DAQAdapter::DurationUnit(eDAQDuration unit)
{
    // Written directly without marking the record dirty; only the shown unit changes, since counts
    // stay in scans.
    m_scan->scanUnits = unit;
}

eDAQPacing DAQAdapter::PacingUnit() const
{
    return m_scan->pacerUnits;
}

void DAQAdapter::PacingUnit(eDAQPacing unit)
{
    // The file knows only whether the logger follows an external clock; the
    // rate and period units are the user's view of the same rates.
    const bool external = unit == eDAQPacing::External;
    if (external != (m_scan->pacerUnits == eDAQPacing::External))
        m_config.SetDirty(true);
    m_scan->pacerUnits = unit;
}

bool DAQAdapter::RisingEdgeExtClock() const
{
    return m_scan->pacerEdge == eDAQEdge::Rising;
}

void DAQAdapter::RisingEdgeExtClock(bool rising)
{
    StoreChange(m_config, m_scan->pacerEdge, rising ? eDAQEdge::Rising : eDAQEdge::Falling);
}

eTimeStampType DAQAdapter::TimeStamp() const
{
    return m_config.TimeStamp();
}

void DAQAdapter::TimeStamp(eTimeStampType type)
{
    // Returning early keeps an unchanged choice from marking the record dirty.
    if (type == m_config.TimeStamp())
        return;
    m_config.SetDirty(true);
    m_config.TimeStamp(type);
}

eTrigType DAQAdapter::TriggerType() const
{
    return m_trig->trigType;
}

void DAQAdapter::TriggerType(eTrigType type)
{
    StoreChange(m_config, m_trig->trigType, type);
}

eTrigEdge DAQAdapter::TriggerEdge() const
{
    return m_trig->trigEdge;
}

void DAQAdapter::TriggerEdge(eTrigEdge edge)
{
    // Read before the edge changes and re-applied after it, so trigA moves to the other side of
    // the threshold at the same distance.
    const double hysteresis = AnalogHysteresis();
    StoreChange(m_config, m_trig->trigEdge, edge);
    AnalogHysteresis(hysteresis);
}

double DAQAdapter::AnalogVolts(std::uint16_t count) const
{
    // Example: count 2048 gives 0 V, 0 gives −10 V and 4095 gives about 9.995 V; in the ±30 V
    // range these are multiplied by 3.
    const double volts = count * TriggerVoltsPerCount - 10.0;
    return m_trig->satChan.lowV ? volts : volts * WideRangeFactor;
}

std::optional<std::uint16_t> DAQAdapter::AnalogCount(double volts) const
{
    if (std::isnan(volts))
        return std::nullopt;
    if (!m_trig->satChan.lowV)
        volts /= WideRangeFactor;
    const double x = volts * TriggerCountsPerVolt + 2048.0;
    // Voltages beyond the scale saturate at 0 or 4095; inside it the fraction is truncated.
    // Example in ±30 V: 5 V becomes 5 / 3 × 204.8 + 2048 ≈ 2389.3, stored as 2389, which reads
    // back as about 4.995 V.
    if (x < 0.0)
        return 0;
    if (x > 4095.0)
        return 4095;
    return static_cast<std::uint16_t>(x);
}

double DAQAdapter::AnalogThreshold() const
{
    return AnalogVolts(m_trig->satChan.trigB);
}

void DAQAdapter::AnalogThreshold(double volts)
{
    const std::optional<std::uint16_t> count = AnalogCount(volts);
    if (!count)
        return;
    // The threshold moves, but the hysteresis size is kept by re-applying it around the new count.
    const double hysteresis = AnalogHysteresis();
    StoreChange(m_config, m_trig->satChan.trigB, *count);
    AnalogHysteresis(hysteresis);
}

double DAQAdapter::AnalogHysteresis() const
{
    return std::fabs(AnalogVolts(m_trig->satChan.trigA) - AnalogThreshold());
}

void DAQAdapter::AnalogHysteresis(double volts)
{
    double h = std::fabs(volts);
    // A rising trigger re-arms below its threshold, a falling one above.
    const double side = m_trig->trigEdge == eTrigEdge::Rising ? -1.0 : 1.0;
    const double threshold = AnalogThreshold();
    // The re-arm level, threshold + side × h, must stay inside the range. For a rising edge with a
    // 5 V threshold and range maximum M, h is capped near M + 5, which keeps threshold − h at or
    // above −M. A larger request is pulled to just under the limit.
    const double limit = RangeHelper::MaxVolts(static_cast<std::int32_t>(AnalogTriggerRange())) - side * threshold;
    if (h > limit)
        h = limit - 0.001;
    if (const std::optional<std::uint16_t> count = AnalogCount(threshold + side * h))
        StoreChange(m_config, m_trig->satChan.trigA, *count);
}

eVRange DAQAdapter::AnalogTriggerRange() const
{
    return m_trig->satChan.lowV ? eVRange::Bip10Volts : eVRange::Bip30Volts;
}

void DAQAdapter::AnalogTriggerRange(eVRange range)
{
    StoreChange(m_config, m_trig->satChan.lowV, range != eVRange::Bip30Volts);
}

bool DAQAdapter::AnalogEdgeSensitive() const
{
    return !m_trig->satChan.level;
}

void DAQAdapter::AnalogEdgeSensitive(bool edgeSensitive)
{
    StoreChange(m_config, m_trig->satChan.level, !edgeSensitive);
}

eMCTLogic DAQAdapter::MCTLogic() const
{
    return m_trig->mctLogic;
}

void DAQAdapter::MCTLogic(eMCTLogic logic)
{
    StoreChange(m_config, m_trig->mctLogic, logic);
}

bool DAQAdapter::DigitalTrigMatch() const
{
    // The digital match flag shares trigEdge with the analog trigger, with Rising meaning match;
    // unlike TriggerEdge, its setter does not re-apply the hysteresis.
    return m_trig->trigEdge == eTrigEdge::Rising;
}

void DAQAdapter::DigitalTrigMatch(bool match)
{
    StoreChange(m_config, m_trig->trigEdge, match ? eTrigEdge::Rising : eTrigEdge::Falling);
}

namespace {

bool IsPatternBit(int bit)
{
    return bit >= 0 && bit <= 15;
}

} // namespace

void DAQAdapter::SetBit(std::uint16_t& word, int bit, bool value)
{
    if (!IsPatternBit(bit))
        return;
    // Example: bit 3 gives mask 0x0008; setting ORs it in, and clearing ANDs with its complement.
    // Bits outside 0–15 are ignored on write and read as false.
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    StoreChange(m_config, word, static_cast<std::uint16_t>(value ? word | mask : word & ~mask));
}

bool DAQAdapter::DigitalTrigMaskBit(int bit) const
{
    return IsPatternBit(bit) && (m_trig->digPattern.onMask >> bit) & 1u;
}

void DAQAdapter::DigitalTrigMaskBit(int bit, bool value)
{
    SetBit(m_trig->digPattern.onMask, bit, value);
}

bool DAQAdapter::DigitalTrigPatternBit(int bit) const
{
    return IsPatternBit(bit) && (m_trig->digPattern.patternMask >> bit) & 1u;
}

void DAQAdapter::DigitalTrigPatternBit(int bit, bool value)
{
    SetBit(m_trig->digPattern.patternMask, bit, value);
}

} // namespace vtx::qrt7700
