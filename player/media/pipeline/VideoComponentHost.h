#pragma once

// The playing stream's way to a platform video decoder (for AVC, which no
// software decoder of the player reads).

#include <cstdint>

namespace coreplayer {

class StreamDecoder;

class VideoComponentHost {
public:
    // A decoder holding one reference for the caller, or null when the
    // platform has none for the codec.
    virtual StreamDecoder* requestPlatformVideoComponent(int32_t videoCodec, int32_t audioFormat) = 0;

protected:
    ~VideoComponentHost() = default;
};

} // namespace coreplayer
