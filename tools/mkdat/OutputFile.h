#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mkdat {

// A file written front to back with plain write(2) calls; every failure,
// closing included, is reported, and a file that failed is removed so no
// half-written fixture is left behind.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    bool Open(const std::string& path, std::string& error);
    bool Append(const void* data, std::size_t size, std::string& error);
    bool Close(std::string& error);

private:
    void Fail();

    std::string m_path;
    int m_fd = -1;
};

} // namespace mkdat
