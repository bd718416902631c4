/*
 * Runs a thread that sleeps, then raises the caller's flag, until stop clears the target it writes
 * to.
 */
#include "vm/core/SamplerClock.h"

#include <chrono>

namespace razuvez {

void SamplerClock::sleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::microseconds(1000)); }

void SamplerClock::start(std::atomic<int32_t>* due)
{
    if (m_thread.joinable())
        return;
    // Set before the thread starts, since run ends when it finds a null target.
    m_due.store(due);
    m_thread = std::thread([this] { run(); });
}

void SamplerClock::stop()
{
    m_due.store(nullptr);
    if (m_thread.joinable())
        m_thread.join();
}

void SamplerClock::run()
{
    for (;;) {
        m_sleep();
        std::atomic<int32_t>* due = m_due.load();
        if (!due)
            return;
        due->store(1, std::memory_order_relaxed);
    }
}

} // namespace razuvez
