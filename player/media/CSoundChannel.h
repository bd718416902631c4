#pragma once

// A sound channel of the mixer, here with the fields a SOUNDINFO record fills;
// the mixer's own state arrives with the sound system.

#include <cstdint>

namespace coreplayer {

struct SoundEnvelopePoint {
    uint32_t position = 0;
    uint16_t leftLevel = 0;
    uint16_t rightLevel = 0;
};

struct CSoundChannel {
    static constexpr int32_t kKeptEnvelopePoints = 8;

    uint8_t syncFlags = 0;
    uint32_t inPoint = 0;
    uint32_t outPoint = 0;
    uint16_t loopCount = 0;
    uint8_t envelopePointCount = 0;
    SoundEnvelopePoint envelope[kKeptEnvelopePoints];
};

} // namespace coreplayer
