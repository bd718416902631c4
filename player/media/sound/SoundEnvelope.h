#pragma once

// A SWF sound envelope shaping one buffer of 44100 Hz 16-bit stereo frames:
// levels 0-32768 per channel, linear between the points.

#include <cstdint>

#include "player/media/CSoundChannel.h"

namespace coreplayer {

class SoundEnvelope {
public:
    static constexpr int32_t kFullLevel = 32768;

    SoundEnvelope(const SoundEnvelopePoint* points, int32_t count);

    // position: the buffer's first frame counted from the sound's start.
    void apply(int16_t* samples, int32_t frames, int64_t position) const;

private:
    struct Ramp {
        int64_t start[2];  // level << 15
        int64_t slope[2];  // per frame, << 15
        int32_t frames;
    };

    Ramp rampAt(int64_t position, int32_t framesLeft) const;
    static void shape(int16_t* samples, int32_t frames, int64_t value, int64_t slope);

    const SoundEnvelopePoint* m_points;
    int32_t m_count;
};

} // namespace coreplayer
