/*
 * Checks the lists that ValueLists builds for the logger's settings against literal names and
 * codes. Every device type except QRT_7725 gets the full range, counter-mode, option and trigger
 * lists, while QRT_7725 gets shorter ones. Counter options, tick sizes and index modes are
 * narrowed by counter mode. Unit enums are named through EnumeratorText, the device and time-stamp
 * tables are shared static lists, and the code wrappers compare and hash by the enum value they
 * hold.
 */
#include "logger/ValueLists.h"

#include "logger/DeviceType.h"
#include "logger/EnumeratorText.h"
#include "logger/TimeStampType.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using namespace vtx;
using vtx::qrt7700::CounterOptionCode;
using vtx::qrt7700::IndexModeCode;
using vtx::qrt7700::TickSizeCode;
using vtx::qrt7700::ValueLists;

namespace {

// Collects each entry's Name() in list order, so a whole list can be compared with one literal in
// a single EXPECT.
template <class Entry>
std::vector<std::string> Names(const std::vector<Entry>& entries)
{
    std::vector<std::string> names;
    for (const Entry& entry : entries)
        names.push_back(entry.Name());
    return names;
}

// Works only for entry types whose Code() converts to int with static_cast; the ints keep the
// list's display order.
template <class Entry>
std::vector<int> Codes(const std::vector<Entry>& entries)
{
    std::vector<int> codes;
    for (const Entry& entry : entries)
        codes.push_back(static_cast<int>(entry.Code()));
    return codes;
}

using Strings = std::vector<std::string>;

// True only when the entry type has a Name setter taking a string; the static_assert at the end of
// the last test uses it.
template <class Entry>
concept NameWritable = requires(Entry entry) { entry.Name(std::string()); };

} // namespace

TEST(ValueListsTest, TheReducedModelLacksExactlyItsMissingFeatures)
{
    // ANY_DEVICE is in this group, so a device that isn't identified falls back to the full lists.
    for (eDeviceType type : {USB2440QRT, QRT_7727, QRT_7729, ANY_DEVICE}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Names(ValueLists::Ranges(type)), (Strings{"±30 Volts", "±10 Volts", "±5 Volts", "±1 Volts"}));
        EXPECT_EQ(Names(ValueLists::CounterModes(type)),
                  (Strings{"Counter", "Up/Down Counter", "Encoder", "Period", "Pulse-Width", "Timing"}));
        EXPECT_EQ(Names(ValueLists::AllOptions(type)),
                  (Strings{"Totalize", "Clear On Read", "1X", "2X", "4X", "1 Period", "10 Periods", "100 Periods",
                           "1000 Periods", ""}));
        // Trigger code 4 is absent even from the full list.
        EXPECT_EQ(Codes(ValueLists::TriggerTypes(type)), (std::vector<int>{0, 1, 2, 3, 5}));
    }
    EXPECT_EQ(Names(ValueLists::Ranges(QRT_7725)), (Strings{"±10 Volts", "±5 Volts", "±1 Volts"}));
    // The remaining ranges keep their codes 1 to 3 and are not renumbered from 0.
    EXPECT_EQ(Codes(ValueLists::Ranges(QRT_7725)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Names(ValueLists::CounterModes(QRT_7725)),
              (Strings{"Counter", "Up/Down Counter", "Period", "Pulse-Width", "Timing"}));
    // Codes follow display order, not numeric order, so Up/Down Counter with code 33 sits second.
    EXPECT_EQ(Codes(ValueLists::CounterModes(QRT_7725)), (std::vector<int>{1, 33, 2, 3, 4}));
    EXPECT_EQ(Names(ValueLists::AllOptions(QRT_7725)),
              (Strings{"Totalize", "Clear On Read", "1 Period", "10 Periods", "100 Periods", "1000 Periods", ""}));
    EXPECT_EQ(Names(ValueLists::TriggerTypes(QRT_7725)),
              (Strings{"Immediate Startup (no trigger)", "Digital Trigger", "Analog Trigger"}));
    // Only the last name of the QRT_7729 trigger list is checked here.
    EXPECT_EQ(Names(ValueLists::TriggerTypes(QRT_7729)).back(), "Digital Pattern (Mis)Match Trigger");
}

