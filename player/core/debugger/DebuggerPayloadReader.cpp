/*
 * Moves one cursor forward through a message; the integer reads share a single little-endian
 * routine, and the failure flag, once set, stays set.
 */
#include "player/core/debugger/DebuggerPayloadReader.h"

#include <cstring>

namespace coreplayer {

uint64_t DebuggerPayloadReader::readLittleEndian(size_t width)
{
    if (remaining() < width) {
        m_failed = true;
        // Moving to the end drops the leftover bytes, so a later field cannot be read from the
        // middle of this one.
        m_at = m_length;
        return 0;
    }
    uint64_t value = 0;
    // The first byte is the lowest: 34 12 in hex reads as 0x1234.
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t(m_bytes[m_at + i]) << (8 * i);
    m_at += width;
    return value;
}

uint8_t DebuggerPayloadReader::readByte() { return uint8_t(readLittleEndian(1)); }
uint16_t DebuggerPayloadReader::readU16() { return uint16_t(readLittleEndian(2)); }
uint32_t DebuggerPayloadReader::readU32() { return uint32_t(readLittleEndian(4)); }
uint64_t DebuggerPayloadReader::readU64() { return readLittleEndian(8); }

std::string DebuggerPayloadReader::readText()
{
    // An empty text that has its 0 byte is no failure; only a text with no bytes left at all is.
    if (atEnd()) {
        m_failed = true;
        return {};
    }
    const uint8_t* start = m_bytes + m_at;
    const void* end = std::memchr(start, 0, remaining());
    const size_t count = end ? size_t(static_cast<const uint8_t*>(end) - start) : remaining();
    m_at += end ? count + 1 : count;
    return std::string(reinterpret_cast<const char*>(start), count);
}

void DebuggerPayloadReader::skip(size_t count)
{
    // Tested before the cursor moves, since moving it changes remaining().
    if (remaining() < count)
        m_failed = true;
    m_at += remaining() < count ? remaining() : count;
}

} // namespace coreplayer
