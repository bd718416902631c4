/*
 * Checks the wall clock in milliseconds, the local zone's standard offset and the daylight saving
 * offset at a given time. The zone tests change the TZ variable of the whole process, so the
 * fixture saves it before each test and restores it afterwards.
 */
#include "vm/platform/VmTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace {

// 2021-07-01T12:00:00Z and 2021-01-15T12:00:00Z.
constexpr double kSummer = 1625140800000.0;
// The two instants lie in opposite halves of the year, so a zone that saves daylight at one of
// them does not at the other.
constexpr double kWinter = 1610712000000.0;

class TimeZone : public testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied because a later setenv may invalidate the pointer from getenv. The
        // flag keeps an unset TZ apart from an empty one, which the C library treats differently.
        if (const char* tz = std::getenv("TZ")) {
            m_hadZone = true;
            m_savedZone = tz;
        }
    }

    void TearDown() override
    {
        if (m_hadZone)
            setenv("TZ", m_savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    static void useZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        // The C library may keep using the previous zone until tzset reads TZ again.
        tzset();
    }

private:
    bool m_hadZone = false;
    std::string m_savedZone;
};

TEST(VmTime, MillisecondsAsIntegerAndAsDoubleAgree)
{
    // Two integer readings bracket the double, so the check holds even if the clock advances
    // between the calls.
    const int64_t before = razuvez::currentTimeMillis();
    const double asDouble = razuvez::currentTimeMillisAsDouble();
    const int64_t after = razuvez::currentTimeMillis();
    EXPECT_EQ(asDouble, std::floor(asDouble));
    EXPECT_LE(static_cast<double>(before), asDouble);
    EXPECT_LE(asDouble, static_cast<double>(after));
}

TEST_F(TimeZone, LocalOffsetIsTheZoneStandardOffset)
{
    struct Case {
        const char* zone;
        double offset;
    };
    // POSIX zone strings count hours west of Greenwich, so the sign flips: "IST-5:30" is 5.5 *
    // 3600000 = 19800000 ms east. Zones with a saving rule must give their standard offset
    // whatever the date of the run.
    const Case cases[] = {
        {"UTC0", 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 3600000},
        {"EST5EDT,M3.2.0,M11.1.0", -18000000},
        {"IST-5:30", 19800000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        useZone(c.zone);
        EXPECT_EQ(razuvez::localTimeZoneOffset(), c.offset);
    }
}

TEST_F(TimeZone, DaylightSavingOffsetIsTheZoneSavingOnlyWhileInForce)
{
    struct Case {
        const char* zone;
        double time;
        double offset;
    };
    // The expected value is the saving alone, without the standard offset: "AAA3BBB1" goes from
    // UTC-3 to UTC-1, so 2 * 3600000 = 7200000. In the <+1030> rule saving starts in October and
    // ends in April, so January is inside it.
    const Case cases[] = {
        {"UTC0", kSummer, 0},
        {"UTC0", kWinter, 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", kSummer, 3600000},
        {"CET-1CEST,M3.5.0,M10.5.0/3", kWinter, 0},
        {"EST5EDT,M3.2.0,M11.1.0", kSummer, 3600000},
        // Lord Howe Island saves half an hour, in the southern summer.
        {"Australia/Lord_Howe", kWinter, 1800000},
        {"Australia/Lord_Howe", kSummer, 0},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", kWinter, 1800000},
        // Two hours of saving, for a zone written as a rule.
        {"AAA3BBB1,M3.5.0,M10.5.0/3", kSummer, 7200000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " at " << c.time);
        useZone(c.zone);
        EXPECT_EQ(razuvez::daylightSavingOffset(c.time), c.offset);
    }
}

TEST_F(TimeZone, DaylightSavingOffsetOfAnUnconvertibleTimeIsZero)
{
    useZone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(razuvez::daylightSavingOffset(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(razuvez::daylightSavingOffset(std::numeric_limits<double>::infinity()), 0);
    // Finite, but far beyond a 64-bit integer, where a plain C++ conversion has no defined result.
    EXPECT_EQ(razuvez::daylightSavingOffset(1e300), 0);
}

} // namespace
