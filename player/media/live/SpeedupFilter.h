#pragma once

// What plays queued live audio slightly faster: the samples of a buffer are
// shortened in place, by 1 in every interval sample frames (interval 0
// changes nothing).

#include <cstdint>

#include "player/media/SpeakerOutputBuffer.h"

namespace coreplayer {

class SpeedupFilter {
public:
    virtual ~SpeedupFilter() = default;

    // The buffer's count sample frames shortened in place; answers the new
    // count, or the count needed when the buffer cannot hold the output.
    int32_t process(SpeakerOutputBuffer& buffer, int32_t count, int32_t interval, int32_t format)
    {
        return processSamples(reinterpret_cast<int16_t*>(buffer.data), count, interval, buffer.capacity, format);
    }
    // Copies up to max samples the filter still holds; answers their number.
    virtual int32_t remainder(int16_t* destination, int32_t max) = 0;
    // count sample frames of the format (16-bit, mono or stereo) in a buffer
    // of capacityBytes.
    virtual int32_t processSamples(int16_t* samples, int32_t count, int32_t interval, int32_t capacityBytes,
                                   int32_t format) = 0;
};

} // namespace coreplayer
