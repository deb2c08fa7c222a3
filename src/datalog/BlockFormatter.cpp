/*
 * Turns scans into CSV text in fixed-size blocks, built either on the caller's thread or by worker
 * threads. The caller takes a block with Free and fills its words, first scan and first time. It
 * passes the block to Submit, gets it back built with Take in submission order, and returns it
 * with Release. m_free and m_inFlight are touched without the lock, so those four calls belong to
 * one thread. m_queue, m_done and m_stopping are shared with the workers under m_mutex, with
 * m_queued waking workers and m_built waking Take.
 */
#include "datalog/BlockFormatter.h"

#include "datalog/USB2440QRTDataLog.h"

#include <algorithm>
#include <exception>

namespace vtx::qrt7700 {

// The first preScans scans step by prePeriod and the rest by postPeriod. With preScans 3, first 1
// and count 5, before is 2 and after is 3, giving time+2·prePeriod+3·postPeriod. The sum is done
// unsigned.
std::int64_t BlockFormatter::Timing::After(std::int64_t time, std::uint64_t first, std::uint64_t count) const
{
    std::uint64_t before = 0;
    if (preScans > 0 && first < static_cast<std::uint64_t>(preScans))
        before = std::min(count, static_cast<std::uint64_t>(preScans) - first);
    const std::uint64_t after = count - before;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(time) + before * static_cast<std::uint64_t>(prePeriod)
                                     + after * static_cast<std::uint64_t>(postPeriod));
}

bool BlockFormatter::Timing::Holds(std::int64_t time, std::uint64_t count) const
{
    if (time < 0)
        return false;
    if (count == 0)
        return true;
    // Periods are never negative: the last scan is the latest.
    const std::uint64_t steps = count - 1;
    // Holds counts from scan 0, so the first min(steps, preScans) steps take prePeriod.
    const std::uint64_t before = preScans > 0 ? std::min(steps, static_cast<std::uint64_t>(preScans)) : 0;
    std::int64_t preSpan = 0;
    std::int64_t postSpan = 0;
    std::int64_t last = 0;
    // True when the last scan's time fits in 64 bits and is not negative; with count 1 that time
    // is time itself.
    return !__builtin_mul_overflow(before, prePeriod, &preSpan)
           && !__builtin_mul_overflow(steps - before, postPeriod, &postSpan)
           && !__builtin_add_overflow(time, preSpan, &last) && !__builtin_add_overflow(last, postSpan, &last)
           && last >= 0;
}

BlockFormatter::BlockFormatter(USB2440QRTDataLog& item, const Timing& timing, std::size_t blockScans,
                               unsigned workers)
    : m_item(item)
    , m_timing(timing)
{
    // One block being filled or written, and one for each worker to build;
    // with workers, at least six, so that a worker held up by other work on
    // the machine does not stall the writes at once.
    const std::size_t count = workers == 0 ? 1 : std::max<std::size_t>(workers + 1, 6);
    const std::size_t scanSize = item.ScanSize();
    const std::size_t lineRoom = item.MaxLineLength();
    // All blocks share kBlockBudget, and each scan needs its words plus room for its longest line.
    // If a block's share were 1000 bytes and a scan took 40+60 bytes, 10 scans would fit.
    const std::size_t fitting = kBlockBudget / count / (scanSize + lineRoom);
    // At least one scan per block, even when a single scan exceeds a block's share.
    m_blockScans = std::max<std::size_t>(std::min(blockScans, fitting), 1);
    for (std::size_t i = 0; i < count; ++i) {
        auto block = std::make_unique<Block>();
        block->words.resize(m_blockScans * scanSize);
        block->text.reset(new char[m_blockScans * lineRoom]);
        m_free.push_back(block.get());
        m_blocks.push_back(std::move(block));
    }
    // Nothing on a worker's path may allocate: a worker cannot report a failure.
    m_done.reserve(count);
    for (unsigned i = 0; i < workers; ++i)
        m_clocks.push_back(std::make_unique<TimeStampFormatter>());
    for (unsigned i = 0; i < workers; ++i) {
        try {
            m_workers.emplace_back([this, clock = m_clocks[i].get()] { Work(*clock); });
        } catch (const std::exception&) {
            // The system grants no more threads: the blocks of the missing
            // workers would only take memory.
            const std::size_t kept = m_workers.empty() ? 1 : m_blocks.size();
            m_free.resize(kept);
            m_blocks.resize(kept);
            break;
        }
    }
}

BlockFormatter::~BlockFormatter()
{
    {
        std::lock_guard lock(m_mutex);
        // Setting the flag under the lock means a worker between its check and its wait cannot
        // miss it.
        m_stopping = true;
    }
    m_queued.notify_all();
    // Workers return as soon as they see m_stopping, leaving queued blocks unbuilt.
    for (std::thread& worker : m_workers)
        worker.join();
}

BlockFormatter::Block* BlockFormatter::Free()
{
    if (m_free.empty())
        return nullptr;
    Block* block = m_free.back();
    m_free.pop_back();
    return block;
}

void BlockFormatter::Submit(Block* block)
{
    // m_inFlight keeps submission order, which Take follows.
    m_inFlight.push_back(block);
    // Without workers, building waits until Take.
    if (m_workers.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(block);
    }
    m_queued.notify_one();
}

BlockFormatter::Block* BlockFormatter::Take()
{
    if (m_inFlight.empty())
        return nullptr;
    Block* block = m_inFlight.front();
    m_inFlight.pop_front();
    if (m_workers.empty()) {
        Build(*block, m_clock);
        return block;
    }
    std::unique_lock lock(m_mutex);
    // Take waits for this block only. Blocks that workers finish out of order stay in m_done until
    // their own turn.
    m_built.wait(lock, [&] { return std::find(m_done.begin(), m_done.end(), block) != m_done.end(); });
    m_done.erase(std::find(m_done.begin(), m_done.end(), block));
    return block;
}

void BlockFormatter::Release(Block* block)
{
    // No lock is taken, since m_free is only used on the caller's thread.
    m_free.push_back(block);
}

void BlockFormatter::Work(TimeStampFormatter& clock)
{
    // Each worker keeps its own clock: it caches the local time of a second.
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        Block* block = m_queue.front();
        m_queue.pop_front();
        // The lock is released while building, so other workers can take blocks and Take can check
        // m_done.
        lock.unlock();
        Build(*block, clock);
        lock.lock();
        m_done.push_back(block);
        m_built.notify_all();
    }
}

void BlockFormatter::Build(Block& block, TimeStampFormatter& clock) const
{
    const unsigned char* scan = block.words.data();
    char* end = block.text.get();
    std::int64_t time = block.firstTime;
    for (std::size_t i = 0; i < block.scans; ++i) {
        const std::uint64_t number = block.firstScan + i;
        m_item.BuildCSVLine(static_cast<std::int64_t>(number), time, scan, end, clock);
        // Stepping one scan at a time through After moves from prePeriod to postPeriod exactly at
        // scan preScans.
        time = m_timing.After(time, number, 1);
    }
    // The length in bytes of the text the lines filled.
    block.length = static_cast<std::size_t>(end - block.text.get());
}

} // namespace vtx::qrt7700
