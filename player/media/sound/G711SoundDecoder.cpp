/*
 * Moves a record's bytes into a ring at most once and turns them into 16-bit samples on demand.
 * reopen() only marks the record as new; the copy happens at the next decode(), called directly or
 * through conceal(). m_ringFill tells a full ring from an empty one, since the read and write
 * positions are equal in both.
 */
#include "player/media/sound/G711SoundDecoder.h"

#include <algorithm>
#include <cstring>

#include "player/media/sound/G711Codec.h"

namespace coreplayer {

void G711SoundDecoder::initFromRecord(SoundData* record, bool reset)
{
    m_recordTaken = false;
    m_readPosition = 0;
    m_writePosition = 0;
    m_ringFill = 0;
    // Size 0 marks that no block has been decoded yet, so conceal() has nothing to repeat until
    // decode() sets a real size.
    m_concealer.init(0);
}

// A record that does not fit waits until the ring has room for all of it.
void G711SoundDecoder::takeRecordBytes()
{
    const SoundData* sound = record();
    if (m_recordTaken || !sound || !sound->data || sound->dataLength <= 0 || sound->dataLength > ringSpace())
        return;
    // The copy wraps at the ring's end: of 200 bytes at position 1200, 80 go to the end and 120 to
    // the start.
    const int32_t first = std::min(sound->dataLength, kRingSize - m_writePosition);
    std::memcpy(m_ring + m_writePosition, sound->data, size_t(first));
    std::memcpy(m_ring, sound->data + first, size_t(sound->dataLength - first));
    m_writePosition = (m_writePosition + sound->dataLength) % kRingSize;
    m_ringFill += sound->dataLength;
    m_recordTaken = true;
}

int32_t G711SoundDecoder::decode(void* destination, int32_t frames, int32_t flags)
{
    takeRecordBytes();
    const int32_t produced = std::clamp(frames, 0, m_ringFill);
    int16_t block[kRingSize];
    for (int32_t i = 0; i < produced; ++i) {
        const uint8_t code = m_ring[m_readPosition];
        block[i] = static_cast<int16_t>(m_muLaw ? muLawToLinear(code) : aLawToLinear(code));
        m_readPosition = (m_readPosition + 1) % kRingSize;
    }
    m_ringFill -= produced;
    if (produced > 0 && produced <= G711Concealer::kMaxFrameSize) {
        // A change of block size clears the concealer's history. Blocks above 990 samples bypass
        // it and come out undelayed.
        if (produced != m_concealer.frameSize())
            m_concealer.init(produced);
        m_concealer.addGoodFrame(block);
    }
    if (destination)
        std::memcpy(destination, block, size_t(produced) * sizeof(int16_t));
    return produced;
}

int32_t G711SoundDecoder::conceal(void* destination, int32_t frames)
{
    const int32_t decoded = decode(destination, frames, 0);
    if (decoded > 0 || m_concealer.frameSize() <= 0)
        return decoded;
    int16_t block[G711Concealer::kMaxFrameSize];
    m_concealer.concealLostFrame(block);
    // The concealer makes a whole block of its own size; a smaller request drops the rest.
    const int32_t produced = std::clamp(frames, 0, m_concealer.frameSize());
    if (destination)
        std::memcpy(destination, block, size_t(produced) * sizeof(int16_t));
    return produced;
}

} // namespace coreplayer
