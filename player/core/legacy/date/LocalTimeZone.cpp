#include "player/core/legacy/date/LocalTimeZone.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "vm/platform/WallClock.h"

namespace coreplayer {

namespace {

constexpr double kHourMs = 3600000.0;

// The local breakdown of the whole second that holds the time; false for a
// time beyond what time_t or the system can break down.
bool localBreakdown(double time, tm& local)
{
    const double seconds = std::floor(time / 1000.0);
    if (!(std::fabs(seconds) < double(std::numeric_limits<int32_t>::max()) * 1e4))
        return false;
    const time_t instant = time_t(seconds);
    return localtime_r(&instant, &local) != nullptr;
}

} // namespace

double localTimeZoneAdjustment(double time)
{
    tm local{};
    if (!localBreakdown(time, local))
        return 0;
    return double(local.tm_gmtoff) * 1000.0 - (local.tm_isdst > 0 ? kHourMs : 0);
}

double daylightSavingAdjustment(double time)
{
    tm local{};
    return localBreakdown(time, local) && local.tm_isdst > 0 ? kHourMs : 0;
}

double getUtcTimeMs()
{
    const timeval now = razuvez::WallClock::current().now();
    return double(now.tv_sec) * 1000.0 + double(now.tv_usec) / 1000.0;
}

} // namespace coreplayer
