#pragma once

// What a texture asks of the renderer that owns it: the context's table
// and making it current, the renderer's format table, the largest size the
// driver takes, whether rows can be described by length, the draining of
// GL's errors after an upload, and drawing into the texture.

#include <cstdint>

#include "player/geom/SRect.h"
#include "player/gpu/GlTableSource.h"

namespace coreplayer {

class GLTexture;
class GPUTextureSource;
class TextureFormatTable;

class GLTextureHost : public GlTableSource {
public:
    virtual void makeCurrent() = 0;
    virtual const TextureFormatTable& textureFormats() const = 0;
    // Lowers each side to the largest the driver allows.
    virtual void clampTextureSize(int32_t& width, int32_t& height) const = 0;
    virtual bool hasUnpackRowLength() const = 0;
    // The last error GL had pending, 0 when none; reports running out of
    // memory to the player.
    virtual uint32_t checkGLErrors() = 0;
    // Draw into the texture's storage at its requested size, rectangles in
    // its pixels with rows as the host's draws count them: the colour
    // over the rectangle, or the source's rectangle over the destination
    // with the blend mode. False when nothing could be drawn.
    virtual bool fillTexture(GLTexture& texture, const SRECT& rect, uint32_t argb) = 0;
    virtual bool copyIntoTexture(GLTexture& texture, GPUTextureSource& source, const SRECT& sourceRect,
                                 const SRECT& destRect, int32_t blendMode) = 0;
};

} // namespace coreplayer
