#pragma once

#include <functional>

namespace vtx::test {

// Runs code in a child process that ends just before its step-th rename,
// link or unlink (counted from 1), as a kill or a power cut would stop it
// there. True when the child stopped there; false when it made fewer steps
// and ran to its end.
bool StoppedBefore(int step, const std::function<void()>& run);

// Stands in for a file system without hard links (FAT, exFAT): while the
// object lives, every link fails as theirs does.
class NoLinks {
public:
    NoLinks();
    ~NoLinks();
    NoLinks(const NoLinks&) = delete;
    NoLinks& operator=(const NoLinks&) = delete;
};

} // namespace vtx::test
