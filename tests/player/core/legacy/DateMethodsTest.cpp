// The older engine's Date over numbers: its arithmetic, fields, setters and
// text form in three zones (UTC, Europe/Berlin, America/New_York, each
// test setting TZ itself and putting it back), the version rules, the clip
// and the invalid date.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "FixedWallClock.h"
#include "player/core/legacy/date/DateMath.h"
#include "player/core/legacy/date/DateMethods.h"
#include "vm/builtins/date/TimeZoneScope.h"

namespace coreplayer {
namespace {

using ScopedTimeZone = razuvez::TimeZoneScope;

// Times are in milliseconds since 1970, as doubles.
constexpr double kHour = 3600000.0;
constexpr const char* kZones[] = {"UTC", "Europe/Berlin", "America/New_York"};
// Each zone's offset east of UTC in hours, in winter and in summer.
constexpr double kWinterOffset[] = {0, 1, -5};
// The three arrays run parallel: an index into kZones picks the same zone's offsets.
constexpr double kSummerOffset[] = {0, 2, -4};

// 2014-01-01T00:00Z, 1999-01-01T00:00Z, 2013-01-31T00:00Z.
constexpr double kNewYear2014 = 1388534400000.0;
constexpr double kNewYear1999 = 915148800000.0;
constexpr double kLastOfJanuary2013 = 1359590400000.0;

// Setters write the new time back through the reference, so callers pass a variable and may go on
// with it. The kind check does not stop the test; a wrong kind is reported with the method's
// index.
double call(int32_t index, double& time, DateArguments arguments = {}, int32_t swfVersion = 10)
{
    const DateAnswer answer = DateMethods::call(index, time, arguments, swfVersion);
    EXPECT_EQ(answer.kind, DateAnswer::kNumber) << index;
    return answer.number;
}

// Index 19 is the text method. The time comes in by value, so the caller's own stays untouched.
std::string text(double time)
{
    const DateAnswer answer = DateMethods::call(19, time, {}, 10);
    EXPECT_EQ(answer.kind, DateAnswer::kText);
    return answer.text;
}

TEST(DateMethodsTest, ConstructingFromFieldsReadsThemAsLocalTime)
{
    for (size_t zone = 0; zone < std::size(kZones); ++zone) {
        ScopedTimeZone scope(kZones[zone]);
        // Local midnight in a zone east of UTC comes earlier in UTC, so the offset is subtracted:
        // in Berlin the year 2014 starts at 23:00Z on 31 December. Year 99 means 1999, and hour 25
        // carries over to 01:00 on 2 January.
        const double offset = kWinterOffset[zone] * kHour;
        EXPECT_EQ(DateMethods::construct({2014, 0}, 10), kNewYear2014 - offset) << kZones[zone];
        EXPECT_EQ(DateMethods::construct({99, 0}, 10), kNewYear1999 - offset) << kZones[zone];
        EXPECT_EQ(DateMethods::construct({2014, 0, 1, 25}, 10), kNewYear2014 + 25 * kHour - offset) << kZones[zone];
        // Summer time: 2014-07-01T12:00 local.
        EXPECT_EQ(DateMethods::construct({2014, 6, 1, 12}, 10), 1404216000000.0 - kSummerOffset[zone] * kHour)
            << kZones[zone];
    }
}

TEST(DateMethodsTest, UtcComposesFieldsWithCarriesAndDefaults)
{
    // The zone is not UTC on purpose of the check: if the local offset slipped in, each expected
    // value would be off by an hour.
    ScopedTimeZone scope("Europe/Berlin");
    const struct {
        DateArguments arguments;
        double expected;
    } cases[] = {
        {{2000, 12, 1}, 978307200000.0},  // 2001-01-01
        {{2000, 0, 0}, 946598400000.0},   // 1999-12-31
        {{2000, 0}, 946684800000.0},      // the date defaults to 1
        {{99, 0}, kNewYear1999},          // below 100: the 1900s
        {{100, 0}, -59011459200000.0},    // the year 100 itself
        {{2000, -1, 1}, 944006400000.0},  // 1999-12-01
        {{2000, NAN}, NAN},
        {{2000, INFINITY}, NAN},
        {{275760, 8, 13}, 8.64e15},       // the last day kept
        {{275760, 8, 13, 0, 0, 0, 1}, NAN},
    };
    for (const auto& c : cases) {
        const DateAnswer answer = DateMethods::utc(c.arguments);
        ASSERT_EQ(answer.kind, DateAnswer::kNumber);
        // NaN is unequal to itself, so it needs a check of its own.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(answer.number)) << c.arguments.values[0] << " " << c.arguments.values[1];
        else
            EXPECT_EQ(answer.number, c.expected) << c.arguments.values[0] << " " << c.arguments.values[1];
    }
    // With fewer than two arguments the answer is undefined, not NaN.
    EXPECT_EQ(DateMethods::utc({2000}).kind, DateAnswer::kUndefined);
    EXPECT_EQ(DateMethods::utc({}).kind, DateAnswer::kUndefined);
}

TEST(DateMethodsTest, GettersReadLocalAndUtcFields)
{
    // 2014-03-04T08:05:06.789Z, a Tuesday.
    const double time = 1393920306789.0;
    // In index order: full year, year less 1900, month from 0, date, weekday from Sunday as 0,
    // hours, minutes, seconds and milliseconds.
    const double utc[] = {2014, 114, 2, 4, 2, 8, 5, 6, 789};
    for (size_t zone = 0; zone < std::size(kZones); ++zone) {
        ScopedTimeZone scope(kZones[zone]);
        double local[9];
        std::copy(std::begin(utc), std::end(utc), local);
        // Adding to the hours alone is enough here: 8 becomes 9 or 3, which stays within the same
        // day, so the other fields agree in all three zones.
        local[5] += kWinterOffset[zone];
        for (int32_t field = 0; field < 9; ++field) {
            double t = time;
            EXPECT_EQ(call(field, t), local[field]) << kZones[zone] << " field " << field;
            // The UTC form of a getter has the local index plus 128.
            EXPECT_EQ(call(128 + field, t), utc[field]) << kZones[zone] << " UTC field " << field;
        }
        double t = time;
        // The offset method counts minutes and is positive west of UTC, so New York in winter
        // gives 300 and Berlin -60. It follows the date asked about, as the summer time below
        // shows.
        EXPECT_EQ(call(18, t), -60 * kWinterOffset[zone]) << kZones[zone];
        double summer = 1404216000000.0;
        EXPECT_EQ(call(18, summer), -60 * kSummerOffset[zone]) << kZones[zone];
        EXPECT_EQ(call(16, t), time);
    }
}

TEST(DateMethodsTest, TheTextFormIsLocal)
{
    // Half a millisecond later than 3599999.5 is 3600000, the start of hour 1, while the minutes
    // and seconds still read 59. A time of -1 falls back into the last second of 1969.
    const struct {
        const char* zone;
        double time;
        const char* text;
    } cases[] = {
        {"Europe/Berlin", 1393920300000.0, "Tue Mar 4 09:05:00 GMT+0100 2014"},
        {"UTC", 1393920300000.0, "Tue Mar 4 08:05:00 GMT+0000 2014"},
        {"America/New_York", 1393920300000.0, "Tue Mar 4 03:05:00 GMT-0500 2014"},
        {"Europe/Berlin", 1404216000000.0, "Tue Jul 1 14:00:00 GMT+0200 2014"},
        {"America/New_York", 1404216000000.0, "Tue Jul 1 08:00:00 GMT-0400 2014"},
        {"UTC", -1.0, "Wed Dec 31 23:59:59 GMT+0000 1969"},
        // The hours are read half a millisecond later than the minutes.
        {"UTC", 3599999.5, "Thu Jan 1 01:59:59 GMT+0000 1970"},
        {"America/New_York", NAN, "Invalid Date"},
    };
    for (const auto& c : cases) {
        ScopedTimeZone scope(c.zone);
        EXPECT_EQ(text(c.time), c.text) << c.zone;
        double t = c.time;
        // Index 147 is 19 plus 128, yet it gives the same local text, not a UTC one.
        EXPECT_EQ(DateMethods::call(147, t, {}, 10).text, c.text) << c.zone;
    }
}

TEST(DateMethodsTest, SettersChangeTheirFieldsAndKeepTheRest)
{
    // 2013-01-31T10:20:30.400Z, set through the UTC indices.
    const double start = 1359627630400.0;
    const struct {
        const char* name;
        int32_t index;
        DateArguments arguments;
        int32_t swfVersion;
        double expected;
    } cases[] = {
        {"full year", 137, {2012}, 10, 1328005230400.0},
        {"full year, month and date", 137, {2012, 1, 29}, 10, 1330510830400.0},
        {"full year 5", 137, {5}, 10, -62006737169600.0},
        {"year 5 is 1905", 148, {5}, 10, -2048593169600.0},
        {"year 2013 stays", 148, {2013}, 10, start},
        {"month clamped from 7", 138, {1}, 7, 1362046830400.0},
        {"month overflows before 7", 138, {1}, 6, 1362306030400.0},
        {"month with its date", 138, {1, 3}, 7, 1359886830400.0},
        {"a NaN month is January", 138, {NAN}, 10, start},
        {"month 13 is next February", 138, {13}, 10, 1393582830400.0},
        {"date", 139, {1}, 10, 1357035630400.0},
        {"hours", 140, {0}, 10, 1359591630400.0},
        {"hours to seconds", 140, {23, 59, 59, 999}, 10, 1359676799999.0},
        {"minutes", 141, {0}, 10, 1359626430400.0},
        {"seconds and ms", 142, {0, 0}, 10, 1359627600000.0},
        {"milliseconds", 143, {1000}, 10, 1359627631000.0},
        {"a NaN field", 139, {NAN}, 10, NAN},
        {"past the clip", 137, {300000}, 10, NAN},
    };
    // The UTC setters must not look at the zone, so one far from UTC is set.
    ScopedTimeZone scope("America/New_York");
    for (const auto& c : cases) {
        // A fresh copy for each case, since the setter changes it.
        double time = start;
        const double answer = call(c.index, time, c.arguments, c.swfVersion);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(time)) << c.name;
        } else {
            EXPECT_EQ(time, c.expected) << c.name;
        }
        // The setter's answer must be the time it stored, and NaN has to be matched separately.
        EXPECT_TRUE(answer == time || (std::isnan(answer) && std::isnan(time))) << c.name;
    }
}

