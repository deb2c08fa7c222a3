#pragma once

#include "logger/CodeEntry.h"
#include "logger/CounterOptionCode.h"
#include "logger/IndexModeCode.h"
#include "logger/SettingsCodes.h"
#include "logger/TickSizeCode.h"

#include <optional>

// The (code, label) entries of the settings lists, one entry type per code set.
namespace vtx {

using AnalogRangeType = CodeEntry<eVRange>;
using DigitalFormatType = CodeEntry<eDIFormat>;
using CounterModeType = CodeEntry<eCIMode>;
using CounterEdgeType = CodeEntry<eDebounceEdge>;
using DebounceModeType = CodeEntry<eDebounceMode>;
using DebounceTimeType = CodeEntry<eDebounceTime, false>;
using ModuloModeType = CodeEntry<eModuloMode>;
using TriggerType = CodeEntry<eTrigType>;
using MCTType = CodeEntry<eMCTType>;

namespace qrt7700 {

// An empty code is the blank entry, shown as empty text in a grid cell.
using CounterOptionType = CodeEntry<std::optional<CounterOptionCode>>;
using IndexModeType = CodeEntry<IndexModeCode>;
using TickSizeType = CodeEntry<std::optional<TickSizeCode>>;

} // namespace qrt7700
} // namespace vtx
