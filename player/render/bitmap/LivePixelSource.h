#pragma once

// A live source of pixels a platform-backed core shows instead of memory of
// its own: a video plane, a camera, an animated image. The media code
// implements it; a core tells it when it starts and stops showing it.

#include <cstdint>

namespace coreplayer {

class LivePixelSource {
public:
    virtual void attach() = 0;
    virtual void detach() = 0;
    // The 0xAARRGGBB colour of the current frame at a point inside it;
    // false when no frame is available.
    virtual bool readPixel32(int32_t x, int32_t y, uint32_t& out) = 0;

protected:
    ~LivePixelSource() = default;
};

} // namespace coreplayer