TEST(DateMethodsTest, LocalSettersWorkInTheZonesLocalTime)
{
    for (size_t zone = 0; zone < std::size(kZones); ++zone) {
        ScopedTimeZone scope(kZones[zone]);
        const double offset = kWinterOffset[zone] * kHour;
        // 31 January 2013, local midnight: one month on.
        double time = kLastOfJanuary2013 - offset;
        call(10, time, {1}, 7);
        EXPECT_EQ(call(2, time), 1) << kZones[zone];
        EXPECT_EQ(call(3, time), 28) << kZones[zone];
        // The time is set back before each step, because the setter before has moved it.
        time = kLastOfJanuary2013 - offset;
        call(10, time, {1}, 6);
        EXPECT_EQ(call(2, time), 2) << kZones[zone];
        EXPECT_EQ(call(3, time), 3) << kZones[zone];
        // Into summer time the local clock reading stays.
        time = kLastOfJanuary2013 - offset;
        call(10, time, {6}, 10);
        EXPECT_EQ(call(5, time), 0) << kZones[zone];
        // Midnight on 31 July is reached with the summer offset, although the start had the winter
        // one: in Berlin that is 22:00Z on the 30th, not 23:00Z.
        EXPECT_EQ(time, 1375228800000.0 - kSummerOffset[zone] * kHour) << kZones[zone];
        time = kLastOfJanuary2013 - offset;
        call(12, time, {15, 30}, 10);
        EXPECT_EQ(time, kLastOfJanuary2013 + 15.5 * kHour - offset) << kZones[zone];
        time = kLastOfJanuary2013 - offset;
        call(20, time, {5}, 10);
        EXPECT_EQ(call(0, time), 1905) << kZones[zone];
        time = kLastOfJanuary2013 - offset;
        call(9, time, {5}, 10);
        EXPECT_EQ(call(0, time), 5) << kZones[zone];
    }
}

