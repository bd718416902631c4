/*
 * Carries out the script's Date operations on a plain time value in UTC milliseconds. call splits
 * an index into a method and a local or UTC frame, moves the time into that frame, reads or
 * replaces fields there, then converts back and clips. Construction and the static UTC function
 * share one routine that fills in fields not given. The SWF version changes a few results, so it
 * is passed down to the helpers that need it.
 */
#include "player/core/legacy/date/DateMethods.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "player/core/legacy/date/DateMath.h"
#include "player/core/legacy/date/LocalTimeZone.h"

namespace coreplayer {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Added to a method's index for its UTC form: 12 sets the hours in local time, 140 in UTC.
constexpr int32_t kUtcIndices = 128;

// Indices 0 to 8 are the getters, in the order of DateMath::Field, which lets call cast an index
// straight to a field.
enum Method : int32_t {
    kGetTime = 16,
    kSetTime = 17,
    kTimezoneOffset = 18,
    kText = 19,
    kLastGetter = 8,
    kSetFullYear = 9,
    kSetMonth = 10,
    kSetDate = 11,
    kSetHours = 12,
    kSetMinutes = 13,
    kSetSeconds = 14,
    kSetMilliseconds = 15,
    kSetYear = 20,
};

DateAnswer number(double value) { return {DateAnswer::kNumber, value, {}}; }

// The argument when given, else the field of the time the setter works on.
double givenOr(const DateArguments& arguments, int32_t i, double base, DateMath::Field field)
{
    return i < arguments.count ? arguments.values[size_t(i)] : DateMath::field(base, field);
}

// Every field of a new date: date 1 and the rest 0 where not given.
double fromFields(const DateArguments& arguments)
{
    // The order is year, month, date, hours, minutes, seconds, milliseconds. Index 2 starts at 1
    // because date 0 would mean the last day of the month before.
    double fields[7];
    for (int32_t i = 0; i < 7; ++i)
        fields[i] = i < arguments.count ? arguments.values[size_t(i)] : (i == 2 ? 1 : 0);
    return DateMath::makeDate(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]);
}

// A new day for the time within the day of base (never negative above SWF 7).
double withDay(double base, double year, double month, double date, int32_t swfVersion)
{
    // For 23:00 on 31 December 1969 the remainder is -3600000; adding a day gives 82800000, which
    // is 23:00 again. Up to SWF 7 the negative remainder stays, and the result lands a day
    // earlier.
    double within = DateMath::timeWithinDay(base);
    if (swfVersion > 7 && within < 0)
        within += DateMath::kMsPerDay;
    return DateMath::makeDay(year, month, date) * DateMath::kMsPerDay + within;
}

double withTime(double base, double hours, double minutes, double seconds, double ms)
{
    // floor finds the start of the day before 1970 too: -3600000 gives day -1, where truncation
    // would give day 0. Hours of 24 or more carry into later days.
    return std::floor(base / DateMath::kMsPerDay) * DateMath::kMsPerDay
        + DateMath::makeTime(hours, minutes, seconds, ms);
}

double monthLength(double year, double month)
{
    // Month 12 carries into the next year, so December needs no special case.
    return DateMath::makeDay(year, month + 1, 1) - DateMath::makeDay(year, month, 1);
}

// The day of month a month change keeps: above SWF 6 no later than the new
// month's last day.
double dateKeptBySetMonth(double base, double month, int32_t swfVersion)
{
    const double date = DateMath::field(base, DateMath::kDate);
    if (swfVersion <= 6 || std::isnan(date))
        return date;
    // 31 January 2014 moved to February keeps min(31, 28) = 28; up to SWF 6 the 31 stays and
    // makeDay runs on to 3 March. Truncating first makes both ends of monthLength start from the
    // same whole month.
    return std::min(date, monthLength(DateMath::field(base, DateMath::kFullYear), std::trunc(month)));
}

