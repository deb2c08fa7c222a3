#pragma once

#include "locations/eDeviceType.h"
#include "logger/CodeEntries.h"
#include "logger/SettingsCodes.h"

#include <vector>

namespace vtx::qrt7700 {

// Builders of the lists behind every drop-down of the settings. Each call
// builds a new list of new entries, so a grid row can own its list. The
// reduced model 250 leaves out what it cannot do: the ±30 V range, the
// encoder mode and options, the multi-channel and pattern triggers.
class ValueLists {
public:
    static std::vector<AnalogRangeType> Ranges(eDeviceType deviceType);
    static std::vector<eAIMode> AllAIModes();
    // Only channels 0 to 7 can be differential.
    static std::vector<eAIMode> AIModes(int channel);
    static std::vector<eAIUnits> AIUnits();

    static std::vector<DigitalFormatType> DIFormats();
    static std::vector<eDIFormat> CIFormats();

    static std::vector<CounterModeType> CounterModes(eDeviceType deviceType);
    static std::vector<CounterOptionType> AllOptions(eDeviceType deviceType);
    static std::vector<CounterOptionType> CounterOptions();
    static std::vector<CounterOptionType> EncoderOptions();
    static std::vector<CounterOptionType> PeriodOptions();
    static std::vector<CounterOptionType> OtherOptions();
    // The options of a counter in the given mode.
    static std::vector<CounterOptionType> Options(eCIMode mode);
    static std::vector<TickSizeType> TickSizes();
    static std::vector<TickSizeType> MyTickSizes(eCIMode mode);
    static std::vector<IndexModeType> AllIndexModes();
    static std::vector<IndexModeType> IndexModes(eCIMode mode);
    static std::vector<ModuloModeType> ModuloModes();
    static std::vector<DebounceModeType> DebounceModes();
    static std::vector<CounterEdgeType> DebounceEdges();
    static std::vector<DebounceTimeType> DebounceTimes();

    static std::vector<TriggerType> TriggerTypes(eDeviceType deviceType);
    static std::vector<MCTType> MCTTypes();

    static std::vector<eDAQDuration> DurationUnits();
    static std::vector<eDAQPacing> PacingUnits();
};

} // namespace vtx::qrt7700
