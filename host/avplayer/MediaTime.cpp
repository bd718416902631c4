#include "host/avplayer/MediaTime.h"

#include <algorithm>
#include <cmath>

namespace host {

MediaTime MediaTime::fromSeconds(double seconds)
{
    if (std::isnan(seconds))
        return MediaTime{};
    // The largest doubles on either side that convert to int64.
    constexpr double kLargest = 9223372036854774784.0;
    const double micros = seconds * 1e6 + (seconds < 0 ? -0.5 : 0.5);
    return MediaTime{int64_t(std::clamp(micros, -kLargest, kLargest)), 1000000};
}

int32_t MediaTime::compare(const MediaTime& a, const MediaTime& b)
{
    if (!a.valid() || !b.valid())
        return a.valid() == b.valid() ? 0 : (a.valid() ? 1 : -1);
    // Cross-multiplied in 128 bits, so that no timescale loses precision.
    const __int128 left = __int128(a.value) * b.timescale;
    const __int128 right = __int128(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

} // namespace host
