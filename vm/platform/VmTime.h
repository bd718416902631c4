#pragma once

// Wall-clock time and the local time zone, as the Date class needs them.

#include <cstdint>

namespace razuvez {

// Milliseconds since the epoch.
int64_t currentTimeMillis();
// The same, as the integral part of a double.
double currentTimeMillisAsDouble();

// The local zone's standard offset from UTC in milliseconds (LocalTZA); 0 when
// the system cannot convert the current time.
double localTimeZoneOffset();

// The zone's saving (the local offset beyond the standard one) while daylight
// saving is in force at the given time (milliseconds since the epoch), else 0;
// 0 as well for a time the system cannot convert or a zone with no standard
// time within a year of it.
double daylightSavingOffset(double timeMillis);

} // namespace razuvez
