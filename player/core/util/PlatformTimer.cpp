/*
 * Reads the Mach clock in microseconds and derives both timers from it. platformTimerStart stores
 * the origin once and platformGetTimerMs subtracts it, while platformMonotonicMs ignores it.
 */
#include "player/core/util/PlatformTimer.h"

#include <atomic>

#include "host/mach/MachClock.h"

namespace coreplayer {

namespace {

constexpr uint64_t kWrapMs = uint64_t(1) << 31;

std::atomic<bool> g_started{false};
std::atomic<uint64_t> g_originMicros{0};

uint64_t clockMicros()
{
    const host::MachClock& clock = host::MachClock::current();
    const host::MachTimebase base = clock.timebase();
    // The timebase turns ticks into nanoseconds; the 128-bit product cannot overflow before the
    // divisions.
    return uint64_t((unsigned __int128)clock.absoluteTime() * base.numer / base.denom / 1000);
}

} // namespace

void platformTimerStart()
{
    if (!g_started.exchange(true, std::memory_order_acq_rel))
        g_originMicros.store(clockMicros(), std::memory_order_release);
}

int32_t platformGetTimerMs()
{
    const uint64_t now = clockMicros();
    const uint64_t origin = g_originMicros.load(std::memory_order_acquire);
    // 1499 microseconds give 1 and 1500 give 2; a clock at or before the origin gives 0.
    const uint64_t elapsedMs = now > origin ? (now - origin + 500) / 1000 : 0;
    return int32_t(elapsedMs % kWrapMs);
}

uint64_t platformMonotonicMs()
{
    return clockMicros() / 1000;
}

} // namespace coreplayer
