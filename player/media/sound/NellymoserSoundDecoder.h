#pragma once

// Nellymoser sound (codecs 0x40, 0x50, 0x60): 64-byte frames of 256 mono
// samples, decoded through the installed kit.

#include <memory>

#include "player/media/sound/NellymoserKit.h"
#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

class NellymoserSoundDecoder : public SoundDecoder {
public:
    // Frames really delivered; the rest of a request is silence. Frames a
    // long skip passes whole are not decoded.
    int32_t decode(void* destination, int32_t frames, int32_t flags) override;

protected:
    void initFromRecord(SoundData* record, bool reset) override;

private:
    bool nextFrame(bool decodeIt);

    std::unique_ptr<NellymoserKitDecoder> m_kitDecoder;
    int16_t m_buffer[NellymoserKitDecoder::kFrameSamples] = {};
    int32_t m_bufferRead = 0;
    int32_t m_bufferFill = 0;
    int32_t m_position = 0;  // in bytes
};

} // namespace coreplayer
