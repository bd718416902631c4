#pragma once

// The 4-byte header of an MPEG audio frame (versions 1, 2 and 2.5, layers I
// to III).

#include <cstdint>

namespace coreplayer {

struct MpegAudioHeader {
    int32_t frameLengthBits = 0;
    int32_t samplesPerFrame = 0;
    int32_t sampleRate = 0;
};

// False for anything but a valid frame header (sync, a known version, layer,
// bit rate and sample rate; the free-format rate has no frame length).
bool parseMpegAudioHeader(const uint8_t* bytes, MpegAudioHeader& out);

} // namespace coreplayer
