#pragma once

// The write pump's wake-up: set wakes one wait, which clears it again;
// sets that no wait saw in between count as one.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace coreplayer {

class WakeEvent {
public:
    void set()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_signalled = true;
        }
        m_condition.notify_one();
    }
    // True when signalled within the time.
    bool wait(uint32_t timeoutMs)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        const bool signalled = m_condition.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return m_signalled; });
        m_signalled = false;
        return signalled;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_condition;
    bool m_signalled = false;
};

} // namespace coreplayer
