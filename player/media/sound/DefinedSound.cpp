/*
 * Splits a movie's sound body into header values and the encoded bytes after them. describe() uses
 * the offset found by readHeader() and points the record into the caller's buffer without copying.
 */
#include "player/media/sound/DefinedSound.h"

#include <algorithm>

namespace coreplayer {

namespace {

constexpr int32_t kFixedFields = 5;
constexpr int32_t kSeekField = 2;

uint32_t readLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

bool DefinedSound::readHeader(const uint8_t* body, int32_t length, SoundData& out, int32_t& payloadOffset)
{
    if (!body || length < kFixedFields)
        return false;
    out.format = body[0];
    // A stored count above 2147483646 is cut to that value, so the signed field never turns
    // negative.
    out.sampleCount = int32_t(std::min<uint32_t>(readLe32(body + 1), INT32_MAX - 1));
    out.seekSamples = 0;
    payloadOffset = kFixedFields;
    // An MP3 body of 5 or 6 bytes is still accepted: seekSamples stays 0 and the payload starts at
    // 5.
    if (soundCodec(out.format) == kSoundCodecMp3 && length >= kFixedFields + kSeekField) {
        out.seekSamples = int16_t(uint16_t(body[5] | body[6] << 8));
        payloadOffset += kSeekField;
    }
    return true;
}

bool DefinedSound::describe(const uint8_t* body, int32_t length, SoundData& out)
{
    int32_t offset = 0;
    if (!readHeader(body, length, out, offset))
        return false;
    out.data = body + offset;
    out.dataLength = length - offset;
    out.complete = 1;
    return true;
}

} // namespace coreplayer
