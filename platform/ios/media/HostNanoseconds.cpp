/*
 * Converts Mach clock ticks to nanoseconds, and reads the current time through the same
 * conversion.
 */
#include "platform/ios/media/HostNanoseconds.h"

#include "host/mach/MachClock.h"

namespace vyr {

uint64_t hostTicksToNanoseconds(uint64_t ticks)
{
    static const host::MachTimebase base = host::MachClock::current().timebase();
    // Dividing first drops the remainder: with a base of 125/3, 10 ticks give 3 * 125 = 375.
    return base.numer * (ticks / base.denom);
}

uint64_t hostNanosecondsNow()
{
    return hostTicksToNanoseconds(host::MachClock::current().absoluteTime());
}

} // namespace vyr
