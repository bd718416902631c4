#pragma once

// Uncompressed samples (codecs 0x00 and 0x30), copied as they are: the
// platform is little-endian, so both orders are the same bytes.

#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

class RawPcmSoundDecoder : public SoundDecoder {
public:
    // Never more frames than the data holds from the position on: the part of
    // the request past them is silence, and the answer counts only real frames.
    int32_t decode(void* destination, int32_t frames, int32_t flags) override;

protected:
    void initFromRecord(SoundData* record, bool reset) override;

private:
    int32_t framesLeftInData() const;

    int32_t m_frameSize = 1;
    int32_t m_position = 0;  // in frames
    int32_t m_end = 0;       // in frames; 0 = as far as the data goes
};

} // namespace coreplayer
