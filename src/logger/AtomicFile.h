#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtx {

// Replaces a file as a whole or not at all: the bytes go to a temporary file
// in the same folder, are flushed to disk, and the temporary file is renamed
// over the target. A failure leaves the target as it was. Temporary files that
// a killed save left in the folder are removed by the next save there.
class AtomicFile {
public:
    // True when every byte was written and the target replaced. Only a
    // regular file (or a link to one) is replaced.
    static bool Write(const std::string& path, const std::uint8_t* bytes, std::size_t byteCount);
};

} // namespace vtx
