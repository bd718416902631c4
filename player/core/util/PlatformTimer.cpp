#include "player/core/util/PlatformTimer.h"

#include "platform/host/mach/MachClock.h"

namespace coreplayer {

int32_t platformGetTimerMs()
{
    return int32_t(platformMonotonicMs());
}

uint64_t platformMonotonicMs()
{
    const host::MachClock& clock = host::MachClock::current();
    const host::MachTimebase base = clock.timebase();
    const unsigned __int128 nanoseconds = (unsigned __int128)clock.absoluteTime() * base.numer / base.denom;
    return uint64_t(nanoseconds / 1000000);
}

} // namespace coreplayer
