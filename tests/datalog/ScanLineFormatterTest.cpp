/*
 * Pins ScanLineFormatter output to hand-worked examples. Bytes packs 16-bit words low byte first,
 * and Line formats one line with scan number 0, time 0 and time-stamp type 0, which writes no time
 * field, so each expected text is "0", the columns and "\r\n". The cases walk each column kind and
 * format, clamping to column limits, and the layout chosen when kind and format disagree. They
 * also cover the order of scan number, time stamp and words, table sharing against kTableBudget,
 * and columns whose scaling is not finite; the last two compare with the reference instead of
 * fixed texts.
 */
#include "datalog/ScanLineFormatter.h"

#include "ReferenceScanLine.h"
#include "ScanColumns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vtx::ScanColumn;
using vtx::ScanLineFormatter;
using vtx::columns::Analog;
using vtx::columns::Counter;
using vtx::columns::Digital;

namespace {

// E.g. {0x1234} gives the bytes 0x34, 0x12.
std::vector<unsigned char> Bytes(const std::vector<uint16_t>& words)
{
    std::vector<unsigned char> bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<unsigned char>(word & 0xFF));
        bytes.push_back(static_cast<unsigned char>(word >> 8));
    }
    return bytes;
}

std::string Line(const std::vector<ScanColumn>& columns, const std::vector<uint16_t>& words)
{
    // A fresh formatter per call, so no table carries over between cases.
    ScanLineFormatter formatter(columns);
    std::string text;
    formatter.AppendLine(text, 0, 0, 0, Bytes(words).data());
    return text;
}

} // namespace

TEST(ScanLineFormatterTest, WritesEachColumnKindAsItsFormat)
{
    // Counter(2, 0) takes the next two words, low word first: 5 and 0 give 5. Its ",%d " layout
    // keeps the trailing blank.
    EXPECT_EQ(Line({Analog(1, 1), Counter(2, 0), Digital(4)}, {0, 5, 0, 65535}),
              "0, -10.00000,5 , 0x0000ffff\r\n");

    // Range 1 spans ±10 V in 65536 steps: 65535 gives -10 + 65535 × 20 / 65536 = 9.999695, written
    // 9.99969. Range 0 spans ±30 V and range 3 ±1 V, which units 2 writes in millivolts: code 1
    // gives -1000 + 2000 / 65536 = -999.96948.
    struct Case { ScanColumn column; std::vector<uint16_t> words; const char* text; };
    // Counts are rounded half up: 7 + 0.4 gives 7, 7 + 0.5 gives 8. 3 × 1.5 - 10 = -5.5 clamps to
    // 0, and 60000 × 1.5 = 90000 clamps to 65535. Digital(8) writes sixteen binary digits, high
    // bit first, and Digital(16) writes one field per bit in the same order. Two-word counters
    // join low word first (0x5678 then 0x1234 gives 0x12345678), and format 0 reads the result as
    // signed 32-bit, so 0xFFFFFFFF is -1.
    const Case cases[] = {
        {Analog(1, 1), {0}, "0, -10.00000\r\n"},
        {Analog(1, 1), {32768}, "0, 0.00000\r\n"},
        {Analog(1, 1), {65535}, "0, 9.99969\r\n"},
        {Analog(0, 2), {0}, "0, -30000.00000\r\n"},
        {Analog(3, 2), {1}, "0, -999.96948\r\n"},
        // Counts: calibrated, rounded and clamped to 0..65535.
        {Analog(1, 0, 1.0, 0.4), {7}, "0, 7\r\n"},
        {Analog(1, 0, 1.0, 0.5), {7}, "0, 8\r\n"},
        {Analog(1, 0, 1.5, -10.0), {3}, "0, 0\r\n"},
        {Analog(1, 0, 1.5, 0.0), {60000}, "0, 65535\r\n"},
        {Digital(0), {65535}, "0, 65535\r\n"},
        {Digital(8), {1}, "0, 0000000000000001\r\n"},
        {Digital(8), {0x8421}, "0, 1000010000100001\r\n"},
        {Digital(16), {32768}, "0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n"},
        {Digital(16), {3}, "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1\r\n"},
        {Counter(1, 0), {65535}, "0,65535 \r\n"},
        {Counter(1, 4), {255}, "0,0X000000FF \r\n"},
        {Counter(2, 4), {0x5678, 0x1234}, "0,0X12345678 \r\n"},
        {Counter(2, 0), {0xFFFF, 0xFFFF}, "0,-1 \r\n"},
        {Counter(2, 4), {0xFFFF, 0xFFFF}, "0,0XFFFFFFFF \r\n"},
        {Counter(2, 0), {0x0000, 0x8000}, "0,-2147483648 \r\n"},
        {Counter(2, 0), {0xFFFF, 0x7FFF}, "0,2147483647 \r\n"},
    };
    for (const Case& c : cases) {
        // The expected text names the failing case.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Line({c.column}, c.words), c.text);
    }
}

