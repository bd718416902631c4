#include "player/net/rtmp/ChunkStream.h"

namespace coreplayer {

uint32_t readBigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void writeBigEndian32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
}

void ChunkStream::clearStarved()
{
    std::lock_guard<std::mutex> hold(m_starvedLock);
    m_starved = false;
}

void ChunkStream::setStarved()
{
    std::lock_guard<std::mutex> hold(m_starvedLock);
    m_starved = true;
}

bool ChunkStream::isStarved()
{
    std::lock_guard<std::mutex> hold(m_starvedLock);
    return m_starved;
}

void ChunkStream::dropMessage()
{
    if (message)
        message->release();
    message = nullptr;
    transferred = 0;
}

uint32_t ChunkStream::storedStreamId() const
{
    const uint8_t* field = header + kStreamIdField;
    return uint32_t(field[3]) << 24 | uint32_t(field[2]) << 16 | uint32_t(field[1]) << 8 | field[0];
}

uint32_t ChunkStream::storedExtended() const
{
    return readBigEndian32(extended);
}

uint32_t ChunkStream::storedTimeValue() const
{
    const uint32_t field = storedTimestampField();
    return field == kExtendedMark ? storedExtended() : field;
}

void ChunkStream::storeTimeValue(uint32_t value)
{
    if (int32_t(value) > int32_t(0xFFFFFE)) {
        MediaMessage::write24(header + kTimestampField, kExtendedMark);
        writeBigEndian32(extended, value);
    } else {
        MediaMessage::write24(header + kTimestampField, value);
        writeBigEndian32(extended, 0);
    }
}

} // namespace coreplayer
