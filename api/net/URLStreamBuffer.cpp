/*
 * Passes a load's bytes to script reads through one chained buffer; a chunk that would pass the
 * cap is refused whole, and a hold stops reads but not appends.
 */
#include "api/net/URLStreamBuffer.h"

#include <algorithm>

namespace coreplayer::api {

uint32_t URLStreamBuffer::available()
{
    return m_held ? 0 : uint32_t(std::min<uint64_t>(m_bytes.available(), UINT32_MAX));
}

void URLStreamBuffer::read(void* destination, uint32_t count)
{
    if (m_held || m_bytes.available() < count)
        throwEOFError();
    m_bytes.read(static_cast<uint8_t*>(destination), count, false);
}

bool URLStreamBuffer::append(const uint8_t* bytes, uint32_t count)
{
    if (m_bytes.available() + count > m_capBytes)
        return false;
    return m_bytes.write(bytes, count);
}

} // namespace coreplayer::api
