#pragma once

// The platform's Nellymoser decoding kit, installed by the platform layer;
// without one no Nellymoser sound decodes.

#include <cstdint>
#include <memory>

namespace coreplayer {

class NellymoserKitDecoder {
public:
    static constexpr int32_t kFrameBytes = 64;
    static constexpr int32_t kFrameSamples = 256;

    virtual ~NellymoserKitDecoder() = default;
    // One 64-byte frame into 256 mono samples; false when the kit refused it.
    virtual bool decodeFrame(const uint8_t* frame, int16_t* samples) = 0;
};

class NellymoserKit {
public:
    virtual ~NellymoserKit() = default;
    // Null when the decoder cannot be made.
    virtual std::unique_ptr<NellymoserKitDecoder> createDecoder() = 0;

    // The installed kit, or null.
    static NellymoserKit* current();
    // Answers the kit it replaces.
    static NellymoserKit* install(NellymoserKit* kit);
};

} // namespace coreplayer
