#pragma once

// What the GL device draws into: a context's back buffer, normally the
// stage view's own framebuffer, which the surface sizes, multisamples and
// presents; otherwise, and for rendering into textures, a framebuffer
// object of its own with a colour texture (two for a double-buffered
// offscreen back buffer), multisample colour renderbuffers and depth and
// stencil renderbuffers. It also reads the back buffer back for
// drawToBitmapData.

#include <cstdint>

#include "host/eagl/GlApi.h"
#include "player/gpu/device3d/DeviceFramebuffer.h"

namespace coreplayer {

class Context3DDeviceGL;
class Dudud3ASurface;
class GLTextureBinding;

class Context3DFramebufferGL final : public DeviceFramebuffer {
public:
    Context3DFramebufferGL(Context3DDeviceGL* device, Dudud3ASurface* surface, bool isBackBuffer);
    ~Context3DFramebufferGL() override;

    bool isCompatible(const FramebufferShape& shape) const override;
    bool configure(const FramebufferShape& shape, bool isBackBuffer) override;
    void attachTexture(DeviceTextureBase* texture, int32_t face) override { attachColor(texture, face, 0); }
    void detachTexture(DeviceTextureBase* texture, int32_t face) override { detachColor(texture, face, 0); }
    void attachOutput(DeviceTextureBase* texture, int32_t face, int32_t output) override
    {
        attachColor(texture, face, output);
    }
    void detachOutput(DeviceTextureBase* texture, int32_t face, int32_t output) override
    {
        detachColor(texture, face, output);
    }

    // Output 0 or 1-3; fails while the output holds a texture, for another
    // device's or kind's texture, and for outputs 1-3 of a multisampled
    // framebuffer.
    bool attachColor(DeviceTextureBase* texture, int32_t face, int32_t output);
    bool detachColor(DeviceTextureBase* texture, int32_t face, int32_t output);

    bool allocate(const FramebufferShape& shape, bool isBackBuffer);
    // Binds it unless the device's record says it is bound; the first bind
    // clears a packed depth-stencil buffer once.
    bool bind();
    void unbind();
    void releaseGL();

    void setReadRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void setReadPoint(uint32_t x, uint32_t y);
    // The read rectangle to the read point of a bitmap's locked pixels,
    // rows placed for the surface to turn the bitmap upright.
    bool readPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes, bool opaque);
    // Into a surface texture: resolved when multisampled, else copied.
    void copyToTexture(GLuint texture);
    bool isSingleSampled() const { return !m_multisampled; }
    GLuint frontTexture() const { return m_colorTextures[1 - m_currentColor]; }
    void swap();

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t samples() const { return m_samples; }
    bool multisampled() const { return m_multisampled; }
    bool usesSurface() const { return m_usesSurface; }
    GLuint framebufferName() const { return m_framebuffer; }
    bool hasDepthStencil() const { return m_depthStencilBuffer != 0; }
    bool hasDepth() const { return m_depthBuffer != 0 || m_depthStencilBuffer != 0; }
    bool hasStencil() const { return m_stencilBuffer != 0 || m_depthStencilBuffer != 0; }

private:
    struct Shape {
        int32_t width = 0;
        int32_t height = 0;
        int32_t antiAlias = 0;
        int32_t depthAndStencil = 0;
        int32_t format = 0;
        int32_t flag = 0;
        bool operator==(const Shape&) const = default;
    };

    const host::GlApi& gl() const;
    Shape adjusted(const FramebufferShape& shape) const;
    bool allocateOnSurface(const Shape& shape);
    bool allocateOwn(const Shape& shape, bool isBackBuffer);
    GLuint makeColorTexture(GLenum internalFormat, GLenum pixelFormat, GLenum pixelType, int32_t width,
                            int32_t height);
    bool tryMultisampling(int32_t sampleLimit, int32_t width, int32_t height);
    void attachDepthAndStencil(int32_t width, int32_t height);
    GLuint makeRenderbuffer(GLenum format, int32_t samples, int32_t width, int32_t height);
    // The multisampled colour of the output into the texture.
    void resolve(GLuint texture, GLenum target, int32_t output);
    bool blitUsesApple() const;
    void readRows(uint8_t* pixels, int32_t height, int32_t rowBytes, int32_t readX, int32_t readY, int32_t columns,
                  int32_t rows, int32_t pointX, int32_t pointY);

    Context3DDeviceGL* m_device;
    Dudud3ASurface* m_surface;
    bool m_alignTo32;
    GLuint m_framebuffer = 0;
    GLuint m_colorTextures[2] = {};
    GLuint m_msaaColor[4] = {};
    GLuint m_stencilBuffer = 0;
    GLuint m_depthBuffer = 0;
    GLuint m_depthStencilBuffer = 0;
    int32_t m_currentColor = 0;
    bool m_multisampled = false;
    int32_t m_samples = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_usesSurface = false;
    bool m_allocated = false;
    Shape m_allocation;
    uint32_t m_readRect[4] = {};
    uint32_t m_readPoint[2] = {};
    GLTextureBinding* m_targets[4] = {};
    int32_t m_targetFaces[4] = {};
    GLenum m_drawBuffers[4] = {GL_COLOR_ATTACHMENT0, GL_NONE, GL_NONE, GL_NONE};
    bool m_drawBuffersDirty = true;
};

} // namespace coreplayer
