/*
 * Sleeps through nanosleep unless another sleeper is installed; the installed one is borrowed
 * through an atomic pointer, and null means the system's.
 */
#include "host/runloop/Sleeper.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace host {

namespace {
const Sleeper g_systemSleeper;
std::atomic<const Sleeper*> g_installed{nullptr};
}

void Sleeper::sleepMs(uint32_t milliseconds) const
{
    // The remainder keeps tv_nsec under a full second: 1500 ms becomes 1 s and 500000000 ns.
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal cuts the sleep short; the rest is slept again.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

const Sleeper& Sleeper::current()
{
    const Sleeper* sleeper = g_installed.load(std::memory_order_acquire);
    return sleeper ? *sleeper : g_systemSleeper;
}

void Sleeper::install(const Sleeper* sleeper)
{
    g_installed.store(sleeper, std::memory_order_release);
}

} // namespace host
