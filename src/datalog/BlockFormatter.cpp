#include "datalog/BlockFormatter.h"

#include "datalog/USB2440QRTDataLog.h"

#include <algorithm>

namespace vtx::qrt7700 {

std::int64_t BlockFormatter::Timing::After(std::int64_t time, std::uint64_t first, std::uint64_t count) const
{
    std::uint64_t before = 0;
    if (preScans > 0 && first < static_cast<std::uint64_t>(preScans))
        before = std::min(count, static_cast<std::uint64_t>(preScans) - first);
    const std::uint64_t after = count - before;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(time) + before * static_cast<std::uint64_t>(prePeriod)
                                     + after * static_cast<std::uint64_t>(postPeriod));
}

BlockFormatter::BlockFormatter(USB2440QRTDataLog& item, const Timing& timing, std::size_t blockScans,
                               unsigned workers)
    : m_item(item)
    , m_timing(timing)
{
    // One block being filled or written, and one for each worker to build.
    const std::size_t count = workers + 1;
    const std::size_t scanSize = item.ScanSize();
    const std::size_t lineRoom = item.MaxLineLength();
    for (std::size_t i = 0; i < count; ++i) {
        auto block = std::make_unique<Block>();
        block->words.resize(blockScans * scanSize);
        block->text.reset(new char[blockScans * lineRoom]);
        m_free.push_back(block.get());
        m_blocks.push_back(std::move(block));
    }
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { Work(); });
}

BlockFormatter::~BlockFormatter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_queued.notify_all();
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
    m_inFlight.push_back(block);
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
    m_built.wait(lock, [&] { return std::find(m_done.begin(), m_done.end(), block) != m_done.end(); });
    m_done.erase(std::find(m_done.begin(), m_done.end(), block));
    return block;
}

void BlockFormatter::Release(Block* block)
{
    m_free.push_back(block);
}

void BlockFormatter::Work()
{
    // Each worker keeps its own clock: it caches the local time of a second.
    TimeStampFormatter clock;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        Block* block = m_queue.front();
        m_queue.pop_front();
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
        time = m_timing.After(time, number, 1);
    }
    block.length = static_cast<std::size_t>(end - block.text.get());
}

} // namespace vtx::qrt7700
