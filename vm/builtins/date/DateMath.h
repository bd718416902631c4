#pragma once

// The calendar behind Date: time values are milliseconds since 1970 UTC as a
// double, NaN for an invalid date. Every operation is a function of its
// arguments and of the platform's clock and zone rules at the moment of the
// call: nothing about the zone is cached, so a change of the device's zone
// shows at the next call. No operation raises: bad input becomes NaN.
//
// Values stored without clipping (the many-field constructor, Date.UTC) may
// be far beyond the clip limit or infinite; the field and text operations
// still end for them, answering NaN fields and "Invalid Date" for infinite
// ones and saturated years for finite ones too large for the calendar.

#include <cstdint>
#include <string_view>

namespace razuvez {

class DateMath {
public:
    static constexpr double kMsPerSecond = 1000.0;
    static constexpr double kMsPerMinute = 60000.0;
    static constexpr double kMsPerHour = 3600000.0;
    static constexpr double kMsPerDay = 86400000.0;
    static constexpr double kMaxTimeValue = 8.64e15;

    // The fields of getField.
    enum Field : int32_t {
        kUtcFullYear = 0,
        kUtcMonth,
        kUtcDate,
        kUtcDay,
        kUtcHours,
        kUtcMinutes,
        kUtcSeconds,
        kUtcMilliseconds,
        kFullYear,
        kMonth,
        kDate,
        kDay,
        kHours,
        kMinutes,
        kSeconds,
        kMilliseconds,
        kTimezoneOffset,
        kTime,
    };

    // The text forms of formatDate, in the order of Date's text methods.
    enum TextKind : int32_t {
        kDateTimeText = 0,
        kDateText,
        kTimeText,
        kLocaleDateTimeText,
        kLocaleDateText,
        kLocaleTimeText,
        kUtcText,
    };
    static constexpr int32_t kTextCapacity = 260;

    // Never called with NaN.
    static int32_t yearFromTime(double t);
    static int32_t monthFromTime(double t);
    static int32_t dateFromTime(double t);

    // NaN when an argument is NaN or infinite; no range checks, so fields
    // beyond their ranges carry into their neighbours.
    static double makeTime(double hours, double minutes, double seconds, double ms);
    static double makeDay(double year, double month, double date);
    static double makeDate(double day, double time);
    // NaN beyond +-8.64e15; whole milliseconds, never -0.
    static double timeClip(double t);

    static double localTime(double t);
    // A clock reading inside the hour a spring-forward change skips is read
    // as standard time.
    static double localToUtc(double t);
    // Minutes to add to the local reading to get UTC, with its fraction.
    static double timezoneOffsetMinutes(double t);

    // Two-digit years (below 100, negative ones too) are shifted by 1900.
    // Not clipped: the callers decide.
    static double composeTime(bool utc, double year, double month, double date, double hours, double minutes,
                              double seconds, double ms);
    // Whole milliseconds.
    static double currentTime();

    // NaN for an invalid date; 0 for an index outside the fields.
    static double getField(double t, int32_t index);

    // The setters' partial updates: a NaN argument keeps the current field.
    // The result is clipped.
    static double setTimeFields(double time, bool utc, double hours, double minutes, double seconds, double ms);
    // An invalid date stays invalid unless a year is given, which then
    // starts from time value 0. No 1900 shift: year 99 is the year 99.
    static double setDateFields(double time, bool utc, double year, double month, double date);

    // UTF-16 text of the kind into a buffer of kTextCapacity units; false
    // for a kind above 6, which writes nothing.
    static bool formatDate(double t, int32_t kind, char16_t* buffer, int32_t& length);
    // The date-and-time text of t whose local time, by whatever zone rules
    // the caller keeps, is local.
    static void formatDateTimeAt(double t, double local, char16_t* buffer, int32_t& length);
    // The time value the text denotes, unclipped, or NaN.
    static double parseDate(std::u16string_view text);

    static double day(double t);
    static double timeWithinDay(double t);
    static double dayFromYear(double year);
    static bool isLeapYear(int32_t year);
    // Entry m: days of the year before month m; entry 12: the year's length.
    static const uint16_t* monthStarts(int32_t year);
    static int32_t weekDay(double t);
    static int32_t hourFromTime(double t);
    static int32_t minFromTime(double t);
    static int32_t secFromTime(double t);
    static int32_t msFromTime(double t);
};

} // namespace razuvez
