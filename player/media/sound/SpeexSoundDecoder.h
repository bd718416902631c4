#pragma once

// Speex sound (codec 0xb0): wideband packets of 320 samples through libspeex,
// with the perceptual enhancer on; lost packets are concealed by libspeex.

#include <speex/speex_bits.h>

#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

class SpeexSoundDecoder : public SoundDecoder {
public:
    static constexpr int32_t kFrameSamples = 320;

    SpeexSoundDecoder();
    ~SpeexSoundDecoder() override;
    SpeexSoundDecoder(const SpeexSoundDecoder&) = delete;
    SpeexSoundDecoder& operator=(const SpeexSoundDecoder&) = delete;

    // The record carries new bytes: they join the bit stream at the next
    // decode.
    void reopen(SoundData* record) override { m_recordTaken = false; }
    // Frames really delivered, stopping where fewer than 20 bits remain or a
    // packet fails to decode; the rest of a request is silence.
    int32_t decode(void* destination, int32_t frames, int32_t flags) override;
    // A packet decoded with no bits: libspeex's loss concealment.
    int32_t conceal(void* destination, int32_t frames) override;
    // libspeex's activity value of the last packet.
    int32_t activity() const override;

protected:
    void initFromRecord(SoundData* record, bool reset) override;

private:
    void takeRecordBytes();
    bool decodeNextPacket();

    SpeexBits m_bits;
    void* m_state = nullptr;
    bool m_recordTaken = false;
    int16_t m_buffer[kFrameSamples] = {};
    int32_t m_bufferRead = 0;
    int32_t m_bufferFill = 0;
};

} // namespace coreplayer
