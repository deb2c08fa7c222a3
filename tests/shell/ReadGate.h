#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace TallixTest {

// Holds a read on its worker once it has found a given number of files,
// until opened (or ten seconds passed, so that a read run on the window's own
// thread fails the test instead of hanging it).
class ReadGate {
public:
    void HoldAt(int found)
    {
        std::lock_guard lock(m_mutex);
        m_holdAt = found;
        m_held = false;
        m_open = false;
    }
    void Open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    bool Held()
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }
    // On the worker.
    void Pass(int found)
    {
        std::unique_lock lock(m_mutex);
        if (found != m_holdAt)
            return;
        m_held = true;
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_holdAt = -1;
    bool m_held = false;
    bool m_open = true;
};

} // namespace TallixTest
