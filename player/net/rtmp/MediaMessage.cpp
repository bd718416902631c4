/*
 * Keeps the byte layout of a message's tag header and the life of its buffer. The payload size is
 * stored in the header, the capacity beside it, and s_liveBytes follows the capacity from create
 * to the destructor. Calls that grow a message get the new buffer first, so a refused allocation
 * leaves it as it was.
 */
#include "player/net/rtmp/MediaMessage.h"

#include <cstdlib>
#include <cstring>

namespace coreplayer {

std::atomic<int64_t> MediaMessage::s_liveBytes{0};

void MediaMessage::write24(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value >> 16);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value);
}

uint8_t* MediaMessage::allocateBuffer(uint32_t capacity)
{
    // Keeps capacity + 4 within 32 bits: 0xFFFFFFFB is the largest capacity accepted.
    if (capacity > UINT32_MAX - kPaddingSize)
        return nullptr;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(capacity) + kPaddingSize));
    if (buffer)
        std::memset(buffer + capacity, 0, kPaddingSize);
    return buffer;
}

MediaMessage* MediaMessage::create(uint32_t capacity)
{
    uint8_t* buffer = allocateBuffer(capacity);
    if (!buffer)
        return nullptr;
    auto* message = new MediaMessage();
    message->m_data = buffer;
    message->m_capacity = capacity;
    s_liveBytes.fetch_add(capacity, std::memory_order_relaxed);
    return message;
}

MediaMessage::~MediaMessage()
{
    s_liveBytes.fetch_sub(m_capacity, std::memory_order_relaxed);
    std::free(m_data);
}

bool MediaMessage::resize(uint32_t capacity)
{
    uint8_t* buffer = allocateBuffer(capacity);
    if (!buffer)
        return false;
    // Growing leaves the bytes between the old and the new capacity unset.
    std::memcpy(buffer, m_data, capacity < m_capacity ? capacity : m_capacity);
    std::free(m_data);
    // Signed, so shrinking from 100 to 40 adds -60.
    s_liveBytes.fetch_add(int64_t(capacity) - int64_t(m_capacity), std::memory_order_relaxed);
    m_data = buffer;
    m_capacity = capacity;
    return true;
}

bool MediaMessage::setDataSize(uint32_t size)
{
    // A smaller size keeps the buffer; only growth reallocates, which makes earlier data()
    // pointers stale.
    if (m_capacity < size && !resize(size))
        return false;
    setDataSizeField(size);
    return true;
}

void MediaMessage::setDataSizeField(uint32_t size)
{
    write24(m_tag + 1, size);
}

bool MediaMessage::append(const uint8_t* bytes, uint32_t count)
{
    const uint32_t old = dataSize();
    if (count > UINT32_MAX - old || !setDataSize(old + count))
        return false;
    if (count)
        std::memcpy(m_data + old, bytes, count);
    return true;
}

void MediaMessage::setTimestamp(uint32_t time)
{
    // The low 24 bits come first and the top byte last: 0x01020304 is stored as 02 03 04 01.
    write24(m_tag + 4, time);
    m_tag[7] = uint8_t(time >> 24);
}

MediaMessage* MediaMessage::clone(MediaMessage* target) const
{
    MediaMessage* copy = target ? target : create(m_capacity);
    if (!copy)
        return nullptr;
    // A target that cannot grow stays as it was rather than take a partial copy.
    if (copy->m_capacity < m_capacity && !copy->resize(m_capacity))
        return nullptr;
    // The whole capacity is copied, not just the payload. The marks, the list link and the user
    // fields stay the target's own.
    std::memcpy(copy->m_data, m_data, m_capacity);
    std::memcpy(copy->m_tag, m_tag, kTagHeaderSize);
    return copy;
}

MediaMessageKind MediaMessage::kind() const
{
    // Setting the mark bit folds both forms together: 8 and 40 are audio, 9 and 41 video.
    const uint8_t marked = type() | kRtmpFilterMark;
    if (marked == (kRtmpVideo | kRtmpFilterMark))
        return kMessageKindVideo;
    if (marked == (kRtmpAudio | kRtmpFilterMark))
        return kMessageKindAudio;
    return type() == 23 ? kMessageKindType23 : kMessageKindOther;
}

int32_t MediaMessage::codecId() const
{
    switch (kind()) {
    case kMessageKindAudio:
        return dataSize() ? m_data[0] >> 4 : -1;
    case kMessageKindVideo:
        return dataSize() ? m_data[0] & 0x0F : -1;
    default:
        return -1;
    }
}

} // namespace coreplayer
