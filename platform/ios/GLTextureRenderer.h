#pragma once

// What the textures the GPU draws into ask of the gpu render mode's
// renderer for their fills and scrolls: it draws into the bitmap, pushed as
// a layer over whatever the renderer is drawing, in the renderer's own
// frames.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {
class GPUTextureSource;
}

namespace vyr {

class GLRenderTextureBitmap;

class GLTextureRenderer {
public:
    virtual ~GLTextureRenderer() = default;

    virtual void fillRect(GLRenderTextureBitmap& bitmap, const coreplayer::SRECT& rect, uint32_t colour) = 0;
    // The whole bitmap takes the colour.
    virtual void clear(GLRenderTextureBitmap& bitmap, uint32_t colour) = 0;
    // In one frame on the bitmap over the destination rectangle, the
    // texture's pixels as a bitmap fill scaled by the renderer's
    // super-sampling factor and moved by (translateX, translateY), texture
    // rows counted from GL's first; false when the fill could not be
    // prepared.
    virtual bool drawTexture(GLRenderTextureBitmap& bitmap, const coreplayer::SRECT& destination,
                             coreplayer::GPUTextureSource& texture, int32_t translateX, int32_t translateY) = 0;
};

} // namespace vyr
