#pragma once

// A-law and mu-law sound (codecs 0x70 and 0x80): the record's bytes go into a
// ring as they arrive and come out as 16-bit mono samples through the
// concealer, which also stands in for blocks that never arrive.

#include "player/media/sound/G711Concealer.h"
#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

class G711SoundDecoder : public SoundDecoder {
public:
    static constexpr int32_t kRingSize = 1280;

    explicit G711SoundDecoder(int32_t codec) : m_muLaw(codec == kSoundCodecMuLaw) {}

    // The record carries new bytes: they join the ring at the next decode.
    void reopen(SoundData* record) override { m_recordTaken = false; }
    // Never past what the ring holds: a short request is the caller's to
    // conceal.
    int32_t decode(void* destination, int32_t frames, int32_t flags) override;
    // Decodes what there is; with nothing, a concealed block of the last
    // block's size (no more than asked for).
    int32_t conceal(void* destination, int32_t frames) override;

protected:
    void initFromRecord(SoundData* record, bool reset) override;

private:
    void takeRecordBytes();
    int32_t ringSpace() const { return kRingSize - m_ringFill; }

    bool m_muLaw;
    bool m_recordTaken = false;
    uint8_t m_ring[kRingSize] = {};
    int32_t m_readPosition = 0;
    int32_t m_writePosition = 0;
    int32_t m_ringFill = 0;
    G711Concealer m_concealer;
};

} // namespace coreplayer
