#pragma once

// The 4-byte header of an MPEG audio frame (versions 1, 2 and 2.5, layers I
// to III), for code that walks MP3 data frame by frame without decoding it.

#include <cstdint>

namespace coreplayer {

struct Mp3FrameInfo {
    int32_t frameBits = 0;
    int32_t samplesPerFrame = 0;  // 384, 576 or 1152
    int32_t versionIndex = 0;     // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
    int32_t sampleRateIndex = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    float durationMs = 0;
};

// False for anything but a valid header. Free-format frames are refused: their
// length cannot be told from the header.
bool parseMp3FrameHeader(const uint8_t* bytes, Mp3FrameInfo& info);

// Where the first valid frame starts that is the whole rest of the bytes or
// is followed by another valid header; -1 when there is none.
int32_t findMp3FramePair(const uint8_t* bytes, int32_t count);

} // namespace coreplayer
