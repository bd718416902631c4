#pragma once

// The platform's Nellymoser kit, installed by the platform layer: without
// one no Nellymoser sound decodes and the microphone encodes none.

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

class NellymoserKitEncoder {
public:
    static constexpr int32_t kFrameBytes = NellymoserKitDecoder::kFrameBytes;
    static constexpr int32_t kFrameSamples = NellymoserKitDecoder::kFrameSamples;

    virtual ~NellymoserKitEncoder() = default;
    // 256 mono samples into one 64-byte frame; false when the kit refused.
    virtual bool encodeFrame(const int16_t* samples, uint8_t* frame) = 0;
};

class NellymoserKit {
public:
    virtual ~NellymoserKit() = default;
    // Null when the decoder cannot be made.
    virtual std::unique_ptr<NellymoserKitDecoder> createDecoder() = 0;
    // Null when the encoder cannot be made.
    virtual std::unique_ptr<NellymoserKitEncoder> createEncoder() = 0;

    // The installed kit, or null.
    static NellymoserKit* current();
    // Answers the kit it replaces.
    static NellymoserKit* install(NellymoserKit* kit);
};

} // namespace coreplayer
