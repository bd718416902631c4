/*
 * Claims a shared flag by polling, and releases it on destruction; the mutex guards only each
 * access to the flag.
 */
#include "player/net/BusyFlagLock.h"

#include <chrono>
#include <thread>

namespace coreplayer {

BusyFlagLock::BusyFlagLock(std::mutex& mutex, bool& busy) : m_mutex(mutex), m_busy(busy)
{
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            if (!m_busy) {
                m_busy = true;
                return;
            }
        }
        // Sleeps with the mutex released, so the holder can clear the flag.
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
    }
}

BusyFlagLock::~BusyFlagLock()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_busy = false;
}

} // namespace coreplayer
