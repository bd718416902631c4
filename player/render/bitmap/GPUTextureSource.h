#pragma once

// What the GPU renderer asks of anything it uploads as a texture. Bitmap
// cores answer with their size and do nothing else until the renderer's
// textures exist.

#include <cstdint>

namespace coreplayer {

class IGPURenderInterface;

class GPUTextureSource {
public:
    virtual ~GPUTextureSource() = default;

    // Uploads when needed, lod levels down, and binds to the unit; false
    // when no texture could be had, so that the draw is skipped.
    virtual bool bindTexture(IGPURenderInterface* renderer, int32_t unit, int32_t lod, int32_t filterMode)
    {
        return false;
    }
    virtual void unbindTexture(IGPURenderInterface* renderer, int32_t unit) {}
    // keep: the GL objects stay for a later upload.
    virtual void releaseTexture(IGPURenderInterface* renderer, bool keep) {}
    virtual int32_t textureWidth() const = 0;
    virtual int32_t textureHeight() const = 0;
    virtual uint32_t textureFlags(IGPURenderInterface* renderer) const { return 0; }
    virtual int32_t contentWidth() const { return textureWidth(); }
    virtual int32_t contentHeight() const { return textureHeight(); }
};

} // namespace coreplayer
