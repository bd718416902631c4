#include "player/net/rtmfp/base/Vlu.h"

#include "player/net/rtmfp/base/ByteBuffer.h"

namespace coreplayer::rtmfp {

uint32_t encodeVlu(uint64_t value, uint8_t* destination)
{
    uint8_t groups[kMaxVluBytes];
    uint32_t count = 0;
    do {
        groups[count++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value);
    if (destination) {
        for (uint32_t i = 0; i < count; ++i)
            destination[i] = uint8_t(groups[count - 1 - i] | (i + 1 < count ? 0x80 : 0));
    }
    return count;
}

uint32_t decodeVlu(const uint8_t* start, uint64_t* value, const uint8_t* end)
{
    if (!start)
        return 0;
    uint64_t accumulated = 0;
    const uint8_t* at = start;
    for (;;) {
        if (end && at >= end)
            return 0;
        const uint8_t byte = *at++;
        if (accumulated >> 57)
            accumulated = UINT64_MAX;
        else
            accumulated = accumulated << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
    }
    if (value)
        *value = accumulated;
    return uint32_t(at - start);
}

uint32_t decodeVluLength(const uint8_t* start, uint32_t* count, const uint8_t* end)
{
    if (!end || end < start)
        return 0;
    uint64_t value = 0;
    const uint32_t consumed = decodeVlu(start, &value, end);
    if (!consumed || value > uint64_t(end - start - consumed))
        return 0;
    if (count)
        *count = uint32_t(value);
    return consumed;
}

bool appendVlu(uint64_t value, ByteBuffer* buffer)
{
    uint8_t encoded[kMaxVluBytes];
    return buffer && buffer->appendBytes(encoded, encodeVlu(value, encoded));
}

bool appendOption(uint64_t type, const uint8_t* value, uint32_t valueLength, ByteBuffer* buffer)
{
    if (!buffer)
        return false;
    const uint32_t before = buffer->length();
    const uint64_t length = uint64_t(encodeVlu(type, nullptr)) + valueLength;
    if (appendVlu(length, buffer) && appendVlu(type, buffer) && buffer->appendBytes(value, valueLength))
        return true;
    buffer->setLength(before);
    return false;
}

} // namespace coreplayer::rtmfp
