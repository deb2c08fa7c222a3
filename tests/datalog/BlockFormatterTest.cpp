/*
 * Checks block timing: each scan steps by the pre-trigger period or the post-trigger period, with
 * wrapping arithmetic. Checks that converting a recording with any number of worker threads, or
 * with none when threads cannot start, builds the same text in the same order. Checks that block
 * sizes keep the formatter's blocks within their byte budget.
 */
#include "datalog/BlockFormatter.h"

#include "ExportFixture.h"
#include "../support/ThreadStartFailure.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace vtx;
using vtx::qrt7700::BlockFormatter;

namespace {

TEST(BlockFormatterTimingTest, StepsByThePreTriggerPeriodThenThePostTriggerPeriod)
{
    // Timing holds the pre-trigger scan count, then the pre-trigger and post-trigger periods.
    // After(time, first, n) adds one period for each scan from first, by whether that scan's index
    // is below the count: After(0, 0, 5) gives 3 * 10 + 2 * 100 = 230.
    const BlockFormatter::Timing timing{3, 10, 100};
    EXPECT_EQ(timing.After(0, 0, 5), 3 * 10 + 2 * 100);
    EXPECT_EQ(timing.After(1000, 2, 2), 1000 + 10 + 100);
    EXPECT_EQ(timing.After(1000, 7, 3), 1000 + 300);
    EXPECT_EQ(timing.After(1000, 0, 0), 1000);
    // With a negative count, no scan index is below it, so both steps take the post-trigger period
    // of 100.
    EXPECT_EQ((BlockFormatter::Timing{-4, 10, 100}.After(0, 0, 2)), 200);
    // Absurd periods wrap as the step from scan to scan does; nothing overflows.
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    // The largest value plus one period of 1 gives the smallest value, as two's-complement
    // addition does.
    EXPECT_EQ((BlockFormatter::Timing{0, 0, 1}.After(largest, 0, 1)), std::numeric_limits<std::int64_t>::min());
}

class BlockFormatterTest : public test::ExportFixture {};

TEST_F(BlockFormatterTest, WorkersBuildTheSameTextInTheSameOrder)
{
    mkdat::DatDescription d = Bare();
    d.analog[0].enabled = true;
    d.analog[3].enabled = true;
    d.analog[3].units = 2;
    d.counters[1].enabled = true;
    d.digital = {"p", true, 16};
    d.timeStamp = 4;
    d.preScanCount = 50;
    d.prePacerRate = 3;
    d.triggerOffsetMs = 20000;
    // A fixed seed gives the same scan words on every run, so texts built with different worker
    // counts can be compared.
    std::mt19937 random(5);
    std::vector<std::vector<std::uint16_t>> scans(500);
    for (auto& scan : scans)
        for (int word = 0; word < 5; ++word)
            scan.push_back(static_cast<std::uint16_t>(random()));
    const auto item = Record("log00001.dat", d, scans);
    ASSERT_TRUE(item->GetConfig());
    const BlockFormatter::Timing timing{50, item->ScanPeriod(0), item->ScanPeriod(1)};
    const std::string words = m_tree.Read("card/log00001.dat").substr(item->DataStart());

    // Runs a whole conversion. It fills each free block with up to seven scans, with their first
    // index and start time, and submits it. It then takes finished blocks back in order and
    // appends their text. A null Free ends the filling for now, and a null Take ends the run.
    const auto convert = [&](unsigned workers, std::size_t* started) {
        BlockFormatter blocks(*item, timing, 7, workers);
        if (started)
            *started = blocks.Workers();
        std::string text;
        std::uint64_t first = 0;
        std::int64_t time = item->StartDateTime();
        for (;;) {
            while (first < scans.size()) {
                BlockFormatter::Block* block = blocks.Free();
                if (!block)
                    break;
                block->scans = std::min<std::size_t>(7, scans.size() - first);
                std::copy_n(words.data() + first * item->ScanSize(), block->scans * item->ScanSize(),
                            block->words.begin());
                block->firstScan = first;
                block->firstTime = time;
                // Each block's start time comes from the previous block's, on the caller's thread,
                // so the times do not depend on how many workers run.
                time = timing.After(time, first, block->scans);
                first += block->scans;
                blocks.Submit(block);
            }
            BlockFormatter::Block* block = blocks.Take();
            if (!block)
                break;
            text.append(block->text.get(), block->length);
            blocks.Release(block);
        }
        return text;
    };
    // The text with no workers is the reference that the threaded runs must match byte for byte.
    const std::string expected = convert(0, nullptr);
    for (const unsigned workers : {1u, 3u}) {
        std::size_t started = 0;
        EXPECT_TRUE(convert(workers, &started) == expected) << workers;
        EXPECT_EQ(started, workers);
    }
#if !defined(__SANITIZE_ADDRESS__)
    {
        // The system grants no worker: the lines are built all the same, on
        // the caller's thread.
        const test::ThreadStartFailure noThreads;
        // Starts at 1 so that the check below shows Workers reporting zero, not a value left
        // untouched.
        std::size_t started = 1;
        EXPECT_TRUE(convert(3, &started) == expected);
        EXPECT_EQ(started, 0u);
    }
#endif
    // One line per scan, and the text starts with scan index 0 and its quoted time.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 500);
    EXPECT_EQ(expected.rfind("0, \"05/07/2010 10:00:03.333333\", ", 0), 0u);
}

// Whatever a header describes, the blocks stay within their budget, and a
// block never holds more scans than asked.
TEST_F(BlockFormatterTest, BlocksStayWithinTheirBudgetHoweverWideTheLines)
{
    mkdat::DatDescription d = Bare();
    d.analog[0].enabled = true;
    d.postScanCount = 3;
    const auto narrow = Record("log00001.dat", d, {{1}, {2}, {3}});
    d.digital = {std::string(200, 'p'), true, 16};
    for (auto& counter : d.counters)
        counter.enabled = true;
    for (auto& analog : d.analog)
        analog = {"", true, false, false, 0, 2};
    const auto wide = Record("log00002.dat", d, {});
    ASSERT_TRUE(narrow->GetConfig() && wide->GetConfig());
    for (const auto& item : {narrow, wide}) {
        for (const unsigned workers : {0u, 5u}) {
            // A default timing is enough here, since only block sizes are checked.
            BlockFormatter blocks(*item, {}, 10000, workers);
            const std::size_t perScan = item->ScanSize() + item->MaxLineLength();
            // The caller's block and one block per worker, each at the widest line, must fit the
            // budget together.
            EXPECT_LE((workers + 1) * blocks.BlockScans() * perScan, BlockFormatter::kBlockBudget);
            EXPECT_GE(blocks.BlockScans(), 1u);
        }
    }
    // A narrow recording leaves room for the full request, so a block holds exactly the scans
    // asked for: 10000, or 3.
    EXPECT_EQ(BlockFormatter(*narrow, {}, 10000, 5).BlockScans(), 10000u);
    EXPECT_EQ(BlockFormatter(*narrow, {}, 3, 5).BlockScans(), 3u);
}

} // namespace
