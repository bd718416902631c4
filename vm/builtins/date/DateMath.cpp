/*
 * Does the calendar arithmetic of Date on doubles that count milliseconds from the start of 1970
 * in UTC, with NaN for an invalid date. Reading splits a value into day and time of day and
 * derives the fields from them; composing goes back through makeDay, makeTime and makeDate. Local
 * time is handled by shifting the value before it is split and by localToUtc after it is composed.
 * The two field setters combine both directions and clip their result.
 */
#include "vm/builtins/date/DateMath.h"

#include <cmath>
#include <limits>

#include "vm/core/MathUtils.h"
#include "vm/platform/VmTime.h"

namespace razuvez {

namespace {

constexpr double kNaN = MathUtils::kNaN;
constexpr int32_t kEpochYear = 1970;

// Days of the year before each month, for common years and then leap years. The thirteenth entry
// is the length of the year.
constexpr uint16_t kMonthStarts[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// Values stored unclipped can be far beyond any calendar year: integers
// derived from them saturate instead of overflowing.
int32_t saturateToInt32(double x)
{
    // Written as a negation so that NaN, for which every comparison is false, also ends up at the
    // minimum and never reaches the cast.
    if (!(x > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (x >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(x);
}

bool anyNotFinite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            return true;
    }
    return false;
}

// The remainder of a non-negative modulus, raised into [0, modulus).
double positiveRemainder(double x, double modulus)
{
    // fmod keeps the sign of x: fmod(-1, 7) is -1, which becomes 6. This is what makes dates
    // before 1970 work.
    const double r = std::fmod(x, modulus);
    return r < 0 ? r + modulus : r;
}

double timeFromYear(double year) { return DateMath::kMsPerDay * DateMath::dayFromYear(year); }

double dayWithinYear(double t, int32_t year) { return DateMath::day(t) - DateMath::dayFromYear(year); }

} // namespace

double DateMath::day(double t) { return std::floor(t / kMsPerDay); }

double DateMath::timeWithinDay(double t) { return positiveRemainder(t, kMsPerDay); }

double DateMath::dayFromYear(double year)
{
    // Adds the leap days between 1970 and the year to 365 days a year. For 1973 that is 1095 + 1 -
    // 0 + 0 = 1096, the extra day coming from 1972.
    return 365 * (year - 1970) + std::floor((year - 1969) / 4) - std::floor((year - 1901) / 100) +
           std::floor((year - 1601) / 400);
}

bool DateMath::isLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

const uint16_t* DateMath::monthStarts(int32_t year) { return kMonthStarts[isLeapYear(year) ? 1 : 0]; }

// Bisection between bounds that the day number gives (a bracket of about one
// year in every 366), not a count of years from 1970.
int32_t DateMath::yearFromTime(double t)
{
    const double d = day(t);
    // Dividing by 366 and by 365 bounds the year from both sides; for negative days the divisors
    // swap roles. Day 365 gives 1970 to 1971, and the search settles on 1971.
    const double shortYears = t >= 0 ? std::floor(d / 366) : std::floor(d / 365);
    const double longYears = t >= 0 ? std::ceil(d / 365) : std::ceil(d / 366);
    int64_t lo = saturateToInt32(kEpochYear + shortYears);
    int64_t hi = saturateToInt32(kEpochYear + longYears);
    while (lo < hi) {
        const int64_t mid = (lo + hi) / 2;
        if (timeFromYear(double(mid)) > t) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
            if (timeFromYear(double(mid + 1)) > t)
                return int32_t(mid);
        }
    }
    return int32_t(lo);
}

int32_t DateMath::monthFromTime(double t)
{
    const int32_t year = yearFromTime(t);
    const double d = dayWithinYear(t, year);
    const uint16_t* starts = monthStarts(year);
    int32_t month = 0;
    // Day 59 is 1 March in a common year, as starts[2] is 59, but 29 February in a leap year,
    // where it is 60.
    while (month < 11 && starts[month + 1] <= d)
        ++month;
    return month;
}

int32_t DateMath::dateFromTime(double t)
{
    const int32_t year = yearFromTime(t);
    const double d = dayWithinYear(t, year);
    return saturateToInt32(d - monthStarts(year)[monthFromTime(t)] + 1);
}

// Sunday is 0; day 0, 1 January 1970, was a Thursday, hence the 4.
int32_t DateMath::weekDay(double t) { return int32_t(positiveRemainder(day(t) + 4, 7)); }

// Half a millisecond first: it matters only for a time value with a fraction.
int32_t DateMath::hourFromTime(double t) { return int32_t(positiveRemainder(std::floor((t + 0.5) / kMsPerHour), 24)); }

int32_t DateMath::minFromTime(double t) { return int32_t(positiveRemainder(std::floor(t / kMsPerMinute), 60)); }

int32_t DateMath::secFromTime(double t) { return int32_t(positiveRemainder(std::floor(t / kMsPerSecond), 60)); }

int32_t DateMath::msFromTime(double t) { return int32_t(positiveRemainder(t, kMsPerSecond)); }

double DateMath::makeTime(double hours, double minutes, double seconds, double ms)
{
    if (anyNotFinite({hours, minutes, seconds, ms}))
        return kNaN;
    return MathUtils::toIntegerValue(hours) * kMsPerHour + MathUtils::toIntegerValue(minutes) * kMsPerMinute +
           MathUtils::toIntegerValue(seconds) * kMsPerSecond + MathUtils::toIntegerValue(ms);
}

double DateMath::makeDay(double year, double month, double date)
{
    if (anyNotFinite({year, month, date}))
        return kNaN;
    const double m = MathUtils::toIntegerValue(month);
    // Months outside 0 to 11 carry into the year: 14 is March of the next year, and -1 is December
    // of the year before.
    const int32_t monthInYear = int32_t(positiveRemainder(m, 12));
    const int32_t y = saturateToInt32(MathUtils::toIntegerValue(year) + std::floor(m / 12));
    return dayFromYear(y) + monthStarts(y)[monthInYear] + MathUtils::toIntegerValue(date) - 1;
}

double DateMath::makeDate(double day, double time)
{
    if (anyNotFinite({day, time}))
        return kNaN;
    return MathUtils::toIntegerValue(day) * kMsPerDay + MathUtils::toIntegerValue(time);
}

double DateMath::timeClip(double t)
{
    if (!std::isfinite(t) || std::fabs(t) > kMaxTimeValue)
        return kNaN;
    // The addition turns -0 into +0.
    return MathUtils::toIntegerValue(t) + 0.0;
}

double DateMath::localTime(double t) { return t + localTimeZoneOffset() + daylightSavingOffset(t); }

double DateMath::localToUtc(double t)
{
    if (std::isnan(t))
        return kNaN;
    const double zone = localTimeZoneOffset();
    // The saving is looked up as if t were standard time, since the true UTC time is not known
    // yet.
    const double saving = daylightSavingOffset(t - zone);
    // True for a local time inside the hour skipped when saving begins. With a one-hour saving,
    // 02:30 in that gap is moved on and comes out as 03:30.
    if (saving != 0 && daylightSavingOffset(t - zone - kMsPerHour) == 0)
        t += kMsPerHour;
    return t - zone - saving;
}

double DateMath::timezoneOffsetMinutes(double t) { return (t - localTime(t)) / kMsPerMinute; }

double DateMath::composeTime(bool utc, double year, double month, double date, double hours, double minutes,
                             double seconds, double ms)
{
    // Two-digit years mean the 1900s here: 99 becomes 1999. setDateFields has no such step, so
    // there 99 stays the year 99.
    if (year < 100)
        year += 1900;
    const double t = makeDate(makeDay(year, month, date), makeTime(hours, minutes, seconds, ms));
    return utc ? t : localToUtc(t);
}

double DateMath::currentTime() { return currentTimeMillisAsDouble(); }

double DateMath::getField(double t, int32_t index)
{
    if (std::isnan(t))
        return kNaN;
    // Ahead of the finiteness test, so an infinite time value is returned as it is, while its
    // calendar fields are NaN.
    if (index == kTime)
        return t;
    if (!std::isfinite(t))
        return kNaN;
    if (index == kTimezoneOffset)
        return timezoneOffsetMinutes(t);
    if (index < kUtcFullYear || index > kMilliseconds)
        return 0;
    // Local fields have the UTC numbers plus 8, so after this shift the remainder picks the same
    // case for both.
    const double u = index >= kFullYear ? localTime(t) : t;
    switch (index % 8) {
    case kUtcFullYear: return yearFromTime(u);
    case kUtcMonth: return monthFromTime(u);
    case kUtcDate: return dateFromTime(u);
    case kUtcDay: return weekDay(u);
    case kUtcHours: return hourFromTime(u);
    case kUtcMinutes: return minFromTime(u);
    case kUtcSeconds: return secFromTime(u);
    default: return msFromTime(u);
    }
}

double DateMath::setTimeFields(double time, bool utc, double hours, double minutes, double seconds, double ms)
{
    const double base = utc ? time : localTime(time);
    if (!std::isfinite(base))
        return kNaN;
    // A NaN argument means that the field keeps its present value, read from base on the same
    // clock, local or UTC.
    if (std::isnan(hours))
        hours = hourFromTime(base);
    if (std::isnan(minutes))
        minutes = minFromTime(base);
    if (std::isnan(seconds))
        seconds = secFromTime(base);
    if (std::isnan(ms))
        ms = msFromTime(base);
    double t = makeDate(day(base), makeTime(hours, minutes, seconds, ms));
    if (!utc)
        t = localToUtc(t);
    return timeClip(t);
}

double DateMath::setDateFields(double time, bool utc, double year, double month, double date)
{
    double base = utc ? time : localTime(time);
    // An invalid date can be revived by giving it a year: the missing fields then come from time
    // 0, that is January, the 1st, midnight.
    if (std::isnan(time)) {
        if (std::isnan(year))
            return kNaN;
        base = 0;
    }
    if (!std::isfinite(base))
        return kNaN;
    if (std::isnan(year))
        year = yearFromTime(base);
    if (std::isnan(month))
        month = monthFromTime(base);
    if (std::isnan(date))
        date = dateFromTime(base);
    // The time of day is carried over. A kept date too large for the new month rolls on: 31
    // January set to February of a common year gives 3 March.
    double t = makeDate(makeDay(year, month, date), timeWithinDay(base));
    if (!utc)
        t = localToUtc(t);
    return timeClip(t);
}

} // namespace razuvez
