/*
 * Builds a new vector on each call, holding either value/label pairs or bare enum values, for the
 * choices of each logger setting. Callers get their own copy and can keep or change it. Lists that
 * depend on the device type leave out the ±30 V range, the encoder mode and options, and the
 * multi-channel and pattern triggers when the device is reduced. Lists tied to a counter mode
 * (options, tick sizes, index modes) take the mode alone, with no device type, so an encoder mode
 * gets encoder options on any device.
 */
#include "logger/ValueLists.h"

namespace vtx::qrt7700 {

namespace {

// Only QRT_7725 counts as reduced; every other device type, known or not, gets the full lists.
bool IsReducedModel(eDeviceType deviceType)
{
    return deviceType == QRT_7725;
}

// An option that carries no code and stands for "none". AllOptions ends with it, and OtherOptions
// holds nothing else.
CounterOptionType BlankOption()
{
    return {std::nullopt, ""};
}

// The tick-size counterpart of BlankOption. TickSizes puts it last, and MyTickSizes relies on that
// when it drops the last entry.
TickSizeType BlankTickSize()
{
    return {std::nullopt, ""};
}

} // namespace

std::vector<AnalogRangeType> ValueLists::Ranges(eDeviceType deviceType)
{
    std::vector<AnalogRangeType> list;
    // When ±30 V is offered it comes first, so the list runs from the widest range to the
    // narrowest.
    if (!IsReducedModel(deviceType))
        list.emplace_back(eVRange::Bip30Volts, "±30 Volts");
    list.emplace_back(eVRange::Bip10Volts, "±10 Volts");
    list.emplace_back(eVRange::Bip5Volts, "±5 Volts");
    list.emplace_back(eVRange::Bip1Volts, "±1 Volts");
    return list;
}

std::vector<eAIMode> ValueLists::AllAIModes()
{
    return {eAIMode::Differential, eAIMode::SingleEnded};
}

std::vector<eAIMode> ValueLists::AIModes(int channel)
{
    // Any channel number below 8 gets both modes; 8 and up get single-ended only.
    if (channel < 8)
        return AllAIModes();
    return {eAIMode::SingleEnded};
}

std::vector<eAIUnits> ValueLists::AIUnits()
{
    return {eAIUnits::Counts, eAIUnits::Volts, eAIUnits::mVolts};
}

std::vector<DigitalFormatType> ValueLists::DIFormats()
{
    return {
        {eDIFormat::Decimal, "Decimal"},
        {eDIFormat::Hexadecimal, "Hexadecimal"},
        {eDIFormat::Binary, "Binary"},
        {eDIFormat::Bitwise, "Bitwise"},
    };
}

std::vector<eDIFormat> ValueLists::CIFormats()
{
    return {eDIFormat::Decimal, eDIFormat::Hexadecimal};
}

std::vector<CounterModeType> ValueLists::CounterModes(eDeviceType deviceType)
{
    std::vector<CounterModeType> list;
    list.emplace_back(eCIMode::Counter, "Counter");
    list.emplace_back(eCIMode::UpDownCounter, "Up/Down Counter");
    // On full models Encoder sits between Up/Down Counter and Period; on the reduced model the
    // list has five modes instead of six.
    if (!IsReducedModel(deviceType))
        list.emplace_back(eCIMode::Encoder, "Encoder");
    list.emplace_back(eCIMode::Period, "Period");
    list.emplace_back(eCIMode::PulseWidth, "Pulse-Width");
    list.emplace_back(eCIMode::Timing, "Timing");
    return list;
}

std::vector<CounterOptionType> ValueLists::AllOptions(eDeviceType deviceType)
{
    // The order is counter options, then encoder options on full models, then period options, then
    // the blank option. That makes 2 + 4 + 1 = 7 entries on QRT_7725 and 10 otherwise.
    std::vector<CounterOptionType> list = CounterOptions();
    if (!IsReducedModel(deviceType)) {
        for (CounterOptionType& entry : EncoderOptions())
            list.push_back(std::move(entry));
    }
    for (CounterOptionType& entry : PeriodOptions())
        list.push_back(std::move(entry));
    list.push_back(BlankOption());
    return list;
}

std::vector<CounterOptionType> ValueLists::CounterOptions()
{
    return {
        {CounterOptionCode::Totalize(), "Totalize"},
        {CounterOptionCode::AutoReset(), "Clear On Read"},
    };
}

std::vector<CounterOptionType> ValueLists::EncoderOptions()
{
    return {
        {CounterOptionCode::_1X(), "1X"},
        {CounterOptionCode::_2X(), "2X"},
        {CounterOptionCode::_4X(), "4X"},
    };
}

std::vector<CounterOptionType> ValueLists::PeriodOptions()
{
    return {
        {CounterOptionCode::_X1(), "1 Period"},
        {CounterOptionCode::_X10(), "10 Periods"},
        {CounterOptionCode::_X100(), "100 Periods"},
        {CounterOptionCode::_X1000(), "1000 Periods"},
    };
}

std::vector<CounterOptionType> ValueLists::OtherOptions()
{
    return {BlankOption()};
}

std::vector<CounterOptionType> ValueLists::Options(eCIMode mode)
{
    // Counter and UpDownCounter share the counter options. PulseWidth, Timing and any other mode
    // fall to the default and get only the blank option.
    switch (mode) {
    case eCIMode::Counter:
    case eCIMode::UpDownCounter:
        return CounterOptions();
    case eCIMode::Encoder:
        return EncoderOptions();
    case eCIMode::Period:
        return PeriodOptions();
    default:
        return OtherOptions();
    }
}

std::vector<TickSizeType> ValueLists::TickSizes()
{
    return {
        {TickSizeCode::_20ns(), "20 nsec"},
        {TickSizeCode::_200ns(), "200 nsec"},
        {TickSizeCode::_2000ns(), "2 µsec"},
        {TickSizeCode::_20us(), "20 µsec"},
        BlankTickSize(),
    };
}

std::vector<TickSizeType> ValueLists::MyTickSizes(eCIMode mode)
{
    // Counting modes have no tick size; the timing modes choose one.
    if (mode == eCIMode::Counter || mode == eCIMode::Encoder || mode == eCIMode::UpDownCounter)
        return {BlankTickSize()};
    // Reached by Period, PulseWidth, Timing and any other non-counting mode.
    std::vector<TickSizeType> list = TickSizes();
    // Drops the blank entry that TickSizes puts last, leaving the four real sizes from 20 ns to 20
    // µs.
    list.pop_back();
    return list;
}

std::vector<IndexModeType> ValueLists::AllIndexModes()
{
    return {
        {IndexModeCode::NoOp(), "No-Op"},
        {IndexModeCode::ClearOnIndex(), "Clear"},
        {IndexModeCode::GateOnIndex(), "Gate"},
        {IndexModeCode::LatchOnIndex(), "Latch"},
        {IndexModeCode::DecrementOnIndex(), "Decrement"},
    };
}

std::vector<IndexModeType> ValueLists::IndexModes(eCIMode mode)
{
    // No-Op heads every mode's list. The other entries are built once here and copied in by the
    // matching case.
    std::vector<IndexModeType> list{{IndexModeCode::NoOp(), "No-Op"}};
    const IndexModeType clear{IndexModeCode::ClearOnIndex(), "Clear"};
    const IndexModeType gate{IndexModeCode::GateOnIndex(), "Gate"};
    const IndexModeType latch{IndexModeCode::LatchOnIndex(), "Latch"};
    const IndexModeType decrement{IndexModeCode::DecrementOnIndex(), "Decrement"};
    switch (mode) {
    case eCIMode::Counter:
        // A plain counter can gate, latch or decrement on the index, but only the encoder can
        // clear on it.
        list.insert(list.end(), {gate, latch, decrement});
        break;
    case eCIMode::Encoder:
        list.insert(list.end(), {clear, gate, latch});
        break;
    case eCIMode::UpDownCounter:
    case eCIMode::Period:
    case eCIMode::PulseWidth:
        // These three modes offer only gating, giving a two-entry list.
        list.push_back(gate);
        break;
    default:
        // Timing and any unlisted mode keep only No-Op.
        break;
    }
    return list;
}

std::vector<ModuloModeType> ValueLists::ModuloModes()
{
    return {
        {eModuloMode::Rollover, "Rollover"},
        {eModuloMode::NoRecycle, "No-Recycle"},
        {eModuloMode::RangeLimit, "Range-Limit"},
    };
}

std::vector<DebounceModeType> ValueLists::DebounceModes()
{
    return {
        {eDebounceMode::AfterStable, "After-Stable"},
        {eDebounceMode::BeforeStable, "Before-Stable"},
    };
}

std::vector<CounterEdgeType> ValueLists::DebounceEdges()
{
    return {
        {eDebounceEdge::Falling, "Falling"},
        {eDebounceEdge::Rising, "Rising"},
    };
}

std::vector<DebounceTimeType> ValueLists::DebounceTimes()
{
    // In order of duration, which puts code 8 before code 7.
    return {
        {eDebounceTime::_500ns, "0.5 µsec"},
        {eDebounceTime::_1500ns, "1.5 µsec"},
        {eDebounceTime::_3500ns, "3.5 µsec"},
        {eDebounceTime::_7500ns, "7.5 µsec"},
        {eDebounceTime::_15500ns, "15.5 µsec"},
        {eDebounceTime::_31500ns, "31.5 µsec"},
        {eDebounceTime::_63500ns, "63.5 µsec"},
        {eDebounceTime::_100us, "100 µsec"},
        {eDebounceTime::_127500ns, "127.5 µsec"},
        {eDebounceTime::_300us, "300 µsec"},
        {eDebounceTime::_700us, "700 µsec"},
        {eDebounceTime::_1500us, "1.5 msec"},
        {eDebounceTime::_3100us, "3.1 msec"},
        {eDebounceTime::_6300us, "6.3 msec"},
        {eDebounceTime::_12700us, "12.7 msec"},
        {eDebounceTime::_25500us, "25.5 msec"},
    };
}

std::vector<TriggerType> ValueLists::TriggerTypes(eDeviceType deviceType)
{
    std::vector<TriggerType> list{
        {eTrigType::Immediate, "Immediate Startup (no trigger)"},
        {eTrigType::Digital, "Digital Trigger"},
        {eTrigType::SingleAnalog, "Analog Trigger"},
    };
    // The reduced model keeps only the first three trigger types: immediate, digital and single
    // analog.
    if (!IsReducedModel(deviceType)) {
        list.emplace_back(eTrigType::MultiChannelAnalog, "Multi-Channel Trigger");
        list.emplace_back(eTrigType::DigitalPattern, "Digital Pattern (Mis)Match Trigger");
    }
    return list;
}

std::vector<MCTType> ValueLists::MCTTypes()
{
    // Each condition is followed by its latching variant.
    return {
        {eMCTType::AboveThreshold, "Above Threshold"},
        {eMCTType::AboveThresholdWithLatch, "Above Threshold w/ Latch"},
        {eMCTType::BelowThreshold, "Below Threshold"},
        {eMCTType::BelowThresholdWithLatch, "Below Threshold w/ Latch"},
        {eMCTType::RisingEdge, "Rising Edge"},
        {eMCTType::RisingEdgeWithLatch, "Rising Edge w/ Latch"},
        {eMCTType::FallingEdge, "Falling Edge"},
        {eMCTType::FallingEdgeWithLatch, "Falling Edge w/ Latch"},
    };
}

std::vector<eDAQDuration> ValueLists::DurationUnits()
{
    return {eDAQDuration::scans, eDAQDuration::msec, eDAQDuration::s, eDAQDuration::min, eDAQDuration::hr};
}

std::vector<eDAQPacing> ValueLists::PacingUnits()
{
    return {eDAQPacing::External, eDAQPacing::mHz, eDAQPacing::Hz, eDAQPacing::kHz,
            eDAQPacing::msec, eDAQPacing::s, eDAQPacing::min, eDAQPacing::hr};
}

} // namespace vtx::qrt7700