TEST(DateMethodsTest, TheTimeWithinADayBefore1970IsKeptNegativeUpToSwf7)
{
    ScopedTimeZone scope("UTC");
    // 1969-12-31T23:59:59.999Z: setting the same date again.
    double time = -1;
    call(139, time, {31}, 8);
    EXPECT_EQ(time, -1);
    time = -1;
    call(139, time, {31}, 7);
    EXPECT_EQ(time, -1 - 86400000.0);
}

TEST(DateMethodsTest, SetTimeClipsAndAnInvalidDateAnswersNaN)
{
    ScopedTimeZone scope("Europe/Berlin");
    double time = 0;
    EXPECT_EQ(call(17, time, {8.64e15}), 8.64e15);
    EXPECT_EQ(call(17, time, {-8.64e15}), -8.64e15);
    // Fractions are cut off toward zero, so 1.9 becomes 1; -0.5 must become a plain 0 without a
    // minus sign, which a comparison with 0 could not tell.
    EXPECT_EQ(call(17, time, {1.9}), 1);
    EXPECT_TRUE(std::signbit(call(17, time, {-0.5})) == false);
    EXPECT_TRUE(std::isnan(call(17, time, {8.64e15 + 1})));
    // A time past the clip is stored as NaN as well as answered.
    EXPECT_TRUE(std::isnan(time));
    for (const int32_t getter : {0, 1, 2, 3, 4, 5, 6, 7, 8, 128, 136, 18}) {
        double invalid = NAN;
        EXPECT_TRUE(std::isnan(call(getter, invalid))) << getter;
    }
    EXPECT_EQ(text(NAN), "Invalid Date");
    EXPECT_TRUE(std::isnan(DateMethods::construct({8.64e15 + 1}, 10)));
    // A single argument is a time in milliseconds, not a year.
    EXPECT_EQ(DateMethods::construct({12345}, 10), 12345);
}

TEST(DateMethodsTest, IndicesThatNameNoMethodDoNothing)
{
    // The local methods end at 20 and the UTC ones start at 128. Of the latter, 144 to 146 would
    // match 16 to 18, which have no UTC form. The arguments are there to show that they leave the
    // time alone.
    for (const int32_t index : {-1, 21, 127, 144, 145, 146, 149, 255, 300}) {
        double time = 5;
        EXPECT_EQ(DateMethods::call(index, time, {1, 2, 3}, 10).kind, DateAnswer::kUndefined) << index;
        EXPECT_EQ(time, 5) << index;
    }
}

TEST(DateMethodsTest, NowIsRoundedToTheMillisecondAboveSwf7)
{
    ScopedTimeZone scope("Europe/Berlin");
    // 2014-03-04T08:05:00.0006Z.
    const FixedWallClock clock(timeval{1393920300, 600});
    EXPECT_EQ(DateMethods::construct({}, 8), 1393920300001.0);
    EXPECT_EQ(DateMethods::construct({}, 7), 1393920300000.6);
    EXPECT_EQ(DateMethods::currentTimeText(), "Tue Mar 4 09:05:00 GMT+0100 2014");
}

} // namespace
} // namespace coreplayer
