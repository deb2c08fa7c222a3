#pragma once

#include "locations/LocationRead.h"

#include <atomic>
#include <thread>

namespace vtx::test {

// Runs read on a thread of its own, as the window does; returns the last
// count of files it reported.
inline int ReadElsewhere(LocationRead& read, const std::atomic<bool>* cancel = nullptr)
{
    int found = 0;
    std::thread worker([&] { read.Run([&found](int count) { found = count; }, cancel); });
    worker.join();
    return found;
}

} // namespace vtx::test
