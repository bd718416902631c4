#pragma once

// A platform bitmap whose pixels live in a GL texture of a display context:
// a lock maps only its rectangle into a buffer of the CPU, which the last
// unlock uploads into the texture. The texture goes with a lost context
// and the bitmap is then empty until its owner makes it again.

#include <cstdint>

#include "host/eagl/GlApi.h"
#include "player/core/player/GLResourceNode.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "player/render/surface/HeapBitmapSurface.h"

namespace vyr {

class GLDisplayContext;

class GLTextureBitmap : public coreplayer::HeapBitmapSurface,
                        public coreplayer::GLResourceNode,
                        public coreplayer::GPUTextureSource {
public:
    // Creation flags these surfaces read.
    static constexpr uint32_t kTexture16Bit = 0x8;
    static constexpr uint32_t kNoCpuPixels = 0x10;
    static constexpr uint32_t kTextureIsSource = 0x2000;
    static constexpr uint32_t kRenderTarget = 0x4000;

    // Texture flags: the texture has transparency; the content is smaller
    // than the texture.
    static constexpr uint32_t kTextureTransparent = 0x4;
    static constexpr uint32_t kTextureLargerThanContent = 0x40;

    // The texture is made by createGLTexture, which the owner calls.
    GLTextureBitmap(TVgc::SpinLock& lock, GLDisplayContext& context, int32_t width, int32_t height, uint32_t flags);
    ~GLTextureBitmap() override;

    bool isValid() const override;
    void willPaint() override {}
    bool mapBits() override;
    void flushBits(bool discard) override;
    bool isGpuComposited() const override { return true; }

    virtual bool createGLTexture();
    virtual void releaseGLTexture();
    // filterMode 2 samples linearly, any other the nearest texel.
    bool bind(int32_t unit, int32_t filterMode);
    void unbind(int32_t unit);
    uint32_t texture() const { return m_texture; }
    uint32_t textureFormat() const { return m_textureFormat; }

    // GL resource node.
    void release() override { releaseGLTexture(); }
    bool restore() override { return createGLTexture(); }

    // GPU texture source.
    bool bindTexture(coreplayer::IGPURenderInterface*, int32_t unit, int32_t, int32_t filterMode) override;
    void unbindTexture(coreplayer::IGPURenderInterface*, int32_t unit) override { unbind(unit); }
    // Only the renderer's own teardown (no renderer) lets the texture go.
    void releaseTexture(coreplayer::IGPURenderInterface* renderer, bool) override;
    int32_t textureWidth() const override { return m_textureWidth; }
    int32_t textureHeight() const override { return m_textureHeight; }
    uint32_t textureFlags(coreplayer::IGPURenderInterface*) const override;
    int32_t contentWidth() const override { return width(); }
    int32_t contentHeight() const override { return height(); }

    // The texture side for a bitmap side: a power of two when the driver
    // needs one, then a multiple of 32.
    static int32_t textureSide(int32_t side, bool powerOfTwo);

protected:
    bool mapsOnlyLockedRect() const override { return true; }

    GLDisplayContext& displayContext() const { return m_context; }
    // False once the display context went before the bitmap: its end let go
    // of the bitmap's GL objects and of the bitmap, which asks it nothing
    // more.
    bool hasDisplayContext() const { return list() != nullptr; }
    const host::GlApi* gl() const;
    // The pixels are the renderer's, or there are none.
    bool hasNoCpuPixels() const;

private:
    bool chooseTextureFormat();
    bool makeTexture(const host::GlApi& gl);
    void freeRegion();

    GLDisplayContext& m_context;
    uint32_t m_texture = 0;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    GLenum m_textureFormat = GL_RGBA;
    GLenum m_filter = GL_NEAREST;
    uint8_t* m_region = nullptr;
};

} // namespace vyr
