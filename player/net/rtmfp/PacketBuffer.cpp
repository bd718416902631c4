/*
 * Builds one outgoing packet or walks one decrypted packet, both in the same bytes, so starting
 * one destroys the other. Building runs from beginPacket through the chunk calls to finishHeader,
 * which puts the header in front and refuses further appends. Reading needs the packet in
 * receiveArea, then readHeader, then nextChunk until it stops returning kChunk.
 */
#include "player/net/rtmfp/PacketBuffer.h"

#include <cstring>

#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {

void PacketBuffer::beginPacket(uint32_t limit, bool startup)
{
    m_flags = startup ? uint8_t(kTimestamp | uint8_t(kStartupMode)) : uint8_t(kTimestamp);
    m_cursor = m_bytes + kHeadroom;
    m_length = 0;
    m_chunkStart = 0;
    m_building = true;
    const uint32_t most = kCapacity - kHeadroom;
    // Other packets are clamped to 8184 bytes, what is left of the capacity after the headroom.
    m_limit = startup ? kStartupChunkArea : (limit < most ? limit : most);
}

bool PacketBuffer::appendBytes(const uint8_t* bytes, uint32_t count)
{
    // Comparing with the room left, not adding to m_length, keeps a huge count from wrapping past
    // the test.
    if (!m_building || count > m_limit - m_length)
        return false;
    if (count)
        std::memcpy(m_cursor + m_length, bytes, count);
    m_length += count;
    return true;
}

bool PacketBuffer::beginChunk(uint32_t type)
{
    if (type > 0xFF || room() < kChunkHeader)
        return false;
    const uint8_t header[kChunkHeader] = {uint8_t(type), 0, 0};
    m_chunkStart = m_length;
    return appendBytes(header, kChunkHeader);
}

bool PacketBuffer::appendToChunk(const uint8_t* bytes, uint32_t count)
{
    if (!appendBytes(bytes, count))
        return false;
    // The length field is kept current after each append, high byte first: 300 bytes of payload
    // are stored as 0x01, 0x2C.
    const uint32_t payload = chunkPayloadLength();
    m_cursor[m_chunkStart + 1] = uint8_t(payload >> 8);
    m_cursor[m_chunkStart + 2] = uint8_t(payload);
    return true;
}

bool PacketBuffer::appendVluToChunk(uint64_t value)
{
    uint8_t encoded[kMaxVluBytes];
    return appendToChunk(encoded, encodeVlu(value, encoded));
}

void PacketBuffer::rollBackTo(uint32_t length)
{
    if (length >= m_length)
        return;
    m_length = length;
    // Only the start of the newest chunk is known. If its header survives, its length is
    // recomputed; if the cut falls before it, no chunk is open and beginChunk must come before
    // more payload.
    if (m_chunkStart + kChunkHeader <= m_length) {
        const uint32_t payload = chunkPayloadLength();
        m_cursor[m_chunkStart + 1] = uint8_t(payload >> 8);
        m_cursor[m_chunkStart + 2] = uint8_t(payload);
    } else if (m_chunkStart > m_length) {
        m_chunkStart = m_length;
    }
}

bool PacketBuffer::finishHeader(uint16_t timestamp, uint16_t echo, uint8_t** plain, uint32_t* length)
{
    if (!m_building)
        return false;
    // Fields are written backwards from the chunk area, so the last one comes first. With both
    // timestamps the header takes 5 of the 8 headroom bytes.
    uint8_t* start = m_cursor;
    if (m_flags & kTimestampEcho) {
        *--start = uint8_t(echo);
        *--start = uint8_t(echo >> 8);
    }
    if (m_flags & kTimestamp) {
        *--start = uint8_t(timestamp);
        *--start = uint8_t(timestamp >> 8);
    }
    *--start = m_flags;
    m_building = false;
    *plain = start;
    *length = uint32_t(m_cursor + m_length - start);
    return true;
}

bool PacketBuffer::readHeader(uint32_t length)
{
    m_building = false;
    m_endedCleanly = false;
    if (length == 0 || length > kCapacity)
        return false;
    uint32_t at = 1;
    m_flags = m_bytes[0];
    if (m_flags & kTimestamp) {
        if (length < at + 2)
            return false;
        m_timestamp = uint16_t(m_bytes[at] << 8 | m_bytes[at + 1]);
        at += 2;
    }
    if (m_flags & kTimestampEcho) {
        if (length < at + 2)
            return false;
        m_echo = uint16_t(m_bytes[at] << 8 | m_bytes[at + 1]);
        at += 2;
    }
    // The read range is set only on success; after a false result it still describes an earlier
    // packet, so nextChunk must not follow.
    m_readAt = at;
    m_readEnd = length;
    return true;
}

PacketBuffer::Read PacketBuffer::nextChunk(Chunk* chunk)
{
    if (m_readEnd - m_readAt < kChunkHeader) {
        m_endedCleanly = true;
        return Read::kEnd;
    }
    const uint8_t* header = m_bytes + m_readAt;
    const uint32_t payload = uint32_t(header[1] << 8 | header[2]);
    chunk->type = header[0];
    if (payload > m_readEnd - m_readAt - kChunkHeader) {
        // The rest of the packet is given up, so a call after kDamaged finds nothing left and
        // returns kEnd.
        m_readAt = m_readEnd;
        m_endedCleanly = chunk->type == 0x00 || chunk->type == 0xFF;
        return m_endedCleanly ? Read::kEnd : Read::kDamaged;
    }
    chunk->payload = header + kChunkHeader;
    chunk->length = payload;
    m_readAt += kChunkHeader + payload;
    return Read::kChunk;
}

} // namespace coreplayer::rtmfp
