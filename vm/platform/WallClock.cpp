#include "vm/platform/WallClock.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace razuvez {

namespace {
const WallClock g_systemClock;
std::atomic<const WallClock*> g_installed{nullptr};
}

timeval WallClock::now() const
{
    timeval now{};
    if (gettimeofday(&now, nullptr) != 0) {
        // Only an invalid argument makes it fail, and there is no time to answer without it.
        std::perror("gettimeofday");
        std::abort();
    }
    return now;
}

const WallClock& WallClock::current()
{
    const WallClock* clock = g_installed.load(std::memory_order_acquire);
    return clock ? *clock : g_systemClock;
}

void WallClock::install(const WallClock* clock)
{
    g_installed.store(clock, std::memory_order_release);
}

} // namespace razuvez
