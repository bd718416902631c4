#pragma once

// What a stream's decode pipeline tells the stream that plays it. The
// playing stream implements it; the pipeline and its buffers only call it.

#include <cstdint>

#include "player/media/PcmFormat.h"

namespace coreplayer {

class StreamEventSink {
public:
    // The sound output reached a format change: the PCM after it is in
    // this format, from the given stream time.
    virtual void audioFormatPlayed(uint32_t time, const PcmFormat& format) = 0;
    // The decoder's two reported values changed.
    virtual void mediaInfo(int32_t valueA, int32_t valueB) = 0;
    // type: 8 audio, 9 video.
    virtual void decoderError(int32_t type, int32_t code) = 0;
    // The video went on with another decoder after an error.
    virtual void decoderSwitched() = 0;
    virtual void videoEnded() = 0;
    // The decoder dropped the pictures it held.
    virtual void flushFrames() = 0;

protected:
    ~StreamEventSink() = default;
};

} // namespace coreplayer
