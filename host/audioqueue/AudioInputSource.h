#pragma once

// Where an input audio queue's samples come from: a capture device, or a
// file played in real time.

#include <cstddef>
#include <cstdint>

namespace host {

class AudioInputSource {
public:
    virtual ~AudioInputSource() = default;
    // Ready to give packets of that many 16-bit samples per channel at that
    // rate; false when the source cannot.
    virtual bool start(int32_t sampleRate, int32_t channels) = 0;
    virtual void stop() = 0;
    // Up to capacity bytes of whole frames of the sound that is due (got:
    // how many, 0 while none is); false once the source has nothing more
    // to give.
    virtual bool read(uint8_t* destination, size_t capacity, size_t& got) = 0;
};

} // namespace host
