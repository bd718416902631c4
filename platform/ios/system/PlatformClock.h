#pragma once

// The platform's clocks and small system answers: sleeping, wall-clock time
// and the zone's offsets, the media clock in microseconds and sixtieths,
// the process's processor time and random bytes for unique names. The
// player's millisecond timer is coreplayer::platformGetTimerMs.

#include <cstddef>
#include <cstdint>

namespace vyr {

// Sleeps on the process's sleeper, which a virtual clock replaces.
void platformSleepMs(uint32_t milliseconds);
void platformYield();

// Milliseconds since 1 January 1970 UTC.
double getUtcTimeMs();
// The zone's standard offset from UTC at that instant, in milliseconds;
// 0 when the instant cannot be converted.
double getTimezoneOffsetMs(double utcMs);
// The zone's daylight saving at that instant (its real saving, half an hour
// on Lord Howe Island), in milliseconds; 0 outside it.
double getDaylightSavingOffsetMs(double utcMs);

// The monotonic media clock, not relative to any origin.
uint64_t getTimerMicros();
// Sixtieths of a second of the same clock, wrapping at 32 bits.
uint32_t tickCount60();

// User plus system processor time of the process in seconds, divided by the
// CPU count; 0 when the system cannot tell.
double sampleProcessTimes();

// Fills the buffer from the kernel's random source; false when it failed,
// leaving the buffer's content unusable.
bool fillRandomBytes(void* buffer, size_t length);

} // namespace vyr