TEST(ScanLineFormatterTest, ClampsToTheColumnLimits)
{
    // Limits of 10..1000, so 5000 is written as 1000 and 3 as 10.
    ScanColumn counter = Counter(2, 0);
    counter.maxValue = 1000.0;
    counter.minValue = 10.0;
    EXPECT_EQ(Line({counter}, {5000, 0}), "0,1000 \r\n");
    EXPECT_EQ(Line({counter}, {3, 0}), "0,10 \r\n");

    // A slope of 1.001 would put the top code just above +10 V; the column's limit holds it at
    // 10.00000.
    ScanColumn volts = Analog(1, 1, 1.001, 0.0);
    EXPECT_EQ(Line({volts}, {65535}), "0, 10.00000\r\n");
}

TEST(ScanLineFormatterTest, WritesByTheChannelsLayoutWhenKindAndFormatDisagree)
{
    // Units without a name keep the volts scaling and ", %.5f": the value is written.
    EXPECT_EQ(Line({Analog(1, 3)}, {0}), "0, -10.00000\r\n");
    // A counter or port with a format code beyond its list is written as a number.
    ScanColumn counter = Counter(2, 8);
    // Format code 8 has no counter layout, so the value is written in decimal.
    EXPECT_EQ(Line({counter}, {12, 0}), "0,12 \r\n");
    counter.kind = 1;
    // Kind 1 gives the same decimal text.
    EXPECT_EQ(Line({counter}, {12, 0}), "0,12 \r\n");
    ScanColumn port = Digital(2);
    // Digital format 2 gives the plain decimal ", 12", neither binary nor hex.
    EXPECT_EQ(Line({port}, {12}), "0, 12\r\n");
    // A format text that is none of the known ones takes its kind's layout.
    ScanColumn unknown = Analog(1, 1);
    unknown.format = "%g";
    // "%g" is unknown, so the analog layout ", %.5f" applies.
    EXPECT_EQ(Line({unknown}, {0}), "0, -10.00000\r\n");
    unknown = Digital(16);
    unknown.format = "";
    // With an empty format, a Digital(16) column still writes one field per bit.
    EXPECT_EQ(Line({unknown}, {1}), "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1\r\n");
    unknown = Digital(8);
    unknown.format = ", %x";
    // ", %x" falls back to the sixteen binary digits of Digital(8): 2 gives ...0010.
    EXPECT_EQ(Line({unknown}, {2}), "0, 0000000000000010\r\n");
    unknown.kind = 4;
    // With kind 4, the same column is written as the plain number " 2".
    EXPECT_EQ(Line({unknown}, {2}), "0, 2\r\n");
}

