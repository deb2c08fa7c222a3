/*
 * Checks ScanLineFormatter and TimeStampFormatter against the vtx::reference implementations, text
 * for text. ColumnSource wraps one seeded mt19937_64 and makes every random draw: column settings
 * of the three known kinds or damaged ones, raw scan words that lean to edge values, time counts,
 * time-stamp types and scan numbers. The first test builds a random column set per seed and
 * compares 300 lines for each. The second feeds all 65536 raw codes through common analog columns,
 * and the third compares the time texts alone. Each failure message carries the seed, line, raw
 * code or time needed to replay it.
 */
#include "datalog/ScanLineFormatter.h"
#include "datalog/TimeStampFormatter.h"

#include "ReferenceScanLine.h"
#include "ScanColumns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>

using vtx::ScanColumn;
using vtx::ScanLineFormatter;
using vtx::TimeStampFormatter;

namespace {

// A damaged column draws its format from these: the layouts the other columns use, plus "" and
// "%f", which match none of them.
const std::string kFormats[] = {
    ", %.5f", ", %d", ",%d ", ",0X%08X ", ", 0x%08x", ", %s", vtx::columns::kBitwise, "", "%f",
};

// Column groups as a data file's settings give them, plus damaged ones.
class ColumnSource {
public:
    // The same seed gives the same sequence of draws, so a failing seed reproduces exactly.
    explicit ColumnSource(uint64_t seed) : m_random(seed) {}

    ScanColumn Next()
    {
        // About one column in four is damaged.
        switch (Pick(4)) {
        case 0: return Analog();
        case 1: return Counter();
        case 2: return Digital();
        default: return Damaged();
        }
    }

    uint16_t Word()
    {
        // One word in four comes from these edges of the unsigned and signed 16-bit ranges; the
        // rest keep the low 16 bits of a 64-bit draw.
        static const uint16_t edges[] = {0, 1, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
        return Pick(4) == 0 ? edges[Pick(6)] : static_cast<uint16_t>(m_random());
    }

    int64_t Time()
    {
        // Three spreads: counts below 1e14, a narrow band just above 1.33e17, and any 64-bit
        // pattern, negatives included.
        switch (Pick(3)) {
        case 0: return static_cast<int64_t>(m_random() % 100'000'000'000'000ULL);
        case 1: return 133'000'000'000'000'000LL + static_cast<int64_t>(m_random() % 10'000'000'000'000ULL);
        default: return static_cast<int64_t>(m_random());
        }
    }

    int32_t TimeStampType()
    {
        // Types 0 and 3 have no time field (HasField is false for them), so lines without a time
        // column are mixed in.
        static const int32_t types[] = {0, 1, 2, 4, 8, 3};
        return types[Pick(6)];
    }

    // Half the numbers stay below 100000; the rest are any 64-bit value, often negative once cast.
    int64_t ScanNumber() { return Pick(2) ? Pick(100000) : static_cast<int64_t>(m_random()); }

private:
    // Plain modulo; count must not be zero.
    uint64_t Pick(uint64_t count) { return m_random() % count; }
    // The interval is half-open, so high itself is never drawn.
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }

    ScanColumn Analog()
    {
        // Range codes 0..4 and units 0..3, one code past what the exhaustive test covers on each.
        const int32_t range = static_cast<int32_t>(Pick(5));
        const int32_t units = static_cast<int32_t>(Pick(4));
        // Two columns in three keep the identity calibration; the rest get a slope within 2 % of 1
        // and an offset within ±50.
        const double calSlope = Pick(3) ? 1.0 : Uniform(0.98, 1.02);
        const double calOffset = Pick(3) ? 0.0 : Uniform(-50.0, 50.0);
        return vtx::columns::Analog(range, units, calSlope, calOffset);
    }

    ScanColumn Counter()
    {
        // 0 and 4 appear twice, so those formats are drawn twice as often as 8, 16 and 1.
        static const int32_t formats[] = {0, 4, 0, 4, 8, 16, 1};
        // Two of three counters take two words, the rest one.
        return vtx::columns::Counter(Pick(3) ? 2 : 1, formats[Pick(7)]);
    }

    ScanColumn Digital()
    {
        static const int32_t formats[] = {0, 4, 8, 16, 2};
        return vtx::columns::Digital(formats[Pick(5)]);
    }

    double Odd()
    {
        const double inf = std::numeric_limits<double>::infinity();
        // Signed zeros, the exact 32-bit unsigned limit, values past the 32-bit ranges and
        // magnitudes no integer can hold.
        static const double odd[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1e300, -1e300, 4294967295.0, 5e9, -5e9};
        // One draw in six takes the table, one an infinity, one NaN; the other half are ordinary
        // values within ±70000.
        switch (Pick(6)) {
        case 0: return odd[Pick(10)];
        case 1: return Pick(2) ? inf : -inf;
        case 2: return std::nan("");
        default: return Uniform(-70000.0, 70000.0);
        }
    }

