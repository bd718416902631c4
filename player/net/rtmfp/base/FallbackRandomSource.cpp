/*
 * Takes one generator step per byte, so equal seeds give equal bytes; a null buffer passes only
 * with length zero.
 */
#include "player/net/rtmfp/base/FallbackRandomSource.h"

namespace coreplayer::rtmfp {

bool FallbackRandomSource::fill(uint8_t* buffer, uint32_t length)
{
    if (!buffer && length)
        return false;
    for (uint32_t i = 0; i < length; ++i)
        buffer[i] = uint8_t(m_generator.next());
    return true;
}

} // namespace coreplayer::rtmfp
