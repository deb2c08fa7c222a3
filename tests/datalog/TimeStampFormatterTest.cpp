#include "datalog/TimeStampFormatter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>

using vtx::TimeStampFormatter;

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;

// 100-ns count of a Unix time plus ticks.
int64_t Ticks(int64_t unixSeconds, int64_t ticks = 0)
{
    return (unixSeconds + 11'644'473'600) * kTicksPerSecond + ticks;
}

// Sets TZ for one test and restores the previous zone afterwards. Rule
// strings need no time-zone database.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

std::string Field(TimeStampFormatter& formatter, int64_t time, int32_t type)
{
    char text[TimeStampFormatter::kMaxFieldLength];
    return std::string(text, formatter.WriteField(text, time, type));
}

std::string EventTime(TimeStampFormatter& formatter, int64_t time, int32_t type)
{
    char text[TimeStampFormatter::kMaxEventTimeLength];
    return std::string(text, formatter.WriteEventTime(text, time, type));
}

} // namespace

TEST(TimeStampFormatterTest, RelativeTimeIsWhatPrintfWritesOfTheDoubleProduct)
{
    // "%0.6f" of time * 1e-7 at every kind of count: exact ties (a last digit
    // of 5), whose rounding the double decides, and their neighbours; small,
    // negative and huge counts, beyond which the double alone is written.
    TimeStampFormatter formatter;
    const auto check = [&formatter](int64_t time) {
        char expected[64];
        std::snprintf(expected, sizeof expected, ", %0.6f", static_cast<double>(time) * 1e-7);
        ASSERT_EQ(Field(formatter, time, TimeStampFormatter::kRelativeToStart), expected) << time;
    };
    for (int64_t time : {int64_t{0}, int64_t{5}, int64_t{78125}, int64_t{9'999'995}, int64_t{49'999'995},
                         int64_t{864'000'000'000'005}, int64_t{999'999'999'999'995}, int64_t{1'000'000'000'000'005},
                         int64_t{-25}, INT64_MAX, INT64_MIN, INT64_MIN + 1})
        check(time);
    for (int64_t tie = 5; tie < 3'000'000; tie += 10) {
        check(tie);
        check(tie + 1);
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        const auto time = static_cast<int64_t>(random()) >> (random() % 64);
        check(time);
        check(time - time % 10 + 5);
    }
}

TEST(TimeStampFormatterTest, LocalLayoutsFollowTheZoneAcrossADaylightSavingChange)
{
    const ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
    TimeStampFormatter formatter;
    // One tick before and at 2024-03-10 07:00:00 UTC, when New York springs forward.
    const int64_t before = Ticks(1710053999, 9'999'999);
    const int64_t after = before + 1;

    EXPECT_EQ(Field(formatter, before, TimeStampFormatter::kTimeOfDay), ", \"01:59:59.999999\"");
    EXPECT_EQ(Field(formatter, after, TimeStampFormatter::kTimeOfDay), ", \"03:00:00.000000\"");
    EXPECT_EQ(Field(formatter, before, TimeStampFormatter::kDateAndTime),
              ", \"03/10/2024 01:59:59.999999\"");
    EXPECT_EQ(Field(formatter, after, TimeStampFormatter::kDateAndTime),
              ", \"03/10/2024 03:00:00.000000\"");
    EXPECT_EQ(Field(formatter, before, TimeStampFormatter::kSortableDateAndTime),
              ", \"2024-03-10 01:59:59.999999\"");
    EXPECT_EQ(Field(formatter, after + 1000, TimeStampFormatter::kSortableDateAndTime),
              ", \"2024-03-10 03:00:00.000100\"");

    EXPECT_EQ(EventTime(formatter, before, TimeStampFormatter::kDateAndTime), "03/10/2024 01:59:59.999, ");
    for (int32_t type : {0, 1, 2, 8, 3})
        EXPECT_EQ(EventTime(formatter, after + 1'234'567, type), "03:00:00.123, ") << type;
    EXPECT_EQ(formatter.StartTimeText(after), "03/10/2024 03:00:00");
    EXPECT_EQ(formatter.StartTimeText(before), "03/10/2024 01:59:59");
}

TEST(TimeStampFormatterTest, MicrosecondsAreExactAtEveryScan)
{
    // Seconds since 1601 in a double are only good to about 2 us; counted in
    // integers every 10 kHz scan keeps its exact fraction, up to the rollover.
    const ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    TimeStampFormatter formatter;
    const int64_t start = Ticks(1729990799); // 02:59:59 CEST, the last second before falling back
    EXPECT_EQ(Field(formatter, start + 1000, TimeStampFormatter::kTimeOfDay), ", \"02:59:59.000100\"");
    EXPECT_EQ(Field(formatter, start + 9'999'990, TimeStampFormatter::kTimeOfDay),
              ", \"02:59:59.999999\"");
    EXPECT_EQ(Field(formatter, start + kTicksPerSecond, TimeStampFormatter::kTimeOfDay),
              ", \"02:00:00.000000\"");
    EXPECT_EQ(Field(formatter, start + kTicksPerSecond, TimeStampFormatter::kDateAndTime),
              ", \"10/27/2024 02:00:00.000000\"");
}

TEST(TimeStampFormatterTest, TypesWithoutAFieldWriteNothing)
{
    TimeStampFormatter formatter;
    for (int32_t type : {0, 3, 5, 16, -1}) {
        EXPECT_FALSE(TimeStampFormatter::HasField(type)) << type;
        EXPECT_EQ(Field(formatter, Ticks(1700000000), type), "") << type;
    }
    for (int32_t type : {1, 2, 4, 8})
        EXPECT_TRUE(TimeStampFormatter::HasField(type)) << type;
}
