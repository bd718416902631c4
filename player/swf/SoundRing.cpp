/*
 * Copies bytes into and out of the ring, whose free space starts m_held bytes past m_readAt; read
 * is a peek followed by a skip.
 */
#include "player/swf/SoundRing.h"

#include <algorithm>

namespace coreplayer {

bool SoundRing::write(const uint8_t* bytes, int32_t n)
{
    if (n < 0 || n > kCapacity - m_held)
        return false;
    // Both positions wrap at kCapacity: with m_readAt 9990 and 15 bytes held, writing starts at
    // index 5.
    for (int32_t i = 0, at = (m_readAt + m_held) % kCapacity; i < n; ++i, at = (at + 1) % kCapacity)
        m_data[size_t(at)] = bytes[i];
    m_held += n;
    return true;
}

int32_t SoundRing::peek(uint8_t* into, int32_t n, int32_t offset) const
{
    if (offset < 0 || offset >= m_held)
        return 0;
    const int32_t count = std::min(n, m_held - offset);
    for (int32_t i = 0; i < count; ++i)
        into[i] = m_data[size_t((m_readAt + offset + i) % kCapacity)];
    return count;
}

int32_t SoundRing::read(uint8_t* into, int32_t n)
{
    const int32_t count = peek(into, n);
    skip(count);
    return count;
}

void SoundRing::skip(int32_t n)
{
    // Clamped, so skipping more than is held just empties the ring.
    const int32_t count = std::clamp(n, 0, m_held);
    m_readAt = (m_readAt + count) % kCapacity;
    m_held -= count;
}

} // namespace coreplayer
