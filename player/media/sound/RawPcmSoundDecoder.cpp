/*
 * Copies samples straight out of the record, with a frame position as its only moving state. Each
 * request is cut to the whole frames left in the data and to the record's sample count, and the
 * rest of the buffer is filled with silence.
 */
#include "player/media/sound/RawPcmSoundDecoder.h"

#include <algorithm>
#include <cstring>

namespace coreplayer {

void RawPcmSoundDecoder::initFromRecord(SoundData* record, bool reset)
{
    // Rewinds whatever reset says.
    m_frameSize = soundBytesPerFrame(record->format);
    m_position = 0;
    m_end = record->sampleCount;
}

int32_t RawPcmSoundDecoder::framesLeftInData() const
{
    const SoundData* sound = record();
    if (!sound || !sound->data)
        return 0;
    // A trailing partial frame is dropped: 10 bytes left at 4 bytes a frame count as 2 frames.
    const int64_t bytesLeft = int64_t{sound->dataLength} - int64_t{m_position} * m_frameSize;
    return static_cast<int32_t>(std::max<int64_t>(bytesLeft / m_frameSize, 0));
}

int32_t RawPcmSoundDecoder::decode(void* destination, int32_t frames, int32_t flags)
{
    const int32_t asked = std::max(frames, 0);
    int32_t produced = std::min(asked, framesLeftInData());
    if (m_end > 0)
        produced = std::min(produced, std::max(m_end - m_position, 0));
    if (destination) {
        const size_t copied = size_t(produced) * size_t(m_frameSize);
        if (produced > 0)
            std::memcpy(destination, record()->data + size_t(m_position) * size_t(m_frameSize), copied);
        // 8-bit samples are unsigned, so their silence is the midpoint 0x80.
        const int silence = soundIs16Bit(record() ? record()->format : 0) ? 0 : 0x80;
        std::memset(static_cast<uint8_t*>(destination) + copied, silence, size_t(asked) * size_t(m_frameSize) - copied);
    }
    m_position += produced;
    return produced;
}

} // namespace coreplayer
