/*
 * Serves mono samples from a one-frame buffer: decode empties it, and nextFrame refills it while
 * moving the byte position through the record. Without a kit decoder from initFromRecord nothing
 * is delivered.
 */
#include "player/media/sound/NellymoserSoundDecoder.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {

void NellymoserSoundDecoder::initFromRecord(SoundData* record, bool reset)
{
    // The kit's decoder carries each frame's overlap into the next: a fresh
    // one starts the record again.
    NellymoserKit* kit = NellymoserKit::current();
    m_kitDecoder = kit ? kit->createDecoder() : nullptr;
    m_bufferRead = 0;
    m_bufferFill = 0;
    m_position = 0;
}

// A frame the kit refuses is heard as silence rather than as the previous one.
bool NellymoserSoundDecoder::nextFrame(bool decodeIt)
{
    const SoundData* sound = record();
    // The sum is widened so it cannot overflow, and a partial last frame is left unread: 100 bytes
    // of data hold one frame, since 64 + 64 passes 100.
    if (!m_kitDecoder || !sound->data || int64_t{m_position} + NellymoserKitDecoder::kFrameBytes > sound->dataLength)
        return false;
    if (decodeIt && !m_kitDecoder->decodeFrame(sound->data + m_position, m_buffer))
        std::memset(m_buffer, 0, sizeof(m_buffer));
    m_position += NellymoserKitDecoder::kFrameBytes;
    m_bufferRead = 0;
    m_bufferFill = NellymoserKitDecoder::kFrameSamples;
    return true;
}

int32_t NellymoserSoundDecoder::decode(void* destination, int32_t frames, int32_t flags)
{
    frames = std::max(frames, 0);
    if (!record())
        return 0;
    int16_t* samples = static_cast<int16_t*>(destination);
    int32_t delivered = 0;
    while (delivered < frames) {
        // A skip decodes no frame it passes whole: skipping 600 samples from an empty buffer
        // passes two frames undecoded, with 600 and 344 left, then decodes the third with 88 left.
        if (m_bufferRead == m_bufferFill && !nextFrame(destination || frames - delivered <= NellymoserKitDecoder::kFrameSamples))
            break;
        const int32_t count = std::min(frames - delivered, m_bufferFill - m_bufferRead);
        if (samples)
            std::memcpy(samples + delivered, m_buffer + m_bufferRead, size_t(count) * sizeof(int16_t));
        m_bufferRead += count;
        delivered += count;
    }
    if (samples)
        std::memset(samples + delivered, 0, size_t(frames - delivered) * sizeof(int16_t));
    return delivered;
}

} // namespace coreplayer