TEST(ScanLineFormatterTest, LineHasScanNumberTimeStampAndWordsInOrder)
{
    const std::vector<ScanColumn> columns = {Analog(1, 1), Counter(2, 0), Digital(4), Counter(1, 4)};
    ScanLineFormatter formatter(columns);
    // 1 + 2 + 1 + 1 words = 5 words = 10 bytes.
    EXPECT_EQ(formatter.ScanSize(), 10u);

    const auto scan = Bytes({32768, 0x0001, 0x0001, 0x00ff, 0xabcd});
    std::string text = "before\r\n";
    // AppendLine appends, so the earlier text stays in front.
    formatter.AppendLine(text, 0, 0, 1, scan.data());
    // Type 1 writes the relative time: 1000 ticks × 1e-7 = 0.000100 s. The scan number 3000000000
    // is written whole, though it exceeds 32 bits.
    formatter.AppendLine(text, 3'000'000'000LL, 1000, 1, scan.data());
    formatter.AppendLine(text, 7, 1000, 0, scan.data());
    EXPECT_EQ(text,
              "before\r\n"
              "0, 0.000000, 0.00000,65537 , 0x000000ff,0X0000ABCD \r\n"
              "3000000000, 0.000100, 0.00000,65537 , 0x000000ff,0X0000ABCD \r\n"
              "7, 0.00000,65537 , 0x000000ff,0X0000ABCD \r\n");
}

TEST(ScanLineFormatterTest, SharesTablesAndKeepsWithinTheBudget)
{
    // Sixteen channels on one range share one table; calibrated +-30 V channels
    // each need their own, until the budget is spent.
    std::vector<ScanColumn> same(16, Analog(1, 1));
    // Sixteen identical columns cost one table of 65536 codes at 16 bytes each.
    EXPECT_EQ(ScanLineFormatter(same).TableBytes(), 65536u * 16);

    std::vector<ScanColumn> distinct;
    // Each channel gets a slightly different slope and offset, so no two can share a table.
    for (int channel = 0; channel < 40; ++channel)
        distinct.push_back(Analog(0, 2, 1.0 + channel * 1e-4, channel * 0.01));
    distinct.push_back(Digital(16));
    ScanLineFormatter formatter(distinct);
    EXPECT_LE(formatter.TableBytes(), ScanLineFormatter::kTableBudget);
    // Tables are built until the budget is more than half used; the columns beyond it must still
    // format correctly, as the comparison below checks.
    EXPECT_GT(formatter.TableBytes(), ScanLineFormatter::kTableBudget / 2);

    std::vector<uint16_t> words;
    for (size_t i = 0; i < distinct.size(); ++i)
        words.push_back(static_cast<uint16_t>(i * 1601 + 7));
    const auto scan = Bytes(words);
    std::string text;
    formatter.AppendLine(text, 1, 0, 0, scan.data());
    EXPECT_EQ(text, vtx::reference::ScanLine(distinct, 1, 0, 0, scan.data()));
}

TEST(ScanLineFormatterTest, ColumnsWithoutFiniteLimitsStayCorrect)
{
    // A damaged calibration may scale to any double; such columns are written
    // directly instead of from a table of bounded slots.
    ScanColumn wide = Analog(1, 1, 1e300, 0.0);
    // With an infinite maximum the clamp cannot bound the 1e300-scaled value.
    wide.maxValue = std::numeric_limits<double>::infinity();
    ScanColumn notANumber = Analog(1, 1, std::nan(""), 0.0);
    ScanColumn countNaN = Counter(1, 0);
    countNaN.slope = std::nan("");
    const std::vector<ScanColumn> columns = {wide, notANumber, countNaN};
    ScanLineFormatter formatter(columns);
    for (uint16_t word : {0, 1, 65535}) {
        const auto scan = Bytes({word, word, word});
        std::string text;
        formatter.AppendLine(text, 0, 0, 0, scan.data());
        EXPECT_EQ(text, vtx::reference::ScanLine(columns, 0, 0, 0, scan.data()));
        // Even such values must fit within MaxLineLength.
        EXPECT_LE(text.size(), formatter.MaxLineLength());
    }
}