TEST(ValueListsTest, CounterOptionsTickSizesAndIndexModesFollowTheMode)
{
    // In this full list, index 1 is "Clear On Read", index 4 is "4X", index 8 is "1000 Periods"
    // and the last entry is the blank one with an empty code.
    const auto options = ValueLists::AllOptions(QRT_7729);
    EXPECT_EQ(options[1].Code(), CounterOptionCode::AutoReset());
    EXPECT_EQ(options[4].Code(), CounterOptionCode(eCounterOption::_4X));
    EXPECT_EQ(options[8].Code(), CounterOptionCode::_X1000());
    EXPECT_FALSE(options.back().Code());

    struct Case {
        eCIMode mode;
        Strings options;
        std::size_t tickSizes;
        Strings indexModes;
    };
    // Mode 99 is outside the enum and gets the same lists as Timing: a blank option, four tick
    // sizes and "No-Op" only.
    const Case cases[] = {
        {eCIMode::Counter, {"Totalize", "Clear On Read"}, 1, {"No-Op", "Gate", "Latch", "Decrement"}},
        {eCIMode::UpDownCounter, {"Totalize", "Clear On Read"}, 1, {"No-Op", "Gate"}},
        {eCIMode::Encoder, {"1X", "2X", "4X"}, 1, {"No-Op", "Clear", "Gate", "Latch"}},
        {eCIMode::Period, {"1 Period", "10 Periods", "100 Periods", "1000 Periods"}, 4, {"No-Op", "Gate"}},
        {eCIMode::PulseWidth, {""}, 4, {"No-Op", "Gate"}},
        {eCIMode::Timing, {""}, 4, {"No-Op"}},
        {static_cast<eCIMode>(99), {""}, 4, {"No-Op"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(Names(ValueLists::Options(c.mode)), c.options);
        const auto ticks = ValueLists::MyTickSizes(c.mode);
        // ASSERT ends the whole test on a wrong size, so the loop below never reads past a short
        // list.
        ASSERT_EQ(ticks.size(), c.tickSizes);
        // Counting modes get only the blank entry; timing modes every size but no blank.
        for (const auto& tick : ticks)
            EXPECT_EQ(tick.Code().has_value(), c.tickSizes == 4);
        EXPECT_EQ(Names(ValueLists::IndexModes(c.mode)), c.indexModes);
    }

    // The full tick list is the four sizes plus a blank entry; the per-mode lists above hold
    // either the blank entry alone or the four sizes.
    EXPECT_EQ(Names(ValueLists::TickSizes()), (Strings{"20 nsec", "200 nsec", "2 µsec", "20 µsec", ""}));
    // Index 2 is "2 µsec", whose code is named in nanoseconds.
    EXPECT_EQ(ValueLists::TickSizes()[2].Code(), TickSizeCode::_2000ns());
    EXPECT_EQ(Names(ValueLists::AllIndexModes()), (Strings{"No-Op", "Clear", "Gate", "Latch", "Decrement"}));
    // Index 1 of the Encoder list is "Clear", wrapping eZMode::ClearOnZ.
    EXPECT_EQ(ValueLists::IndexModes(eCIMode::Encoder)[1].Code(), IndexModeCode::ClearOnIndex());
    EXPECT_EQ(ValueLists::IndexModes(eCIMode::Encoder)[1].Code().Value(), eZMode::ClearOnZ);
}

TEST(ValueListsTest, FixedListsInTheirOrder)
{
    // Debounce times run by duration, so code 8 comes before code 7.
    EXPECT_EQ(Codes(ValueLists::DebounceTimes()),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 13, 14, 15}));
    const auto times = ValueLists::DebounceTimes();
    // Elements 6 to 9 hold codes 6, 8, 7 and 9, so code 8 is "100 µsec" and code 7 is "127.5
    // µsec".
    EXPECT_EQ(Names(std::vector(times.begin() + 6, times.begin() + 10)),
              (Strings{"63.5 µsec", "100 µsec", "127.5 µsec", "300 µsec"}));
    // The last entry, code 15, is the longest time.
    EXPECT_EQ(times.back().Name(), "25.5 msec");

    EXPECT_EQ(Codes(ValueLists::DebounceEdges()), (std::vector<int>{32, 0}));
    EXPECT_EQ(Names(ValueLists::DebounceModes()), (Strings{"After-Stable", "Before-Stable"}));
    // Modulo codes are not consecutive: 0, 1024 and 4096.
    EXPECT_EQ(Codes(ValueLists::ModuloModes()), (std::vector<int>{0, 1024, 4096}));
    EXPECT_EQ(Names(ValueLists::ModuloModes()), (Strings{"Rollover", "No-Recycle", "Range-Limit"}));
    EXPECT_EQ(Codes(ValueLists::DIFormats()), (std::vector<int>{0, 4, 8, 16}));
    EXPECT_EQ(Codes(ValueLists::MCTTypes()), (std::vector<int>{0, 2, 1, 3, 4, 6, 5, 7}));
    EXPECT_EQ(ValueLists::MCTTypes()[7].Name(), "Falling Edge w/ Latch");

    // An argument of 7 offers both modes; 8 offers only SingleEnded.
    EXPECT_EQ(ValueLists::AIModes(7), (std::vector{eAIMode::Differential, eAIMode::SingleEnded}));
    EXPECT_EQ(ValueLists::AIModes(8), (std::vector{eAIMode::SingleEnded}));
    EXPECT_EQ(ValueLists::CIFormats(), (std::vector{eDIFormat::Decimal, eDIFormat::Hexadecimal}));
}

