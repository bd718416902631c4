/*
 * Splits and builds the older engine's dates on top of the virtual machine's calendar functions,
 * adding local time, NaN fields for invalid dates and short years. Zone and daylight saving come
 * in through localTime and localToUtc alone. Nothing here holds state, so calls may come in any
 * order.
 */
#include "player/core/legacy/date/DateMath.h"

#include <cmath>
#include <limits>

#include "player/core/legacy/date/LocalTimeZone.h"
#include "vm/builtins/date/DateMath.h"

namespace coreplayer {

namespace {

using Calendar = razuvez::DateMath;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

int32_t DateMath::monthFromTime(double t) { return Calendar::monthFromTime(t); }

int32_t DateMath::dateFromTime(double t) { return Calendar::dateFromTime(t); }

double DateMath::field(double t, Field field)
{
    // Has to precede the switch, as the month and date functions must not get NaN.
    if (std::isnan(t))
        return kNaN;
    switch (field) {
    case kFullYear: return Calendar::yearFromTime(t);
    // 2014 gives 114.
    case kYear: return Calendar::yearFromTime(t) - 1900;
    case kMonth: return monthFromTime(t);
    case kDate: return dateFromTime(t);
    case kWeekDay: return Calendar::weekDay(t);
    case kHours: return Calendar::hourFromTime(t);
    case kMinutes: return Calendar::minFromTime(t);
    case kSeconds: return Calendar::secFromTime(t);
    case kMilliseconds: return Calendar::msFromTime(t);
    }
    return kNaN;
}

double DateMath::timeWithinDay(double t) { return std::fmod(t, kMsPerDay); }

// One hour ahead of UTC, local time is 3600000 ms larger and the answer is -60.
double DateMath::timeZoneOffsetMinutes(double t) { return (t - localTime(t)) / 60000.0; }

double DateMath::localTime(double t) { return t + localTimeZoneAdjustment(t) + daylightSavingAdjustment(t); }

double DateMath::localToUtc(double local)
{
    // localTime asks for the saving at a UTC time, so the zone's share comes off first. One hour
    // ahead with one hour of saving, 12:00 becomes 11:00, then 10:00.
    const double standard = local - localTimeZoneAdjustment(local);
    return standard - daylightSavingAdjustment(standard);
}

double DateMath::makeTime(double hours, double minutes, double seconds, double ms)
{
    return Calendar::makeTime(hours, minutes, seconds, ms);
}

double DateMath::makeDay(double year, double month, double date) { return Calendar::makeDay(year, month, date); }

double DateMath::makeDate(double year, double month, double date, double hours, double minutes, double seconds,
                          double ms)
{
    // A NaN year fails this test and stays NaN.
    if (year < 100)
        year += 1900;
    return makeDay(year, month, date) * kMsPerDay + makeTime(hours, minutes, seconds, ms);
}

double DateMath::timeClip(double t) { return Calendar::timeClip(t); }

void DateMath::format(std::string& out, double t)
{
    char16_t units[Calendar::kTextCapacity];
    int32_t length = 0;
    Calendar::formatDateTimeAt(t, std::isnan(t) ? t : localTime(t), units, length);
    for (int32_t i = 0; i < length; ++i)
        out += char(units[i]);
}

} // namespace coreplayer
