#pragma once

#include <cstddef>
#include <string>

namespace vtx {

// A converted file being written: created or emptied on opening, written in a
// few large writes, and closed with the close checked, because a deferred
// write error may show only there. Every failure is reported; a file closed
// by the destructor instead of Close() counts as abandoned.
class ExportOutput {
public:
    ExportOutput() = default;
    ~ExportOutput();
    ExportOutput(const ExportOutput&) = delete;
    ExportOutput& operator=(const ExportOutput&) = delete;

    // Opens path for writing, replacing its contents; false when it cannot be.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // Writes all of the bytes; false on any failure, and after an earlier one.
    bool Write(const char* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // True only when the file was open, every write succeeded and it closed cleanly.
    bool Close();

private:
    int m_fd = -1;
    bool m_failed = false;
};

} // namespace vtx
