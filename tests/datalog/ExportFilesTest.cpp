/*
 * Tests RecordReader, which reads a file in whole fixed-size records and tells a clean end from a
 * read error, and EventLogWriter, which fails a conversion on errors from either its input or its
 * output and maps event times to scan indexes. Files are set up in a TempTree, and a FileSizeLimit
 * forces a write error in the output. The failing input is /proc/self/mem, which opens but cannot
 * be read at offset 0.
 */
#include "datalog/EventLogWriter.h"
#include "datalog/RecordReader.h"
#include "platform/AtomicFile.h"

#include "../support/FileSizeLimit.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

using namespace vtx;
using vtx::test::TempTree;

namespace {

TEST(RecordReaderTest, GivesWholeRecordsAndTellsTheEndFromAnError)
{
    TempTree tree;
    // 31 bytes: a 2-byte lead, three 8-byte records and a 5-byte fragment.
    const std::string path = tree.File("run.evt", std::string(2 + 3 * 8 + 5, 'e'));
    RecordReader reader(8);
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.Size(), 31u);
    ASSERT_TRUE(reader.Seek(2));
    std::vector<unsigned char> buffer(10 * 8);
    EXPECT_EQ(reader.Read(buffer.data(), 2), 2u);
    EXPECT_FALSE(reader.AtEnd());
    // From offset 2 and after two records, one whole record remains; the 5-byte fragment is not
    // returned, and the reader is at its end without having failed.
    EXPECT_EQ(reader.Read(buffer.data(), 10), 1u);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.Failed());

    // Only regular files are read, and a pipe without a writer does not
    // hold the reader in open().
    const std::string fifo = tree.Path("pipe.dat");
    // A FIFO with no writer would block a plain open; the reader refuses it as not a regular file
    // instead.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* error;
    } refused[] = {{tree.Path("missing"), "No such file or directory"},
                   {tree.Root(), "Is a directory"},
                   {fifo, "not a regular file"},
                   {"/dev/null", "not a regular file"}};
    for (const auto& c : refused) {
        RecordReader other(8);
        EXPECT_FALSE(other.Open(c.path)) << c.path;
        EXPECT_EQ(other.Error(), c.error) << c.path;
    }

    // The first page of a process's memory is never mapped: reading it fails.
    RecordReader failing(8);
    ASSERT_TRUE(failing.Open("/proc/self/mem"));
    // Reading offset 0 fails, so Failed is set and AtEnd stays false, which lets callers tell an
    // error from a short file.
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
    AtomicFile output(tree.Path("events.csv"));
    ASSERT_TRUE(output.Open());
    EXPECT_FALSE(writer.Write(failing, output));
    // The failure is reported by the reader, and the output's own Error stays empty, so the
    // failing side can be told apart.
    EXPECT_FALSE(failing.Error().empty());
    EXPECT_EQ(output.Error(), "");

    RecordReader events(EventLogWriter::RecordSize);
    // A 2-byte lead followed by eight zero bytes as the event data.
    ASSERT_TRUE(events.Open(tree.File("run.evt", std::string(2 + 8, '\0'))));
    AtomicFile full(tree.Path("full.csv"));
    ASSERT_TRUE(full.Open());
    const test::FileSizeLimit limit(10);
    EXPECT_FALSE(writer.Write(events, full));
    // The 10-byte limit makes writing the output fail, and that failure fails the conversion too.
    EXPECT_EQ(full.Error(), "File too large");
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
    // The first 10 scans are 100 units apart, from 1,000,000 to 1,000,999 giving indexes 0 to 9;
    // later scans are 1000 apart, so 1,002,000 gives 10 + 1000/1000 = 11; any time before the
    // start gives -1.
    const Case cases[] = {{999'999, -1}, {1'000'000, 0}, {1'000'099, 0}, {1'000'100, 1},
                          {1'000'999, 9}, {1'001'000, 10}, {1'001'999, 10}, {1'002'000, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(writer.ScanIndex(c.time), c.index) << c.time;

    // Without a post-trigger period there is no time base at all.
    base.postPeriod = 0;
    // With a post-trigger period of 0, every time maps to -1.
    EXPECT_EQ(EventLogWriter(base, 2).ScanIndex(2'000'000), -1);
}

} // namespace
