/*
 * Each eCounterOption value gets a named constexpr factory on CounterOptionCode, a CodeValue over
 * that enum, and the std::hash specialization at the end lets the type key unordered containers.
 */
#pragma once

#include "logger/CodeValue.h"
#include "logger/SettingsCodes.h"

namespace vtx::qrt7700 {

class CounterOptionCode : public CodeValue<eCounterOption> {
public:
    using CodeValue::CodeValue;

    // Every factory wraps one enumerator through the inherited constructor; being constexpr, the
    // codes can be used in constant expressions.
    static constexpr CounterOptionCode Totalize() { return CounterOptionCode(eCounterOption::Totalize); }
    static constexpr CounterOptionCode AutoReset() { return CounterOptionCode(eCounterOption::AutoReset); }
    static constexpr CounterOptionCode _1X() { return CounterOptionCode(eCounterOption::_1X); }
    static constexpr CounterOptionCode _2X() { return CounterOptionCode(eCounterOption::_2X); }
    static constexpr CounterOptionCode _4X() { return CounterOptionCode(eCounterOption::_4X); }
    static constexpr CounterOptionCode _X1() { return CounterOptionCode(eCounterOption::_X1); }
    static constexpr CounterOptionCode _X10() { return CounterOptionCode(eCounterOption::_X10); }
    static constexpr CounterOptionCode _X100() { return CounterOptionCode(eCounterOption::_X100); }
    static constexpr CounterOptionCode _X1000() { return CounterOptionCode(eCounterOption::_X1000); }
};

} // namespace vtx::qrt7700

// Declared at global scope after the namespace closes, since std::hash must be specialized in std;
// the hashing itself is CodeValueHash's.
template <>
struct std::hash<vtx::qrt7700::CounterOptionCode> : vtx::qrt7700::CodeValueHash<vtx::qrt7700::CounterOptionCode> {};
