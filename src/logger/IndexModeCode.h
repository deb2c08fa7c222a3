/*
 * Named constexpr factories for the eZMode values, wrapped in a CodeValue, plus a std::hash
 * specialization for unordered containers.
 */
#pragma once

#include "logger/CodeValue.h"
#include "logger/SettingsCodes.h"

namespace vtx::qrt7700 {

class IndexModeCode : public CodeValue<eZMode> {
public:
    using CodeValue::CodeValue;

    // The factory names differ from the enumerators: NoOp wraps IgnoreZ, and each "Index" factory
    // wraps the matching "Z" enumerator.
    static constexpr IndexModeCode NoOp() { return IndexModeCode(eZMode::IgnoreZ); }
    static constexpr IndexModeCode LatchOnIndex() { return IndexModeCode(eZMode::LatchOnZ); }
    static constexpr IndexModeCode GateOnIndex() { return IndexModeCode(eZMode::GateOnZ); }
    static constexpr IndexModeCode DecrementOnIndex() { return IndexModeCode(eZMode::DecrementOnZ); }
    static constexpr IndexModeCode ClearOnIndex() { return IndexModeCode(eZMode::ClearOnZ); }
};

} // namespace vtx::qrt7700

template <>
struct std::hash<vtx::qrt7700::IndexModeCode> : vtx::qrt7700::CodeValueHash<vtx::qrt7700::IndexModeCode> {};
