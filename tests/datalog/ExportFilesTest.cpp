#include "datalog/EventLogWriter.h"
#include "datalog/ExportOutput.h"
#include "datalog/RecordReader.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vtx;
using vtx::test::TempTree;

namespace {

TEST(ExportOutputTest, ReplacesContentsAndReportsEveryFailure)
{
    TempTree tree;
    const std::string path = tree.File("out.csv", "old contents that are longer");
    ExportOutput output;
    ASSERT_TRUE(output.Open(path));
    EXPECT_TRUE(output.Write("new"));
    EXPECT_TRUE(output.Close());
    EXPECT_EQ(tree.Read("out.csv"), "new");
    EXPECT_FALSE(output.Write("late"));
    EXPECT_FALSE(output.Close());

    ExportOutput folder;
    EXPECT_FALSE(folder.Open(tree.Folder("dir")));

    // A full disk: the write fails, and so does the close after it.
    ExportOutput full;
    ASSERT_TRUE(full.Open("/dev/full"));
    EXPECT_FALSE(full.Write("x"));
    EXPECT_FALSE(full.Write(""));
    EXPECT_FALSE(full.Close());
}

TEST(RecordReaderTest, GivesWholeRecordsAndTellsTheEndFromAnError)
{
    TempTree tree;
    const std::string path = tree.File("run.evt", std::string(2 + 3 * 8 + 5, 'e'));
    RecordReader reader(8);
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.Size(), 31u);
    ASSERT_TRUE(reader.Seek(2));
    std::vector<unsigned char> buffer(10 * 8);
    EXPECT_EQ(reader.Read(buffer.data(), 2), 2u);
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.Read(buffer.data(), 10), 1u);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.Failed());

    EXPECT_FALSE(RecordReader(8).Open(tree.Path("missing")));
    EXPECT_FALSE(RecordReader(8).Open(tree.Root()));

    // The first page of a process's memory is never mapped: reading it fails.
    RecordReader failing(8);
    ASSERT_TRUE(failing.Open("/proc/self/mem"));
    EXPECT_EQ(failing.Read(buffer.data(), 1), 0u);
    EXPECT_TRUE(failing.Failed());
    EXPECT_FALSE(failing.AtEnd());
}

TEST(EventLogWriterTest, ReadAndWriteErrorsFailTheConversion)
{
    TempTree tree;
    EventLogWriter writer({}, 2);

    RecordReader failing(EventLogWriter::RecordSize);
    ASSERT_TRUE(failing.Open("/proc/self/mem"));
    ExportOutput output;
    ASSERT_TRUE(output.Open(tree.Path("events.csv")));
    EXPECT_FALSE(writer.Write(failing, output));
    EXPECT_TRUE(output.Close());
    EXPECT_EQ(tree.Read("events.csv"), "Event#, Event Time ,Event Type, Value, Scan Index\r\n");

    RecordReader events(EventLogWriter::RecordSize);
    ASSERT_TRUE(events.Open(tree.File("run.evt", std::string(2 + 8, '\0'))));
    ExportOutput full;
    ASSERT_TRUE(full.Open("/dev/full"));
    EXPECT_FALSE(writer.Write(events, full));
}

TEST(EventLogWriterTest, ScanIndexFollowsBothPeriods)
{
    EventLogWriter::TimeBase base;
    base.start = 1'000'000;
    base.prePeriod = 100;
    base.postPeriod = 1000;
    base.preScanCount = 10;
    const EventLogWriter writer(base, 2);
    struct Case {
        std::int64_t time;
        std::int64_t index;
    };
    const Case cases[] = {{999'999, -1}, {1'000'000, 0}, {1'000'099, 0}, {1'000'100, 1},
                          {1'000'999, 9}, {1'001'000, 10}, {1'001'999, 10}, {1'002'000, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(writer.ScanIndex(c.time), c.index) << c.time;

    // Without a post-trigger period there is no time base at all.
    base.postPeriod = 0;
    EXPECT_EQ(EventLogWriter(base, 2).ScanIndex(2'000'000), -1);
}

} // namespace
