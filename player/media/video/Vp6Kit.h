#pragma once

// The platform's VP6 decoding kit, installed by the platform layer; without
// one no VP6 picture decodes.

#include <cstdint>

namespace coreplayer {

class DecodedPicture;

class Vp6KitDecoder {
public:
    virtual ~Vp6KitDecoder() = default;
    virtual void setPostProcessing(int32_t level) = 0;
    // The coded size of a key frame's picture; false when it has none.
    virtual bool codedSize(const uint8_t* data, int32_t length, int32_t& width, int32_t& height) = 0;
    virtual bool decode(const uint8_t* data, int32_t length) = 0;
    // The decoder of the alpha pictures that go with this one's.
    virtual void attachAlpha(Vp6KitDecoder* alpha) = 0;
    // The last picture cut to width x height; null on failure.
    virtual const DecodedPicture* outputPicture(int32_t width, int32_t height) = 0;
};

class Vp6Kit {
public:
    virtual ~Vp6Kit() = default;
    // Null when the decoder cannot be made.
    virtual Vp6KitDecoder* createDecoder() = 0;

    static Vp6Kit* current();
    // Answers the kit it replaces.
    static Vp6Kit* install(Vp6Kit* kit);
};

} // namespace coreplayer
