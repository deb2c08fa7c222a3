#pragma once

#include "datalog/TimeStampFormatter.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vtx::qrt7700 {

class USB2440QRTDataLog;

// Builds the CSV lines of blocks of scans on worker threads, so that the lines
// of the next blocks are formed on other cores while the caller writes the
// last one. The caller fills blocks with scans, hands them in, and takes them
// back with their text in the same order. Without workers, a block's lines
// are built on the caller's thread when it is taken.
class BlockFormatter {
public:
    // How the times of a file's scans step: by the pre-trigger period before
    // the trigger, by the post-trigger period from it on.
    struct Timing {
        std::int64_t preScans = 0;
        std::int64_t prePeriod = 0;
        std::int64_t postPeriod = 0;

        // The time of scan first + count, given the time of scan first. Like
        // the step from scan to scan, it wraps instead of overflowing.
        std::int64_t After(std::int64_t time, std::uint64_t first, std::uint64_t count) const;
        // Whether the times of count scans from a first one at time, all of
        // them, lie within 0 and the largest 64-bit count, none wrapping.
        bool Holds(std::int64_t time, std::uint64_t count) const;
    };

    struct Block {
        std::vector<unsigned char> words;  // the scans' records
        // Room for their lines, sized for the longest lines; left
        // uninitialised, so that memory is taken only as text is written.
        std::unique_ptr<char[]> text;
        std::uint64_t firstScan = 0;       // number of the first scan
        std::int64_t firstTime = 0;        // and its time
        std::size_t scans = 0;
        std::size_t length = 0;            // bytes of text built
    };

    // Bytes that all blocks together may take (records and text room), so
    // that memory stays bounded whatever the header describes.
    static constexpr std::size_t kBlockBudget = 16u << 20;

    // Prepares the item's line formatter, which must then stay unchanged (no
    // new scan items, no other time-stamp type) while this object lives.
    // Blocks hold up to blockScans scans, fewer when that many would not fit
    // the budget, and at least one. Up to `workers` threads are started; as
    // many as the system grants, none at worst, when it grants fewer. Throws
    // std::bad_alloc, before any thread runs, when the blocks cannot be had.
    BlockFormatter(USB2440QRTDataLog& item, const Timing& timing, std::size_t blockScans, unsigned workers);
    // Waits for the workers; blocks still in flight are dropped.
    ~BlockFormatter();
    BlockFormatter(const BlockFormatter&) = delete;
    BlockFormatter& operator=(const BlockFormatter&) = delete;

    // Scans a block holds.
    std::size_t BlockScans() const { return m_blockScans; }
    // Threads that build lines.
    std::size_t Workers() const { return m_workers.size(); }

    // A block to fill, or none while every block is in flight.
    Block* Free();
    // Hands a filled block in.
    void Submit(Block* block);
    // The oldest block handed in, with its lines; none when none is in flight.
    Block* Take();
    // Gives a taken block back for filling.
    void Release(Block* block);

private:
    void Work(TimeStampFormatter& clock);
    void Build(Block& block, TimeStampFormatter& clock) const;

    const USB2440QRTDataLog& m_item;
    Timing m_timing;
    std::size_t m_blockScans;
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<Block*> m_free;
    std::deque<Block*> m_inFlight;
    TimeStampFormatter m_clock;
    // The workers' clocks, made here: making one reads the time zone, which
    // must not happen while other threads use it.
    std::vector<std::unique_ptr<TimeStampFormatter>> m_clocks;

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_built;
    std::deque<Block*> m_queue;
    std::vector<const Block*> m_done;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace vtx::qrt7700
