#pragma once

#include <functional>

#include <malloc.h>

namespace TallixTest {

// The bytes of heap that rounds more runs of work leave in use, after a first
// run that loads what the work needs only once (pictures, fonts).
inline long long HeapHeld(int rounds, const std::function<void()>& work)
{
    work();
    const auto before = static_cast<long long>(::mallinfo2().uordblks);
    for (int round = 0; round < rounds; ++round)
        work();
    return static_cast<long long>(::mallinfo2().uordblks) - before;
}

} // namespace TallixTest