// These unit lists hold bare enum values with no entry objects, so their text comes from
// EnumeratorText::Name.
TEST(ValueListsTest, BareValuesShowTheirEnumeratorNames)
{
    Strings pacing;
    for (eDAQPacing unit : ValueLists::PacingUnits())
        pacing.emplace_back(EnumeratorText::Name(unit));
    EXPECT_EQ(pacing, (Strings{"External", "mHz", "Hz", "kHz", "msec", "s", "min", "hr"}));
    Strings durations;
    for (eDAQDuration unit : ValueLists::DurationUnits())
        durations.emplace_back(EnumeratorText::Name(unit));
    EXPECT_EQ(durations, (Strings{"scans", "msec", "s", "min", "hr"}));
    Strings units;
    for (eAIUnits unit : ValueLists::AIUnits())
        units.emplace_back(EnumeratorText::Name(unit));
    EXPECT_EQ(units, (Strings{"Counts", "Volts", "mVolts"}));

    EXPECT_EQ(EnumeratorText::Parse<eAIMode>("SingleEnded"), eAIMode::SingleEnded);
    EXPECT_EQ(EnumeratorText::Parse<eDIFormat>("Hexadecimal"), eDIFormat::Hexadecimal);
    EXPECT_EQ(EnumeratorText::Parse<eDAQPacing>("msec"), eDAQPacing::msec);
    // Parsing is case-sensitive and reports a miss as std::nullopt.
    EXPECT_EQ(EnumeratorText::Parse<eDAQPacing>("MSEC"), std::nullopt);
    // A value outside the enum names as an empty string.
    EXPECT_EQ(EnumeratorText::Name(static_cast<eAIUnits>(9)), "");
}

TEST(ValueListsTest, DeviceAndTimeStampTypes)
{
    // Both calls yield the same address, so the table is built once and shared.
    EXPECT_EQ(&DeviceType::DeviceTypes(), &DeviceType::DeviceTypes());
    EXPECT_EQ(Codes(DeviceType::DeviceTypes()), (std::vector<int>{0, 239, 250, 251, 252}));
    ASSERT_TRUE(DeviceType::DT(ANY_DEVICE));
    EXPECT_EQ(DeviceType::DT(ANY_DEVICE)->Name(), "Unknown");
    EXPECT_EQ(DeviceType::DT(QRT_7727)->Name(), "ZT-QRT-7727");
    EXPECT_EQ(DeviceType::DT(USB2440QRT)->Name(), "ZT-USB-2440-QRT");
    // A type missing from the table, or a number outside the enum, gives nullptr.
    EXPECT_EQ(DeviceType::DT(VAR2440OZAR), nullptr);
    EXPECT_EQ(DeviceType::DT(static_cast<eDeviceType>(5)), nullptr);

    EXPECT_EQ(*DeviceType::DT(QRT_7725), QRT_7725);
    // Equality ignores the name and compares only the device code, also against a bare
    // eDeviceType.
    EXPECT_EQ(*DeviceType::DT(QRT_7725), DeviceType(QRT_7725, "other name"));
    EXPECT_FALSE(*DeviceType::DT(QRT_7725) == QRT_7729);

    const auto& stamps = TimeStampType::TimeStampTypes();
    EXPECT_EQ(&stamps, &TimeStampType::TimeStampTypes());
    // Codes after 0 are single bits, so index 3 carries code 4.
    EXPECT_EQ(Codes(stamps), (std::vector<int>{0, 1, 2, 4, 8}));
    EXPECT_EQ(stamps[2].Name(), "Time of Day (HH::mm:ss.fff)");
    EXPECT_EQ(stamps[3].Name(), "Date and Time-US (MM/dd/yyyy HH:mm:ss.fff)");
}

TEST(ValueListsTest, CodeObjectsCompareAndHashByValue)
{
    const CounterOptionCode a = CounterOptionCode::AutoReset();
    const CounterOptionCode b(eCounterOption::AutoReset);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, CounterOptionCode::Totalize());
    EXPECT_EQ(std::hash<CounterOptionCode>{}(a), std::hash<CounterOptionCode>{}(b));
    // An empty optional never equals a real code.
    EXPECT_NE(std::optional<CounterOptionCode>(), a);

    // Two ways of building the same code collapse to one set element because hash and equality
    // agree.
    std::unordered_set<TickSizeCode> sizes{TickSizeCode::_20us(), TickSizeCode(eTickSize::_20us)};
    EXPECT_EQ(sizes.size(), 1u);
    EXPECT_EQ(TickSizeCode::_200ns().Value(), eTickSize::_200ns);
    EXPECT_EQ(IndexModeCode::NoOp(), IndexModeCode(eZMode::IgnoreZ));

    // Entries are writable, except debounce times.
    qrt7700::CounterOptionType entry{std::nullopt, ""};
    entry.Code(CounterOptionCode::_2X());
    entry.Name("2X");
    EXPECT_EQ(entry.Code(), CounterOptionCode(eCounterOption::_2X));
    // Checked at compile time: debounce times have no Name setter.
    static_assert(NameWritable<DigitalFormatType> && !NameWritable<DebounceTimeType>);
}
