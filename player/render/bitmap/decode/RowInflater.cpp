/*
 * Keeps one zlib inflate state across calls, so each read continues where the last one stopped in
 * the caller's input buffer, which must outlive the object.
 */
#include "player/render/bitmap/decode/RowInflater.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {

RowInflater::RowInflater(const uint8_t* data, int32_t length)
{
    m_stream.next_in = const_cast<uint8_t*>(data);
    m_stream.avail_in = uInt(std::max(length, 0));
    m_open = inflateInit2(&m_stream, 15) == Z_OK;
}

RowInflater::~RowInflater()
{
    if (m_open)
        inflateEnd(&m_stream);
}

bool RowInflater::read(uint8_t* out, uint32_t count, uint32_t& produced)
{
    produced = 0;
    if (!m_open)
        return false;
    m_stream.next_out = out;
    m_stream.avail_out = count;
    while (!m_ended && m_stream.avail_out > 0) {
        const int result = inflate(&m_stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            m_ended = true;
        } else if (result != Z_OK) {
            produced = count - m_stream.avail_out;
            return false;
        }
    }
    produced = count;
    // If the stream ends 10 bytes into a 16-byte row, avail_out is 6: those 6 bytes are zeroed and
    // produced still says 16.
    std::memset(m_stream.next_out, 0, m_stream.avail_out);
    return true;
}

} // namespace coreplayer
