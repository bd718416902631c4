#pragma once

// ADPCM sound (codec 0x10): 2- to 5-bit codes in blocks of 4096 frames, each
// block opening with every channel's raw 16-bit sample and step index. 8-bit
// records are not decoded.

#include "player/media/sound/AdpcmBitReader.h"
#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

class AdpcmSoundDecoder : public SoundDecoder {
public:
    static constexpr int32_t kBlockFrames = 4096;

    // The part of a request past the data's end is silence; a skip (null
    // destination) answers the frames asked for.
    int32_t decode(void* destination, int32_t frames, int32_t flags) override;

protected:
    void initFromRecord(SoundData* record, bool reset) override;

private:
    struct Channel {
        int32_t predictor = 0;
        int32_t stepIndex = 0;
    };

    int32_t decodeFrames(int16_t* destination, int32_t frames);
    int16_t decodeCode(Channel& channel, uint32_t code) const;
    bool readCodeWidth();
    void skipFrames(int32_t frames);
    void skipByDecoding(int32_t frames);

    bool m_decodable = false;
    int32_t m_channels = 1;
    int32_t m_codeBits = 0;  // 0 until the data's first two bits are read
    uint32_t m_frameCounter = 0;
    Channel m_state[2];
    AdpcmBitReader m_reader;
    int16_t m_scratch[1024] = {};
};

} // namespace coreplayer
