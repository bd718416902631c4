#pragma once

// Turns one buffer of a channel's frames, at the record's rate, width and
// channel count, into the mixer's 44100 Hz 16-bit stereo frames, in place.

#include <cstdint>

namespace coreplayer {

// The last frame of the previous buffer, for the averages across buffers.
struct SoundFrameMemory {
    bool valid = false;
    uint8_t frame[4] = {};
};

class SoundFrameConverter {
public:
    static constexpr int32_t kOutputFormat = 0x0f;  // 44100 Hz, 16-bit, stereo

    // buffer holds frames at the record's format and has room for the
    // converted ones; answers the output frames.
    static int32_t toOutput(uint8_t* buffer, int32_t frames, int32_t recordFormat, SoundFrameMemory& memory);

private:
    static void doubleRate(uint8_t* buffer, int32_t frames, int32_t recordFormat, const uint8_t* previous);
    static void widen(uint8_t* buffer, int32_t samples);
    static void duplicateChannels(int16_t* buffer, int32_t frames);
};

// The rate shift of a format word: 44100 Hz frames shifted right by it are
// the same time at the format's rate.
constexpr int32_t soundRateShift(int32_t format) { return 3 - ((format >> 2) & 3); }

} // namespace coreplayer
