/*
 * Turns a DatDescription into file bytes. The constructor checks the header, builds its words, and
 * works out the layout (header size, scan size, scan count, final size), or else records an error.
 * Stream sends the header and then the generated scans, in blocks, to a sink, and stops once the
 * layout's file size has been emitted. Bytes and Write both go through Stream, and both produce
 * nothing when the constructor recorded an error.
 */
#include "mkdat/DatFileWriter.h"

#include "mkdat/HeaderBuilder.h"
#include "mkdat/OutputFile.h"
#include "mkdat/ScanGenerator.h"

#include <algorithm>
#include <bit>

namespace mkdat {

namespace {

// Scan data goes out in blocks of about this size: large writes keep a
// file of hundreds of megabytes to a few seconds.
constexpr std::size_t BlockBytes = 4 << 20;

// Swaps the bytes of the first `count` words in place, and does so only on big-endian hosts. On
// little-endian hosts the words are left untouched.
void ToLittleEndian(std::vector<uint16_t>& words, std::size_t count)
{
    if constexpr (std::endian::native != std::endian::little)
        for (std::size_t i = 0; i < count; ++i)
            words[i] = static_cast<uint16_t>(words[i] >> 8 | words[i] << 8);
}

} // namespace

DatFileWriter::DatFileWriter(const DatDescription& description)
    : m_desc(description)
{
    const HeaderBuilder header(description);
    m_error = header.Check();
    if (!m_error.empty())
        return;
    m_header = header.Words();

    const ScanGenerator scans(description);
    // Header words are 16-bit, so each word takes 2 bytes in the file.
    m_layout.dataStart = 2 * m_header.size();
    m_layout.scanBytes = 2 * scans.WordsPerScan();
    if (description.scans) {
        m_layout.scans = *description.scans;
    } else if (description.targetSize) {
        if (m_layout.scanBytes == 0) {
            m_error = "a target size needs at least one enabled channel";
            return;
        }
        if (*description.targetSize < m_layout.dataStart) {
            m_error = "the target size is smaller than the header (" + std::to_string(m_layout.dataStart)
                      + " bytes)";
            return;
        }
        // Only whole scans are kept. For example, with a 1010-byte target, a 200-byte header and
        // 32-byte scans, the result is 25 scans and a 1000-byte file.
        m_layout.scans = (*description.targetSize - m_layout.dataStart) / m_layout.scanBytes;
    } else {
        m_layout.scans = uint64_t(description.preScanCount) + description.postScanCount;
    }
    m_layout.fileSize = m_layout.dataStart + m_layout.scans * m_layout.scanBytes;
    if (description.truncateTo) {
        // A truncation equal to or larger than the full size would cut nothing, so it is rejected.
        if (*description.truncateTo >= m_layout.fileSize) {
            m_error = "truncation to " + std::to_string(*description.truncateTo)
                      + " bytes cuts nothing: the file has " + std::to_string(m_layout.fileSize);
            return;
        }
        m_layout.fileSize = *description.truncateTo;
    }
}

template <typename Sink> bool DatFileWriter::Stream(Sink&& sink) const
{
    uint64_t left = m_layout.fileSize;
    const auto emit = [&](std::vector<uint16_t>& words, std::size_t count) {
        ToLittleEndian(words, count);
        // Clips each write to what remains of fileSize. This lets a truncation end inside the
        // header or in the middle of a scan, and once `left` reaches 0 the scan loop stops.
        const uint64_t bytes = std::min<uint64_t>(2 * uint64_t(count), left);
        left -= bytes;
        return sink(reinterpret_cast<const uint8_t*>(words.data()), static_cast<std::size_t>(bytes));
    };

    // A copy, because emit swaps bytes in place while Stream is const.
    std::vector<uint16_t> header = m_header;
    if (!emit(header, header.size()))
        return false;

    ScanGenerator generator(m_desc);
    const std::size_t wordsPerScan = generator.WordsPerScan();
    // With no enabled channel, the file is the header alone.
    if (wordsPerScan == 0)
        return true;
    // The number of scans per roughly 4 MiB block, but at least 1. For example, 8 words per scan
    // is 16 bytes, which gives 262144 scans per block.
    const uint64_t perBlock = std::max<uint64_t>(1, BlockBytes / (2 * wordsPerScan));
    std::vector<uint16_t> block(static_cast<std::size_t>(perBlock * wordsPerScan));
    for (uint64_t scan = 0; scan < m_layout.scans && left > 0; scan += perBlock) {
        // The last block may be shorter than the others.
        const uint64_t count = std::min(perBlock, m_layout.scans - scan);
        generator.Fill(block.data(), scan, count);
        if (!emit(block, static_cast<std::size_t>(count * wordsPerScan)))
            return false;
    }
    return true;
}

std::vector<uint8_t> DatFileWriter::Bytes() const
{
    std::vector<uint8_t> bytes;
    if (!m_error.empty())
        return bytes;
    bytes.reserve(static_cast<std::size_t>(m_layout.fileSize));
    Stream([&](const uint8_t* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
        return true;
    });
    return bytes;
}

bool DatFileWriter::Write(const std::string& path, std::string& error) const
{
    if (!m_error.empty()) {
        error = m_error;
        return false;
    }
    OutputFile file;
    if (!file.Open(path, error))
        return false;
    const bool written = Stream([&](const uint8_t* data, std::size_t size) {
        return file.Append(data, size, error);
    });
    // Close is reached only when every append succeeded. Open, Append and Close report their
    // failures through `error`.
    return written && file.Close(error);
}

} // namespace mkdat
