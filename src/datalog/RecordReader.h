#pragma once

#include "platform/FileStamp.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtx {

// Reads a recording's file as fixed-size records (scans of a data file,
// events of an event file), telling its end apart from a read error. A last
// record cut short by the end of the file is not a record.
class RecordReader {
public:
    explicit RecordReader(std::size_t recordSize) : m_recordSize(recordSize) {}
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Opens a regular file. Anything else (a folder, a pipe, a device) is
    // refused without waiting on it, and so is a file that cannot be opened.
    bool Open(const std::string& path);
    // Reading goes on from this byte offset of the file.
    bool Seek(std::uint64_t offset);
    // Reads up to count records into buffer (count x record size bytes).
    // Returns the whole records read; fewer than asked only at the end of the
    // file. Failed() tells a read error apart.
    std::size_t Read(unsigned char* buffer, std::size_t count);
    bool AtEnd() const { return m_atEnd; }
    bool Failed() const { return m_failed; }
    // Why Open or Read failed, as the system words it; empty otherwise.
    const std::string& Error() const { return m_error; }
    // Size of the open file in bytes when it was opened.
    std::uint64_t Size() const { return m_opened.size; }
    // The file is no longer as it was when it was opened (rewritten, cut,
    // grown or touched), or cannot be examined: what was read from it may
    // mix two states.
    bool Changed() const;

private:
    std::size_t m_recordSize;
    int m_fd = -1;
    bool m_atEnd = false;
    bool m_failed = false;
    std::string m_error;
    FileStamp m_opened;
};

} // namespace vtx
