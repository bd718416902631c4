#pragma once

// The movie an MP3 file loaded as an event sound becomes: one frame whose
// only tag defines sound 1 (tag 1022, MP3 at 44.1 kHz, 16-bit stereo) over
// the file's bytes from its first frame on, with the sample count of its
// frames at 44.1 kHz. The tag reader then makes the sound like any other.

#include <cstdint>

namespace coreplayer {

class SwfWriter;

class LoadedSoundMovie {
public:
    static constexpr int32_t kSoundLoadTag = 1022;
    static constexpr uint16_t kSoundId = 1;
    // MP3, rate code 3, 16-bit, stereo.
    static constexpr uint8_t kFormatByte = 0x2f;
    static constexpr int32_t kOutputRate = 44100;

    // The header version of a movie the player makes for a payload of a
    // movie of this version.
    static uint8_t headerVersion(int32_t movieVersion);
    // The whole movie, its length patched.
    static void write(const uint8_t* data, int32_t length, int32_t movieVersion, SwfWriter& out);
    // The samples per channel of the consecutive frames from the first one
    // found, at 44.1 kHz, and where that frame starts (the whole data with 0
    // samples when no frame is found).
    static uint32_t outputSamples(const uint8_t* data, int32_t length, int32_t& firstFrame);
};

} // namespace coreplayer
