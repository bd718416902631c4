#include "host/mach/MachClock.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace host {

namespace {
const MachClock g_systemClock;
std::atomic<const MachClock*> g_installed{nullptr};

constexpr uint64_t kNanosPerSecond = 1000000000;
}

// The monotonic clock counts nanoseconds, so a tick is one nanosecond here.
uint64_t MachClock::absoluteTime() const
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        // The clock exists on every supported kernel; without it no time can be told.
        std::perror("clock_gettime(CLOCK_MONOTONIC)");
        std::abort();
    }
    return static_cast<uint64_t>(now.tv_sec) * kNanosPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

MachTimebase MachClock::timebase() const
{
    return MachTimebase{1, 1};
}

const MachClock& MachClock::current()
{
    const MachClock* clock = g_installed.load(std::memory_order_acquire);
    return clock ? *clock : g_systemClock;
}

void MachClock::install(const MachClock* clock)
{
    g_installed.store(clock, std::memory_order_release);
}

uint64_t MachClock::nowMs()
{
    const MachClock& clock = current();
    const MachTimebase base = clock.timebase();
    return static_cast<uint64_t>(static_cast<unsigned __int128>(clock.absoluteTime()) * base.numer / base.denom /
                                 1000000);
}

} // namespace host
