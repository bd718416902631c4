#include "vm/platform/VmClock.h"

#include "host/mach/MachClock.h"

#include <atomic>

namespace razuvez {

namespace {

constexpr uint32_t kPageSize = 4096;

// Static initialisers of other modules may ask before this module's own ran;
// both words start as zero before any initialiser, so they answer "not yet".
constinit std::atomic<uint64_t> g_ticksPerSecond{0};
constinit std::atomic<bool> g_pageSizeReady{false};

uint64_t computeTicksPerSecond()
{
    return ticksPerSecondFor(host::MachClock::current().timebase());
}

struct ClockInitialiser {
    ClockInitialiser()
    {
        g_ticksPerSecond.store(computeTicksPerSecond(), std::memory_order_release);
        g_pageSizeReady.store(true, std::memory_order_release);
    }
};
const ClockInitialiser g_clockInitialiser;

} // namespace

uint64_t monotonicTicks()
{
    return host::MachClock::current().absoluteTime();
}

uint64_t ticksPerSecondFor(const host::MachTimebase& timebase)
{
    const double nanosPerTick = static_cast<double>(timebase.numer) / static_cast<double>(timebase.denom);
    return static_cast<uint64_t>(1e9 / nanosPerTick);
}

uint64_t monotonicTicksPerSecond()
{
    uint64_t rate = g_ticksPerSecond.load(std::memory_order_acquire);
    if (rate == 0) {
        rate = computeTicksPerSecond();
        g_ticksPerSecond.store(rate, std::memory_order_release);
    }
    return rate;
}

uint32_t vmPageSize()
{
    return g_pageSizeReady.load(std::memory_order_acquire) ? kPageSize : 0;
}

} // namespace razuvez
