/*
 * The reads compare against m_end before they move the position and report failure through their
 * result, so the caller decides how to raise the error.
 */
#include "vm/abc/AbcCursor.h"

#include <cstring>

namespace razuvez {

namespace {

constexpr uint32_t kU30Limit = 1u << 30;
constexpr int kMaxU32Bytes = 5;

} // namespace

bool AbcCursor::readByte(uint8_t& value)
{
    if (m_position >= m_end)
        return false;
    value = *m_position++;
    return true;
}

bool AbcCursor::readU32(uint32_t& value)
{
    value = 0;
    for (int i = 0; i < kMaxU32Bytes; ++i) {
        uint8_t byte;
        if (!readByte(byte))
            return false;
        // Bytes AC 02 give 0x2C | 2 << 7 = 300. A fifth byte ends the loop even with its top bit
        // set.
        value |= uint32_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80))
            break;
    }
    return true;
}

bool AbcCursor::readU30(uint32_t& value)
{
    return readU32(value) && value < kU30Limit;
}

bool AbcCursor::readDouble(double& value)
{
    if (bytesLeft() < sizeof(double))
        return false;
    uint64_t bits = 0;
    // Goes from the highest byte down, so the result does not depend on the host's byte order.
    for (int i = sizeof(double) - 1; i >= 0; --i)
        bits = bits << 8 | m_position[i];
    m_position += sizeof(double);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool AbcCursor::skip(uint32_t length, const uint8_t*& start)
{
    // Comparing lengths avoids forming a pointer beyond the end.
    if (length > bytesLeft())
        return false;
    start = m_position;
    m_position += length;
    return true;
}

} // namespace razuvez