    ScanColumn Damaged()
    {
        ScanColumn column;
        // 0..3 words, so a column may claim no scan data at all, or more than any counter uses.
        column.words = static_cast<uint16_t>(Pick(4));
        // Kinds -2..17, most of them codes no known column has.
        column.kind = static_cast<int32_t>(Pick(20)) - 2;
        column.slope = Pick(2) ? Uniform(-2.0, 2.0) : Odd();
        column.offset = Pick(2) ? Uniform(-100.0, 100.0) : Odd();
        column.maxValue = Pick(2) ? Uniform(0.0, 70000.0) : Odd();
        column.minValue = Pick(2) ? Uniform(-70000.0, 0.0) : Odd();
        column.format = kFormats[Pick(std::size(kFormats))];
        return column;
    }

    // Every draw comes from this one generator, so reordering calls changes every later value for
    // a seed.
    std::mt19937_64 m_random;
};

} // namespace

TEST(ScanLineDifferentialTest, LinesMatchTheReferenceOnRandomConfigurations)
{
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        ColumnSource source(seed);
        // 1 + seed % 7 gives 1..7 columns, e.g. seed 6 gives 7 columns and seed 7 gives 1.
        std::vector<ScanColumn> columns(1 + seed % 7);
        for (ScanColumn& column : columns)
            column = source.Next();
        ScanLineFormatter formatter(columns);

        std::vector<unsigned char> scan(formatter.ScanSize());
        std::string text;
        for (int line = 0; line < 300; ++line) {
            // Each word is stored low byte first.
            for (size_t i = 0; i < scan.size(); i += 2) {
                const uint16_t word = source.Word();
                scan[i] = static_cast<unsigned char>(word & 0xFF);
                scan[i + 1] = static_cast<unsigned char>(word >> 8);
            }
            const int64_t number = source.ScanNumber();
            const int64_t time = source.Time();
            const int32_t type = source.TimeStampType();
            // Cleared so that each line is compared alone, not the growing text.
            text.clear();
            formatter.AppendLine(text, number, time, type, scan.data());
            const std::string expected = vtx::reference::ScanLine(columns, number, time, type, scan.data());
            ASSERT_EQ(text, expected) << "seed " << seed << " line " << line;
            // Leaves at least 64 characters of headroom under the formatter's bound.
            ASSERT_LE(text.size() + 64, formatter.MaxLineLength());
        }
    }
}

TEST(ScanLineDifferentialTest, EveryRawCodeOfTheCommonColumnsMatchesTheReference)
{
    // Uncalibrated scales hit exact ties at the fifth decimal (-9.921875 V),
    // calibrated ones everything in between.
    std::vector<ScanColumn> columns;
    // 4 ranges × 2 units × 2 calibrations = 16 columns, plus the counts column below: 17.
    for (int32_t range = 0; range < 4; ++range) {
        for (int32_t units = 1; units <= 2; ++units) {
            for (const auto& [calSlope, calOffset] : {std::pair{1.0, 0.0}, std::pair{1.0007, -3.1}})
                columns.push_back(vtx::columns::Analog(range, units, calSlope, calOffset));
        }
    }
    columns.push_back(vtx::columns::Analog(1, 0, 0.9993, 2.5));

    for (const ScanColumn& column : columns) {
        // One column per formatter, so each gets its own table.
        ScanLineFormatter formatter({column});
        std::string text;
        for (uint32_t raw = 0; raw < 65536; ++raw) {
            const unsigned char scan[2] = {static_cast<unsigned char>(raw & 0xFF),
                                           static_cast<unsigned char>(raw >> 8)};
            text.clear();
            // Scan number 0, time 0, type 0: there is no time field, so the line is "0" followed
            // by the column text.
            formatter.AppendLine(text, 0, 0, 0, scan);
            ASSERT_EQ(text, vtx::reference::ScanLine({column}, 0, 0, 0, scan)) << column.slope << " " << raw;
        }
    }
}

TEST(ScanLineDifferentialTest, TimeTextsMatchTheReference)
{
    // Fixed seed 99, with the same time and type spreads as the line test.
    ColumnSource source(99);
    TimeStampFormatter formatter;
    for (int i = 0; i < 5000; ++i) {
        const int64_t time = source.Time();
        const int32_t type = source.TimeStampType();
        char text[TimeStampFormatter::kMaxFieldLength];
        // WriteField returns the count of characters written, which sets the length of the string
        // built from the buffer.
        ASSERT_EQ(std::string(text, formatter.WriteField(text, time, type)),
                  vtx::reference::TimeStampField(time, type)) << time << " type " << type;
        ASSERT_EQ(std::string(text, formatter.WriteEventTime(text, time, type)),
                  vtx::reference::EventTime(time, type)) << time << " type " << type;
        ASSERT_EQ(formatter.StartTimeText(time), vtx::reference::StartTime(time)) << time;
    }
}
