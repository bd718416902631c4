#pragma once

// The device's clock and time zone as the older engine's Date reads them:
// the zone's standard offset and its daylight saving, each at a given time
// (milliseconds since 1970 UTC), and the current time. A time the system
// cannot break down has neither offset nor saving.

namespace coreplayer {

// The zone's offset from UTC at that time in ms, daylight saving left out.
double localTimeZoneAdjustment(double time);
// 3600000 while the zone keeps daylight saving at that time, else 0: the
// saving counts as one hour whatever the zone's own.
double daylightSavingAdjustment(double time);
// Milliseconds since 1970 UTC, with their fraction, from the wall clock
// that tests may replace.
double getUtcTimeMs();

} // namespace coreplayer
