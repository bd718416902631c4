#include "vm/platform/VmTime.h"

#include <sys/time.h>

#include <cmath>
#include <ctime>
#include <initializer_list>
#include <limits>

#include "vm/platform/WallClock.h"

namespace razuvez {

namespace {

// Daylight saving lasts less than a year: probing a month apart each way
// meets the zone's standard time within a year of any instant.
constexpr time_t kProbeStepSeconds = 30 * 24 * 3600;
constexpr int kProbeSteps = 12;

timeval wallClock() { return WallClock::current().now(); }

// Seconds of a time in milliseconds, truncated; false when time_t cannot hold them.
bool secondsOf(double timeMillis, time_t* seconds)
{
    const double value = std::trunc(timeMillis / 1000.0);
    if (!(value >= static_cast<double>(std::numeric_limits<time_t>::min())
          && value < static_cast<double>(std::numeric_limits<time_t>::max())))
        return false;
    *seconds = static_cast<time_t>(value);
    return true;
}

// The zone's offset from UTC, in seconds, at the standard-time instant
// nearest to the given one; false when there is none within a year.
bool standardOffsetNear(time_t seconds, long* offset)
{
    for (int step = 1; step <= kProbeSteps; ++step) {
        for (const time_t probe : {seconds - step * kProbeStepSeconds, seconds + step * kProbeStepSeconds}) {
            tm local{};
            if (localtime_r(&probe, &local) && local.tm_isdst == 0) {
                *offset = local.tm_gmtoff;
                return true;
            }
        }
    }
    return false;
}

} // namespace

int64_t currentTimeMillis()
{
    const timeval now = wallClock();
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

double currentTimeMillisAsDouble()
{
    const timeval now = wallClock();
    const double millis = (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1e6) * 1000.0;
    double integral = 0;
    std::modf(millis, &integral);
    return integral;
}

double localTimeZoneOffset()
{
    const time_t now = wallClock().tv_sec;
    tm local{};
    tm utc{};
    if (!localtime_r(&now, &local) || !gmtime_r(&now, &utc))
        return 0;
    // The UTC breakdown carries no daylight saving, so it is read back as local
    // standard time and only the zone's standard offset remains in the difference.
    const time_t localSeconds = mktime(&local);
    const time_t utcAsLocalSeconds = mktime(&utc);
    if (localSeconds == static_cast<time_t>(-1) || utcAsLocalSeconds == static_cast<time_t>(-1))
        return 0;
    return std::difftime(localSeconds, utcAsLocalSeconds) * 1000.0;
}

double daylightSavingOffset(double timeMillis)
{
    time_t seconds = 0;
    tm local{};
    if (!secondsOf(timeMillis, &seconds) || !localtime_r(&seconds, &local) || local.tm_isdst <= 0)
        return 0;
    long standardOffset = 0;
    if (!standardOffsetNear(seconds, &standardOffset))
        return 0;
    return static_cast<double>(local.tm_gmtoff - standardOffset) * 1000.0;
}

} // namespace razuvez
