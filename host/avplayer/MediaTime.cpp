#include "host/avplayer/MediaTime.h"

namespace host {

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
