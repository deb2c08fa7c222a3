/*
 * Turns the settings enums into their enumerator names and back by a linear search of one constant
 * table per enum. Name and Parse are templates defined here rather than in the header, so the
 * explicit instantiations at the end are what let other files call them. Adding an enum needs both
 * a NamesOf specialization and a pair of instantiations; without either, the program fails to
 * link.
 */
#include "logger/EnumeratorText.h"

#include "logger/SettingsCodes.h"

#include <span>
#include <utility>

namespace vtx {

namespace {

// A view over a constant table of value and name pairs.
template <class E>
using Names = std::span<const std::pair<E, std::string_view>>;

// There is no general definition: only the specializations below exist, so an enum without one
// cannot link.
template <class E>
Names<E> NamesOf();

template <>
Names<eAIMode> NamesOf()
{
    // Static storage keeps the array alive after the return, so the span handed back never
    // dangles.
    static constexpr std::pair<eAIMode, std::string_view> names[]{
        {eAIMode::Differential, "Differential"}, {eAIMode::SingleEnded, "SingleEnded"}};
    return names;
}

template <>
Names<eAIUnits> NamesOf()
{
    static constexpr std::pair<eAIUnits, std::string_view> names[]{
        {eAIUnits::Counts, "Counts"}, {eAIUnits::Volts, "Volts"}, {eAIUnits::mVolts, "mVolts"}};
    return names;
}

template <>
Names<eDIFormat> NamesOf()
{
    static constexpr std::pair<eDIFormat, std::string_view> names[]{
        {eDIFormat::Decimal, "Decimal"}, {eDIFormat::Hexadecimal, "Hexadecimal"},
        {eDIFormat::Binary, "Binary"}, {eDIFormat::Bitwise, "Bitwise"}};
    return names;
}

template <>
Names<eCIMode> NamesOf()
{
    static constexpr std::pair<eCIMode, std::string_view> names[]{
        {eCIMode::Counter, "Counter"}, {eCIMode::Period, "Period"}, {eCIMode::PulseWidth, "PulseWidth"},
        {eCIMode::Timing, "Timing"}, {eCIMode::Encoder, "Encoder"}, {eCIMode::UpDownCounter, "UpDownCounter"}};
    return names;
}

template <>
Names<eDAQDuration> NamesOf()
{
    // eDAQDuration and eDAQPacing share texts such as "msec" and "s"; each table is searched only
    // for its own type, so "s" parses to a different value in each.
    static constexpr std::pair<eDAQDuration, std::string_view> names[]{
        {eDAQDuration::scans, "scans"}, {eDAQDuration::msec, "msec"}, {eDAQDuration::s, "s"},
        {eDAQDuration::min, "min"}, {eDAQDuration::hr, "hr"}};
    return names;
}

template <>
Names<eDAQPacing> NamesOf()
{
    static constexpr std::pair<eDAQPacing, std::string_view> names[]{
        {eDAQPacing::External, "External"}, {eDAQPacing::mHz, "mHz"}, {eDAQPacing::Hz, "Hz"},
        {eDAQPacing::kHz, "kHz"}, {eDAQPacing::msec, "msec"}, {eDAQPacing::s, "s"},
        {eDAQPacing::min, "min"}, {eDAQPacing::hr, "hr"}};
    return names;
}

} // namespace

template <class E>
std::string_view EnumeratorText::Name(E value)
{
    // The first matching entry wins; a value with no entry falls through to an empty view.
    for (const auto& [code, name] : NamesOf<E>()) {
        if (code == value)
            return name;
    }
    return {};
}

template <class E>
std::optional<E> EnumeratorText::Parse(std::string_view text)
{
    for (const auto& [code, name] : NamesOf<E>()) {
        // The comparison is exact and case-sensitive: "hz" parses to nothing, while "Hz" gives
        // eDAQPacing::Hz.
        if (name == text)
            return code;
    }
    return std::nullopt;
}

// One Name and Parse pair is instantiated per supported enum.
template std::string_view EnumeratorText::Name(eAIMode);
template std::optional<eAIMode> EnumeratorText::Parse(std::string_view);
template std::string_view EnumeratorText::Name(eAIUnits);
template std::optional<eAIUnits> EnumeratorText::Parse(std::string_view);
template std::string_view EnumeratorText::Name(eDIFormat);
template std::optional<eDIFormat> EnumeratorText::Parse(std::string_view);
template std::string_view EnumeratorText::Name(eCIMode);
template std::optional<eCIMode> EnumeratorText::Parse(std::string_view);
template std::string_view EnumeratorText::Name(eDAQDuration);
template std::optional<eDAQDuration> EnumeratorText::Parse(std::string_view);
template std::string_view EnumeratorText::Name(eDAQPacing);
template std::optional<eDAQPacing> EnumeratorText::Parse(std::string_view);

} // namespace vtx
