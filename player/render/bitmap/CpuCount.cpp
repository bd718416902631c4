/*
 * Answers the CPU count, a positive override winning over the system's remembered answer.
 */
#include "player/render/bitmap/CpuCount.h"

#include <unistd.h>

#include <atomic>

namespace coreplayer {

namespace {

std::atomic<int32_t> g_cpuCountOverride{0};

int32_t askSystem()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure, which becomes 1 here.
    return count < 1 ? 1 : count > INT32_MAX ? INT32_MAX : int32_t(count);
}

} // namespace

int32_t getCpuCount()
{
    // Asked at the first call, even under an override.
    static const int32_t systemCount = askSystem();
    const int32_t forced = g_cpuCountOverride.load(std::memory_order_relaxed);
    return forced > 0 ? forced : systemCount;
}

void overrideCpuCount(int32_t count)
{
    g_cpuCountOverride.store(count, std::memory_order_relaxed);
}

} // namespace coreplayer
