#pragma once

// What a texture asks of the renderer that owns it: the context's table
// and making it current, the renderer's format table, the largest size the
// driver takes, whether rows can be described by length, and the draining
// of GL's errors after an upload.

#include <cstdint>

#include "player/gpu/GlTableSource.h"

namespace coreplayer {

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
};

} // namespace coreplayer
