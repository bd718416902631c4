#pragma once

// The renderer's half a texture needs, over a test's Mesa context: the
// fixture's context stays current, the format table and the largest size
// are the test's, GL's errors are drained as the renderer drains them.

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdint>

#include "player/gpu/renderer/GLTextureHost.h"
#include "player/gpu/renderer/TextureFormatTable.h"

namespace coreplayer {

class MesaTextureHost : public GLTextureHost {
public:
    explicit MesaTextureHost(GlTableSource& source) : m_source(source) {}
    const host::GlApi& gl() override { return m_source.gl(); }
    void makeCurrent() override {}
    const TextureFormatTable& textureFormats() const override { return formats; }
    void clampTextureSize(int32_t& width, int32_t& height) const override
    {
        width = std::min(width, maxSize);
        height = std::min(height, maxSize);
    }
    bool hasUnpackRowLength() const override { return rowLength; }
    uint32_t checkGLErrors() override
    {
        uint32_t last = 0;
        for (GLenum error = gl().glGetError(); error != GL_NO_ERROR; error = gl().glGetError())
            last = error;
        return last;
    }
    // Only a renderer draws into textures.
    bool fillTexture(GLTexture&, const SRECT&, uint32_t) override { return false; }
    bool copyIntoTexture(GLTexture&, GPUTextureSource&, const SRECT&, const SRECT&, int32_t) override { return false; }

    TextureFormatTable formats;
    int32_t maxSize = 1 << 20;
    bool rowLength = true;

private:
    GlTableSource& m_source;
};

} // namespace coreplayer