// The setters' new time, read in the frame of base; NaN for an index that
// sets nothing.
double setFields(int32_t method, double base, const DateArguments& a, int32_t swfVersion)
{
    // A NaN base makes the result NaN in each branch, so of the setters only setTime, handled in
    // call, can make an invalid date valid again.
    const auto& v = a.values;
    switch (method) {
    case kSetFullYear:
    case kSetYear: {
        double year = v[0];
        // 99.7 becomes 1999 for kSetYear, while kSetFullYear takes small years as they are.
        if (method == kSetYear && std::trunc(year) >= 0 && std::trunc(year) <= 99)
            year = std::trunc(year) + 1900;
        return withDay(base, year, givenOr(a, 1, base, DateMath::kMonth), givenOr(a, 2, base, DateMath::kDate),
                       swfVersion);
    }
    case kSetMonth: {
        // A missing or NaN month counts as January; in the other setters a NaN first value makes
        // the date invalid.
        const double month = std::isnan(v[0]) ? 0 : v[0];
        const double date = a.count > 1 ? v[1] : dateKeptBySetMonth(base, month, swfVersion);
        return withDay(base, DateMath::field(base, DateMath::kFullYear), month, date, swfVersion);
    }
    case kSetDate:
        return withDay(base, DateMath::field(base, DateMath::kFullYear), DateMath::field(base, DateMath::kMonth), v[0],
                       swfVersion);
    case kSetHours:
        return withTime(base, v[0], givenOr(a, 1, base, DateMath::kMinutes), givenOr(a, 2, base, DateMath::kSeconds),
                        givenOr(a, 3, base, DateMath::kMilliseconds));
    case kSetMinutes:
        return withTime(base, DateMath::field(base, DateMath::kHours), v[0], givenOr(a, 1, base, DateMath::kSeconds),
                        givenOr(a, 2, base, DateMath::kMilliseconds));
    case kSetSeconds:
        return withTime(base, DateMath::field(base, DateMath::kHours), DateMath::field(base, DateMath::kMinutes), v[0],
                        givenOr(a, 1, base, DateMath::kMilliseconds));
    // Reached for kSetMilliseconds, as call lets only setters through.
    default:
        return withTime(base, DateMath::field(base, DateMath::kHours), DateMath::field(base, DateMath::kMinutes),
                        DateMath::field(base, DateMath::kSeconds), v[0]);
    }
}

bool isSetter(int32_t method) { return (method >= kSetFullYear && method <= kSetMilliseconds) || method == kSetYear; }

} // namespace

// A setter reads its first value without looking at count, so a call with no arguments finds NaN
// there.
DateArguments::DateArguments() { values.fill(kNaN); }

DateArguments::DateArguments(std::initializer_list<double> given) : DateArguments()
{
    for (const double value : given) {
        // Values beyond the array's size are dropped.
        if (count == int32_t(values.size()))
            break;
        values[size_t(count++)] = value;
    }
}

double DateMethods::construct(const DateArguments& arguments, int32_t swfVersion)
{
    if (arguments.count == 0) {
        const double now = getUtcTimeMs();
        return swfVersion > 7 ? std::round(now) : now;
    }
    // One argument is a time value in UTC; two or more are local fields, hence the conversion
    // below.
    if (arguments.count == 1)
        return DateMath::timeClip(arguments.values[0]);
    return DateMath::timeClip(DateMath::localToUtc(fromFields(arguments)));
}

std::string DateMethods::currentTimeText()
{
    std::string text;
    DateMath::format(text, getUtcTimeMs());
    return text;
}

DateAnswer DateMethods::utc(const DateArguments& arguments)
{
    // Fewer than two arguments give the default answer. The fields are taken as UTC, so there is
    // no zone conversion.
    if (arguments.count < 2)
        return {};
    return number(DateMath::timeClip(fromFields(arguments)));
}

DateAnswer DateMethods::call(int32_t index, double& time, const DateArguments& arguments, int32_t swfVersion)
{
    const bool utc = index >= kUtcIndices;
    const int32_t method = utc ? index - kUtcIndices : index;
    // Getting or setting the time and asking for the zone offset have no UTC form; the text does,
    // and is the same in both.
    if (method < 0 || (utc && method >= kGetTime && method <= kTimezoneOffset))
        return {};
    switch (method) {
    case kGetTime: return number(time);
    case kSetTime: time = DateMath::timeClip(arguments.values[0]); return number(time);
    case kTimezoneOffset: return number(DateMath::timeZoneOffsetMinutes(time));
    case kText: {
        DateAnswer answer{DateAnswer::kText, 0, {}};
        DateMath::format(answer.text, time);
        return answer;
    }
    default: break;
    }
    // The frame in which fields are read and set; the setters' result goes back to UTC below.
    const double base = utc ? time : DateMath::localTime(time);
    if (method <= kLastGetter)
        return number(DateMath::field(base, DateMath::Field(method)));
    // An unknown index leaves the time unchanged.
    if (!isSetter(method))
        return {};
    const double changed = setFields(method, base, arguments, swfVersion);
    time = DateMath::timeClip(utc ? changed : DateMath::localToUtc(changed));
    return number(time);
}

} // namespace coreplayer
