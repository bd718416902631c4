/*
 * Multiplies the state in 16-bit halves and folds bits above 31 back in, since 2^31 leaves
 * remainder 1.
 */
#include "player/net/rtmfp/base/MinStdRandom.h"

namespace coreplayer::rtmfp {

uint64_t MinStdRandom::next()
{
    const uint64_t lo = (m_state & 0xFFFF) * 16807;
    const uint64_t hi = (m_state >> 16) * 16807;
    uint64_t t = lo + ((hi & 0x7FFF) << 16) + (hi >> 15);
    if (t >> 31)
        t -= 0x7FFFFFFF;
    m_state = t;
    return t;
}

} // namespace coreplayer::rtmfp
