/*
 * Gives counter tick sizes a value type. Each named constructor wraps one eTickSize code, and the
 * std::hash specialization below lets the type key unordered containers through CodeValueHash.
 */
#pragma once

#include "logger/CodeValue.h"
#include "logger/SettingsCodes.h"

namespace vtx::qrt7700 {

class TickSizeCode : public CodeValue<eTickSize> {
public:
    using CodeValue::CodeValue;

    static constexpr TickSizeCode _20ns() { return TickSizeCode(eTickSize::_20ns); }
    static constexpr TickSizeCode _200ns() { return TickSizeCode(eTickSize::_200ns); }
    static constexpr TickSizeCode _2000ns() { return TickSizeCode(eTickSize::_2000ns); }
    static constexpr TickSizeCode _20us() { return TickSizeCode(eTickSize::_20us); }
};

} // namespace vtx::qrt7700

template <>
struct std::hash<vtx::qrt7700::TickSizeCode> : vtx::qrt7700::CodeValueHash<vtx::qrt7700::TickSizeCode> {};
