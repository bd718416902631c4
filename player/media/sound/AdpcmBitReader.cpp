/*
 * Serves bit fields from bytes it does not own, its position being the buffered bits plus the next
 * byte pointer.
 */
#include "player/media/sound/AdpcmBitReader.h"

namespace coreplayer {

void AdpcmBitReader::init(const uint8_t* data, int32_t length)
{
    m_next = data;
    m_end = data ? data + (length > 0 ? length : 0) : data;
    m_accumulator = 0;
    m_bitCount = 0;
}

void AdpcmBitReader::fill()
{
    // Stops above 24 bits, where another byte would not fit; 25 or more cover a 16-bit read.
    while (m_bitCount <= 24 && m_next < m_end) {
        m_accumulator |= uint32_t(*m_next++) << (24 - m_bitCount);
        m_bitCount += 8;
    }
}

uint32_t AdpcmBitReader::read(int32_t count)
{
    fill();
    if (m_bitCount < count) {
        m_accumulator = 0;
        m_bitCount = 0;
        return 0;
    }
    const uint32_t value = m_accumulator >> (32 - count);
    m_accumulator <<= count;
    m_bitCount -= count;
    return value;
}

int32_t AdpcmBitReader::readSigned(int32_t count)
{
    const uint32_t value = read(count);
    const uint32_t sign = 1u << (count - 1);
    // Extends the sign: 16 bits of 0xFFFF give 0x7FFF - 0x8000 = -1.
    return int32_t(value ^ sign) - int32_t(sign);
}

// Long skips jump over whole bytes instead of shifting every bit through.
void AdpcmBitReader::skip(int64_t count)
{
    if (count > 32) {
        // Buffered bits lie before m_next, so they go first: with 27 buffered, skipping 100 leaves
        // 73, nine bytes and one bit.
        count -= m_bitCount;
        m_accumulator = 0;
        m_bitCount = 0;
        const int64_t bytes = count / 8;
        if (bytes >= m_end - m_next) {
            m_next = m_end;
            return;
        }
        m_next += bytes;
        count -= bytes * 8;
    }
    while (count > 0) {
        const int32_t piece = count > 16 ? 16 : int32_t(count);
        read(piece);
        count -= piece;
    }
}

} // namespace coreplayer
