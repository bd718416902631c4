#pragma once

// What the GL video textures and planes ask of the display context they
// belong to.

#include <cstdint>
#include <vector>

#include "host/eagl/GlApi.h"

namespace vyr {

class GLVideoPlane;

class VideoTextureHost {
public:
    virtual const host::GlApi& gl() = 0;
    // Texture sides must be powers of two.
    virtual bool videoTexturesPowerOfTwo() = 0;
    // Reads every pending GL error; the last one read, 0 for none.
    virtual uint32_t checkGLErrors() = 0;
    // The context's viewport over a target of the size, at scale 1.
    virtual void setVideoViewport(int32_t width, int32_t height) = 0;
    // A plane made on the context is about to go.
    virtual void videoPlaneGoing(const GLVideoPlane& plane) {}
    // Textures given up on another thread than the context's: the context
    // deletes them at its next draw.
    virtual void retireTextures(std::vector<GLuint> names) = 0;

protected:
    ~VideoTextureHost() = default;
};

} // namespace vyr
