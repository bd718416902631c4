/*
 * Checks the date arithmetic, formatting, parsing and local-time conversion of DateMath without a
 * running core. Where possible the expected values come from glibc's timegm and gmtime_r, not from
 * DateMath itself. Tests that depend on local time first open a TimeZoneScope, which must stand
 * before any table that formats or converts, since the tables are evaluated where they are
 * declared. Invalid times are NaN throughout, so results that may be NaN are compared with
 * sameValue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <random>
#include <string>

#include "TimeZoneScope.h"
#include "vm/builtins/date/DateMath.h"

namespace razuvez {
namespace {

using Math = DateMath;

// Milliseconds of a UTC calendar reading, as glibc's timegm counts them.
double utcMillis(int year, int month, int day, int hours = 0, int minutes = 0, int seconds = 0)
{
    // Months count from 0 here as they do in DateMath, but tm_year counts from 1900. timegm
    // carries fields that are out of range and returns seconds, hence the factor of 1000.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month;
    fields.tm_mday = day;
    fields.tm_hour = hours;
    fields.tm_min = minutes;
    fields.tm_sec = seconds;
    return double(timegm(&fields)) * 1000.0;
}

std::string formatted(double t, int32_t kind)
{
    char16_t units[Math::kTextCapacity];
    // Starts at an impossible length, so a call that fails without setting it yields an empty text
    // and copies no unset units.
    int32_t length = -1;
    EXPECT_TRUE(Math::formatDate(t, kind, units, length));
    std::string text;
    for (int32_t i = 0; i < length; ++i)
        text += char(units[i]);
    return text;
}

double parsed(const char* text)
{
    std::u16string units;
    // Widens one byte at a time, which is right for ASCII texts like those used here.
    for (const char* p = text; *p; ++p)
        units += char16_t(*p);
    return Math::parseDate(units);
}

// Treats two NaNs as equal. It also takes -0 and 0 as the same, so a test that cares about the
// sign of zero must check it separately.
bool sameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(DateMathTest, UtcFieldsOfTheEdgeTimes)
{
    struct Case {
        double t;
        int year, month, date, weekDay, hours, minutes, seconds, ms;
    };
    // Time -1 is the last millisecond of 1969, which comes out right only if division rounds down
    // for negative times. The largest and smallest allowed times fall in the years 275760 and
    // -271821.
    const Case cases[] = {
        {-1, 1969, 11, 31, 3, 23, 59, 59, 999},
        {951782400000.0, 2000, 1, 29, 2, 0, 0, 0, 0},
        {0, 1970, 0, 1, 4, 0, 0, 0, 0},
        {Math::kMaxTimeValue, 275760, 8, 13, 6, 0, 0, 0, 0},
        {-Math::kMaxTimeValue, -271821, 3, 20, 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const double fields[] = {double(c.year), double(c.month), double(c.date), double(c.weekDay),
                                 double(c.hours), double(c.minutes), double(c.seconds), double(c.ms)};
        // The field constant is used directly as the array index, so the order above must follow
        // the constants, and kUtcFullYear has to be 0.
        for (int32_t index = Math::kUtcFullYear; index <= Math::kUtcMilliseconds; ++index)
            EXPECT_EQ(Math::getField(c.t, index), fields[index]) << c.t << " field " << index;
    }
}

// glibc's gmtime_r is the judge of the UTC calendar over the whole range.
TEST(DateMathTest, UtcFieldsAgreeWithGmtimeOverTheWholeRange)
{
    // A fixed seed makes every run draw the same times, so a failure can be repeated.
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> times(-Math::kMaxTimeValue, Math::kMaxTimeValue);
    for (int i = 0; i < 20000; ++i) {
        const double t = std::floor(times(random));
        // Rounds down and does not cut towards zero, which keeps the milliseconds between 0 and
        // 999 before 1970 as well: t = -1 gives second -1 and 999 ms.
        const time_t seconds = time_t(std::floor(t / 1000));
        std::tm judge{};
        ASSERT_NE(gmtime_r(&seconds, &judge), nullptr);
        const double ms = t - double(seconds) * 1000;
        EXPECT_EQ(Math::yearFromTime(t), judge.tm_year + 1900) << t;
        EXPECT_EQ(Math::monthFromTime(t), judge.tm_mon) << t;
        EXPECT_EQ(Math::dateFromTime(t), judge.tm_mday) << t;
        EXPECT_EQ(Math::weekDay(t), judge.tm_wday) << t;
        EXPECT_EQ(Math::hourFromTime(t), judge.tm_hour) << t;
        EXPECT_EQ(Math::minFromTime(t), judge.tm_min) << t;
        EXPECT_EQ(Math::secFromTime(t), judge.tm_sec) << t;
        EXPECT_EQ(Math::msFromTime(t), int32_t(ms)) << t;
        // Goes the other way: the judge's fields, put back together, must give exactly the time
        // they came from.
        const double day = Math::makeDay(judge.tm_year + 1900, judge.tm_mon, judge.tm_mday);
        EXPECT_EQ(Math::makeDate(day, Math::makeTime(judge.tm_hour, judge.tm_min, judge.tm_sec, ms)), t);
    }
}

TEST(DateMathTest, MakeDayCarriesMonthsAndDates)
{
    struct Case {
        double year, month, date;
        double sameAsYear, sameAsMonth, sameAsDate;
    };
    // 1900 is no leap year, so its February 29 is March 1. Month 13 of 2001 is February 2002, date
    // 0 is the last day of the month before, and month -1 is December of the year before.
    // Fractions are cut off before any carrying: 2001.9, 1.5 and 1.9 count as 2001, 1 and 1.
    const Case cases[] = {
        {1900, 1, 29, 1900, 2, 1},
        {2001, 13, 1, 2002, 1, 1},
        {2001, 0, 0, 2000, 11, 31},
        {2001, -1, 1, 2000, 11, 1},
        {2001.9, 1.5, 1.9, 2001, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Math::makeDay(c.year, c.month, c.date), Math::makeDay(c.sameAsYear, c.sameAsMonth, c.sameAsDate))
            << c.year << "-" << c.month << "-" << c.date;
    // 2000 is a leap year, so here February 29 is a day of its own.
    EXPECT_NE(Math::makeDay(2000, 1, 29), Math::makeDay(2000, 2, 1));
    // A single operand that is not finite is enough to make the result NaN, even when the others
    // are valid.
    for (double bad : {NAN, INFINITY, -INFINITY}) {
        EXPECT_TRUE(std::isnan(Math::makeDay(bad, 0, 1)));
        EXPECT_TRUE(std::isnan(Math::makeTime(0, bad, 0, 0)));
        EXPECT_TRUE(std::isnan(Math::makeDate(0, bad)));
    }
}

TEST(DateMathTest, ComposedTwoDigitYearsAreShiftedBy1900)
{
    // The shift looks at the whole part of the year: 99.5 counts as 99 and gives 1999, while 100
    // stays as it is. It reaches below zero too, with -1 giving 1899.
    const struct {
        double year;
        int expected;
    } cases[] = {{99, 1999}, {100, 100}, {-1, 1899}, {99.5, 1999}, {0, 1900}};
    for (const auto& c : cases) {
        const double t = Math::composeTime(true, c.year, 0, 1, 0, 0, 0, 0);
        EXPECT_EQ(Math::yearFromTime(t), c.expected) << c.year;
    }
    EXPECT_TRUE(std::isnan(Math::composeTime(true, NAN, 0, 1, 0, 0, 0, 0)));
}

TEST(DateMathTest, TimeClipKeepsWholeMillisecondsWithinTheLimit)
{
    // The limit itself is still valid, and one millisecond beyond it on either side is not.
    // Fractions are cut towards zero, so -0.5 becomes 0 and 1.9 becomes 1.
    const struct {
        double t;
        double expected;
    } cases[] = {
        {Math::kMaxTimeValue, Math::kMaxTimeValue}, {Math::kMaxTimeValue + 1, NAN}, {-Math::kMaxTimeValue - 1, NAN},
        {-0.5, 0},  {1.9, 1}, {INFINITY, NAN}, {NAN, NAN},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameValue(Math::timeClip(c.t), c.expected)) << c.t;
    // sameValue cannot tell -0 from 0, so the sign is checked here: cutting -0.5 must leave a
    // plain zero.
    EXPECT_FALSE(std::signbit(Math::timeClip(-0.5)));
}

TEST(DateMathTest, TextFormsInAZoneEightHoursWest)
{
    TimeZoneScope zone(kPacificZone);
    // Indexed by the kind of text, so the entries must stay in the order of the kind constants,
    // ending with kUtcText.
    const char* expected[] = {
        "Wed Dec 31 16:00:00 GMT-0800 1969",
        "Wed Dec 31 1969",
        "16:00:00 GMT-0800",
        "Wed Dec 31 1969 04:00:00 PM",
        "Wed Dec 31 1969",
        "04:00:00 PM",
        "Thu Jan 1 00:00:00 1970 UTC",
    };
    for (int32_t kind = 0; kind <= Math::kUtcText; ++kind)
        EXPECT_EQ(formatted(0, kind), expected[kind]) << kind;
    EXPECT_EQ(Math::timezoneOffsetMinutes(0), 480);
}

TEST(DateMathTest, TextFormsInAZoneFiveAndAHalfHoursEast)
{
    TimeZoneScope zone(kIndiaZone);
    // The offset is written as hours and minutes, +0530, and not as 330 minutes or 5.5 hours. Its
    // sign is the opposite of the one timezoneOffsetMinutes gives for the same zone.
    EXPECT_EQ(formatted(0, Math::kDateTimeText), "Thu Jan 1 05:30:00 GMT+0530 1970");
    EXPECT_EQ(formatted(0, Math::kTimeText), "05:30:00 GMT+0530");
    EXPECT_EQ(Math::timezoneOffsetMinutes(0), -330);
}

TEST(DateMathTest, TextFormsPadTimesButNotDatesOrYears)
{
    TimeZoneScope zone(kUtcZone);
    // On the twelve-hour clock both noon and midnight are written as 12, told apart by PM and AM,
    // and hour 23 becomes 11 PM. Hours, minutes and seconds get two digits, while dates and years
    // are written as they are, down to a year of 5 or -5. A NaN time gives the same text whatever
    // kind is asked for.
    const struct {
        double t;
        int32_t kind;
        const char* expected;
    } cases[] = {
        {12 * Math::kMsPerHour, Math::kLocaleDateTimeText, "Thu Jan 1 1970 12:00:00 PM"},
        {0, Math::kLocaleDateTimeText, "Thu Jan 1 1970 12:00:00 AM"},
        {Math::makeTime(9, 5, 7, 0), Math::kLocaleTimeText, "09:05:07 AM"},
        {Math::makeTime(23, 0, 0, 0), Math::kLocaleTimeText, "11:00:00 PM"},
        {Math::makeDate(Math::makeDay(5, 0, 1), 0), Math::kDateText, "Sat Jan 1 5"},
        {Math::makeDate(Math::makeDay(-5, 0, 1), 0), Math::kUtcText, "Sun Jan 1 00:00:00 -5 UTC"},
        {NAN, Math::kDateTimeText, "Invalid Date"},
        {NAN, Math::kLocaleTimeText, "Invalid Date"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatted(c.t, c.kind), c.expected) << c.t;
    char16_t units[Math::kTextCapacity];
    int32_t length = -1;
    // An unknown kind is refused and the length is left alone, unlike an invalid time, which still
    // produces a text.
    EXPECT_FALSE(Math::formatDate(0, 7, units, length));
    EXPECT_EQ(length, -1);
}

TEST(DateMathTest, ParserAcceptsAndRefusesTheListedForms)
{
    // In this zone local time is UTC, so texts that name no zone can be compared with utcMillis
    // directly.
    TimeZoneScope zone(kUtcZone);
    const double jan1 = utcMillis(2000, 0, 1);
    // An offset is subtracted: midnight at +0100 is 3600000 ms before midnight UTC, and +5 means
    // five hours. With slashes the month comes first unless the year leads, and two-digit years
    // belong to the 1900s, so 05 is 1905. A date past the month's end carries over, February 30,
    // 2001 being March 2. Month names and PM are accepted only in the exact short spelling, and a
    // second offset, a fraction of a second or a word left over makes the text invalid.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"Thu Jan 1 00:00:00 1970 UTC", 0},
        {"Thu Jan 1 00:00:00 GMT+0100 1970", -3600000},
        {"Jan 1 2000 +5", 946666800000.0},
        {"Jan 1 2000 UTC+0100", 946681200000.0},
        {"Jan 1, 2000", jan1},
        {"1/2/2000", utcMillis(2000, 0, 2)},
        {"2000/1/2", utcMillis(2000, 0, 2)},
        {"12/31/69", utcMillis(1969, 11, 31)},
        {"1/2/05", utcMillis(1905, 0, 2)},
        {"Jan 1 2000 10:30 PM", utcMillis(2000, 0, 1, 22, 30)},
        {"Jan 1 2000 12:15 AM", utcMillis(2000, 0, 1, 0, 15)},
        {"Feb 30 2001", utcMillis(2001, 2, 2)},
        {"Sat Jan 1 2000 10:30:15 PM", utcMillis(2000, 0, 1, 22, 30, 15)},
        {"2000-01-02", NAN},
        {"2000-01-02T00:00:00", NAN},
        {"jan 1 2000", NAN},
        {"Jan 1 2000 3 PM", NAN},
        {"Jan 1 2000 10:30 pm", NAN},
        {"", NAN},
        {"Jan 1 2000 +0100 +0200", NAN},
        {"January 1 2000", NAN},
        {"Thursday Jan 1 2000", NAN},
        {"Jan 1 2000 10:30:00.5", NAN},
        {"Jan 1 2000 (PST)", NAN},
        {"Jan 1 2000 X", NAN},
        {"Jan 1", NAN},
        {"Thu Dec 31 16:00:00 1969", utcMillis(1969, 11, 31, 16)},
        // More than ten digits, or more than a 32-bit signed number holds:
        // refused rather than read as a wrapped number.
        {"Jan 1 12345678901", NAN},
        {"Jan 1 2147483648", NAN},
        {"Jan 1 00000002000", NAN},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameValue(parsed(c.text), c.expected)) << c.text << " gave " << parsed(c.text);
    // The largest 32-bit signed number is still accepted as a year. The result is finite although
    // far past the time limit, so the parser does not clip.
    EXPECT_TRUE(std::isfinite(parsed("Jan 1 2147483647")));
}

TEST(DateMathTest, ParserReadsZoneLessTextsAsLocalTime)
{
    TimeZoneScope zone(kPacificZone);
    // GMT without an offset does not count as a zone, so midnight is taken as local and becomes
    // 8:00 UTC. The word UTC on the next line does count.
    EXPECT_EQ(parsed("Sat, 01 Jan 2000 00:00:00 GMT"), utcMillis(2000, 0, 1, 8));
    EXPECT_EQ(parsed("Thu Jan 1 00:00:00 1970 UTC"), 0);
    for (int32_t kind : {Math::kDateTimeText, Math::kUtcText}) {
        // Has no milliseconds, since the texts do not carry them and the round trip would lose
        // them.
        const double t = utcMillis(2013, 6, 4, 5, 6, 7);
        const std::string text = formatted(t, kind);
        EXPECT_EQ(parsed(text.c_str()), t) << text;
    }
    // A text with just a time of day names no date, so it cannot be read back.
    EXPECT_TRUE(std::isnan(parsed(formatted(0, Math::kTimeText).c_str())));
}

TEST(DateMathTest, LocalTimeAroundThePacificClockChanges)
{
    TimeZoneScope zone(kPacificZone);
    // In 2026 the clocks go forward on March 8 and back on November 1. 2:30 on March 8 does not
    // exist; read eight hours west it is 10:30 UTC, the same instant as 3:30 daylight time. 1:30
    // on November 1 happens twice, and the expected 9:30 UTC is the second, standard-time one.
    const struct {
        int month, day, hours, minutes;
        double expectedUtc;
    } cases[] = {
        // The skipped hour is read as standard time.
        {2, 8, 2, 30, utcMillis(2026, 2, 8, 10, 30)},
        {2, 8, 3, 30, utcMillis(2026, 2, 8, 10, 30)},
        {2, 8, 4, 0, utcMillis(2026, 2, 8, 11, 0)},
        // The repeated hour follows the plain formula.
        {10, 1, 1, 30, utcMillis(2026, 10, 1, 9, 30)},
        {5, 1, 12, 0, utcMillis(2026, 5, 1, 19, 0)},
    };
    for (const auto& c : cases) {
        // The local reading is put together as if it were UTC, and localToUtc then applies the
        // zone's offset.
        const double local = Math::makeDate(Math::makeDay(2026, c.month, c.day), Math::makeTime(c.hours, c.minutes, 0, 0));
        EXPECT_EQ(Math::localToUtc(local), c.expectedUtc) << c.month << "/" << c.day << " " << c.hours;
    }
    // Going back from the skipped half hour shows 3 and not 2, so that conversion does not return
    // the reading it began with.
    EXPECT_EQ(Math::getField(utcMillis(2026, 2, 8, 10, 30), Math::kHours), 3);
    EXPECT_EQ(Math::getField(utcMillis(2026, 5, 1, 19, 0), Math::kTimezoneOffset), 420);
}

TEST(DateMathTest, SettersKeepFieldsGivenAsNaN)
{
    TimeZoneScope zone(kUtcZone);
    // May 6, 2000, 07:08:09.010 UTC; every field differs from the others, so a mixed-up one would
    // show.
    const double t = utcMillis(2000, 4, 6, 7, 8, 9) + 10;
    // NaN stands for a field to keep. Hour 25 carries into the next day at 1:00, and a year past
    // the limit gives NaN. A year of 99 stays 99 here, whereas composeTime would make it 1999. An
    // invalid time stays invalid unless a year is given, which starts from January 1 at midnight.
    const struct {
        double result;
        double expected;
    } cases[] = {
        {Math::setTimeFields(t, true, 1, NAN, NAN, NAN), utcMillis(2000, 4, 6, 1, 8, 9) + 10},
        {Math::setTimeFields(t, false, NAN, NAN, 30, 5), utcMillis(2000, 4, 6, 7, 8, 30) + 5},
        {Math::setTimeFields(t, true, 25, NAN, NAN, NAN), utcMillis(2000, 4, 7, 1, 8, 9) + 10},
        {Math::setTimeFields(NAN, true, 1, 2, 3, 4), NAN},
        {Math::setDateFields(t, true, 1999, NAN, NAN), utcMillis(1999, 4, 6, 7, 8, 9) + 10},
        {Math::setDateFields(t, true, NAN, 0, 31), utcMillis(2000, 0, 31, 7, 8, 9) + 10},
        {Math::setDateFields(t, true, 99, NAN, NAN), Math::makeDate(Math::makeDay(99, 4, 6), Math::timeWithinDay(t))},
        {Math::setDateFields(NAN, true, NAN, 5, NAN), NAN},
        {Math::setDateFields(NAN, false, 2000, NAN, NAN), utcMillis(2000, 0, 1)},
        {Math::setDateFields(t, true, 275761, NAN, NAN), NAN},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameValue(c.result, c.expected)) << c.result << " expected " << c.expected;
}

// Values stored without clipping: every field and text operation ends.
TEST(DateMathTest, UnclippedValuesGiveSomeAnswer)
{
    TimeZoneScope zone(kPacificZone);
    for (double t : {INFINITY, -INFINITY}) {
        // For an infinite time each field is NaN except kTime, which returns the stored value
        // unchanged.
        for (int32_t index = 0; index < Math::kTime; ++index)
            EXPECT_TRUE(std::isnan(Math::getField(t, index))) << t << " field " << index;
        EXPECT_EQ(Math::getField(t, Math::kTime), t);
        for (int32_t kind = 0; kind <= Math::kUtcText; ++kind)
            EXPECT_EQ(formatted(t, kind), "Invalid Date");
    }
    // One day past the limit: it can still be written out as a date, but timeClip refuses it.
    const double beyond = Math::composeTime(true, 275760, 8, 14, 0, 0, 0, 0);
    EXPECT_EQ(formatted(beyond, Math::kUtcText), "Sun Sep 14 00:00:00 275760 UTC");
    EXPECT_TRUE(std::isnan(Math::timeClip(beyond)));
    const double huge = Math::composeTime(false, 1e308, 0, 1, 0, 0, 0, 0);
    // No exact values are checked for these sizes, where doubles lie far more than a millisecond
    // apart; what counts is that each call returns a number or a text.
    for (double t : {1e308, -1e308, huge, -huge, 1e20}) {
        for (int32_t index = 0; index <= Math::kTime; ++index)
            EXPECT_FALSE(std::isnan(Math::getField(t, index))) << t << " field " << index;
        for (int32_t kind = 0; kind <= Math::kUtcText; ++kind)
            EXPECT_FALSE(formatted(t, kind).empty());
        // The setters clip their result, so an oversized time does not survive a change to one of
        // its fields.
        EXPECT_TRUE(std::isnan(Math::setTimeFields(t, false, 1, NAN, NAN, NAN)));
    }
}

} // namespace
} // namespace razuvez
