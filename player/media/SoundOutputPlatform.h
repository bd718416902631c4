#pragma once

#include "player/media/SoundOutputBuffer.h"

#include <cstdint>

namespace coreplayer {

// The platform's half of the mixer: the device output the mixer opens,
// closes and submits its buffers to.
class SoundOutputPlatform {
public:
    virtual ~SoundOutputPlatform() = default;

    virtual void setSpeakerphone(int32_t value) = 0;
    virtual int32_t speakerphone() const = 0;
    virtual bool mayCloseWhenIdle() const = 0;
    virtual void applyPlaybackMode() = 0;
    virtual bool open() = 0;
    virtual bool close() = 0;
    // The output's format word, buffer count and buffer bytes, from the
    // mixer's requests.
    virtual void getFormat(int32_t* format, int32_t* bufferCount, int32_t* bufferBytes) = 0;
    virtual void shutdownOutput() = 0;
    virtual bool isOpen() const = 0;
    virtual void prepareBuffer(SoundOutputBuffer* buffer) = 0;
    virtual void lockBuffer(SoundOutputBuffer* buffer) = 0;
    virtual void submitBuffer(SoundOutputBuffer* buffer) = 0;
    virtual void tick(int32_t time) = 0;
};

} // namespace coreplayer
