/*
 * Answers the player's questions about time, processor use and random bytes from system calls.
 * Media time comes from the current host MachClock: mediaClockNanos turns its ticks into
 * nanoseconds, and the microsecond and sixtieth counters both derive from that. Wall-clock time
 * and zone offsets take a separate path through the system's calendar functions.
 */
#include "platform/ios/system/PlatformClock.h"

#include <sched.h>
#include <sys/random.h>
#include <sys/resource.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "host/mach/MachClock.h"
#include "host/runloop/Sleeper.h"
#include "player/render/bitmap/CpuCount.h"
#include "vm/platform/VmTime.h"

namespace vyr {

namespace {

// Ticks times numer can exceed 64 bits, so the product is formed in 128. With a timebase of 125/3,
// 24 ticks give 1000 ns.
uint64_t mediaClockNanos()
{
    const host::MachClock& clock = host::MachClock::current();
    const host::MachTimebase base = clock.timebase();
    return uint64_t((unsigned __int128)clock.absoluteTime() * base.numer / base.denom);
}

double secondsOf(const timeval& time)
{
    return double(time.tv_sec) + double(time.tv_usec) * 1e-6;
}

} // namespace

void platformSleepMs(uint32_t milliseconds)
{
    host::Sleeper::current().sleepMs(milliseconds);
}

void platformYield()
{
    // Linux answers 0 always; the call only hands the processor on.
    sched_yield();
}

double getUtcTimeMs()
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        // The wall clock exists on every supported kernel; without it no time can be told.
        std::perror("clock_gettime(CLOCK_REALTIME)");
        std::abort();
    }
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double getDaylightSavingOffsetMs(double utcMs)
{
    return razuvez::daylightSavingOffset(utcMs);
}

double getTimezoneOffsetMs(double utcMs)
{
    // Rounds towards the earlier second before 1970 too: -1500 ms becomes -2, where a plain cast
    // would give -1.
    const double seconds = std::floor(utcMs / 1000.0);
    // Written as a negated comparison so that NaN is turned away along with infinities and huge
    // values, before the cast to time_t.
    if (!(std::fabs(seconds) < 1e15))
        return 0;
    const time_t instant = time_t(seconds);
    tm local{};
    if (!localtime_r(&instant, &local))
        return 0;
    // tm_gmtoff includes daylight saving, so it is taken off: 7200 s with 3600000 ms of saving
    // leaves 3600000.
    return double(local.tm_gmtoff) * 1000.0 - getDaylightSavingOffsetMs(utcMs);
}

uint64_t getTimerMicros()
{
    return mediaClockNanos() / 1000;
}

uint32_t tickCount60()
{
    // Multiplying before dividing keeps the fraction of a second: 1500000000 ns give 90.
    return uint32_t((unsigned __int128)mediaClockNanos() * 60 / 1000000000);
}

double sampleProcessTimes()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return (secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime)) / coreplayer::getCpuCount();
}

bool fillRandomBytes(void* buffer, size_t length)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        // getrandom may deliver fewer bytes than asked, so the loop goes on from where it stopped;
        // an interrupted call is simply repeated.
        const ssize_t got = getrandom(bytes, length, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            std::perror("getrandom");
            return false;
        }
        bytes += got;
        length -= size_t(got);
    }
    return true;
}

} // namespace vyr
