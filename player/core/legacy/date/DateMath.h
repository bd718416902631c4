#pragma once

// The older engine's calendar: time values are milliseconds since 1970 UTC
// as a double, NaN for an invalid date, on the proleptic Gregorian calendar
// with days of exactly 86400000 ms. Local time follows the device's zone at
// each time (LocalTimeZone.h); nothing is cached. No operation fails: bad
// input becomes NaN.

#include <cstdint>
#include <string>

namespace coreplayer {

class DateMath {
public:
    static constexpr double kMsPerDay = 86400000.0;

    // The fields of a time, in the order of the Date getters.
    enum Field : int32_t {
        kFullYear = 0,
        kYear,
        kMonth,
        kDate,
        kWeekDay,
        kHours,
        kMinutes,
        kSeconds,
        kMilliseconds,
    };

    // Never called with NaN.
    static int32_t monthFromTime(double t);
    static int32_t dateFromTime(double t);
    // NaN for NaN; hours are floor((t + 0.5) / 3600000) mod 24.
    static double field(double t, Field field);
    // t mod a day, negative before 1970.
    static double timeWithinDay(double t);

    // (UTC - local) in minutes at t.
    static double timeZoneOffsetMinutes(double t);
    static double localTime(double t);
    // Subtracts the zone's adjustment at the local reading, then the saving
    // at what that leaves.
    static double localToUtc(double local);

    // Arguments truncated toward zero; NaN when one is not finite.
    static double makeTime(double hours, double minutes, double seconds, double ms);
    // The month carries into the year.
    static double makeDay(double year, double month, double date);
    // A year below 100 is one of the 1900s.
    static double makeDate(double year, double month, double date, double hours, double minutes, double seconds,
                           double ms);
    // NaN for a time that is not finite or beyond 8.64e15 ms either way;
    // else whole milliseconds, never -0.
    static double timeClip(double t);

    // Appends the text form, "Tue Mar 4 09:05:00 GMT+0100 2014" in local
    // time, or "Invalid Date".
    static void format(std::string& out, double t);
};

} // namespace coreplayer
