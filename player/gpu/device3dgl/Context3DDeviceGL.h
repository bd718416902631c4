#pragma once

// The OpenGL ES back end of the 3D device. It owns no GL context: it draws
// through the stage view's GL surface, inside a GLContextScope for every
// piece of GL work, measures what the GPU can do, chooses the profile,
// makes the GL-backed resources and framebuffers, and carries out each
// command with a cache of the GL state it set.

#include <cstdint>
#include <optional>
#include <string>

#include "host/eagl/GlApi.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3dgl/GLContextScope.h"
#include "player/gpu/device3dgl/GLStateCache.h"
#include "player/gpu/device3dgl/GLTextureFormats.h"

namespace coreplayer {

class Context3DFramebufferGL;
class Dudud3ASurface;
class GLTextureBinding;

class Context3DDeviceGL : public Context3DDevice {
public:
    // Bits of textureCompressionSupport.
    enum CompressionBits : uint32_t {
        kDxt1 = 0x01,
        kEtc1 = 0x02,
        kPvrtcRgb = 0x04,
        kEtc2Rgb = 0x08,
        kDxt5 = 0x10,
        kEtc1Alpha = 0x20,
        kPvrtcRgba = 0x40,
        kEtc2Rgba = 0x80,
    };
    static constexpr int32_t kRenderModeGL = 2;

    // Registers with the surface and makes the back buffer's framebuffer;
    // initialize comes before anything else. profile -1 lets initialize
    // choose.
    Context3DDeviceGL(Dudud3ASurface* surface, int32_t profile);
    ~Context3DDeviceGL() override;

    bool initialize() override;
    void releaseBackBuffer() override;
    void setReadbackRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height) override;
    void setReadbackPoint(uint32_t x, uint32_t y) override;
    bool execute() override;
    DeviceTexture* createTexture(int32_t width, int32_t height, int32_t format, bool optimizeForRenderToTexture,
                                 int32_t streamingLevels) override;
    DeviceCubeTexture* createCubeTexture(int32_t size, int32_t format, bool optimizeForRenderToTexture,
                                         int32_t streamingLevels) override;
    DeviceRectangleTexture* createRectangleTexture(int32_t width, int32_t height, int32_t format,
                                                   bool optimizeForRenderToTexture) override;
    DeviceVideoTexture* createVideoTexture() override;
    DeviceProgram* createProgram() override;
    DeviceIndexBuffer* createIndexBuffer(int32_t indexCount, int32_t bufferUsage) override;
    DeviceVertexBuffer* createVertexBuffer(int32_t numVertices, int32_t dwordsPerVertex, int32_t bufferUsage,
                                           int32_t instancesPerElement) override;
    bool present(View* view) override;
    bool drawToBitmapData(PlatformBitmap& bitmap) override;
    int32_t renderMode() const override { return kRenderModeGL; }
    // "OpenGL", and " (Context Failed)" when no scope opens.
    void driverInfo(std::string& text) const override;
    bool isContextLost() const override;
    int32_t maxBackBufferSize() const override { return m_glMaxSize; }
    uint32_t textureCompressionSupport() const override { return m_compressionSupport; }
    std::unique_ptr<DeviceFramebuffer> createFramebuffer(bool isBackBuffer) override;

    // ---- What the resources and framebuffers share ---------------------------

    Dudud3ASurface* surface() const { return m_surface; }
    const host::GlApi& gl() const;
    int32_t glesMajorVersion() const { return m_glesMajorVersion; }
    int32_t maxCubeTextureSize() const { return m_maxCubeTextureSize; }
    bool useBufferObjects() const { return m_useBufferObjects; }
    bool adrenoRebind() const { return m_adrenoRebind; }
    bool shadowBuffers() const { return m_shadowBuffers; }
    bool cubeNoMipWorkaround() const { return m_cubeNoMipWorkaround; }
    bool cubeDetachWorkaround() const { return m_cubeDetachWorkaround; }
    bool hasExtension(const char* name) const;
    const std::string& vendor() const { return m_vendor; }
    const std::string& renderer() const { return m_renderer; }
    const GLFormat& glFormat(int32_t formatId) const;

    // A scope for resource work (textures, buffers, programs).
    GLContextScope openResourceScope() const;
    // The same, unless the caller made a context of the share group current
    // itself (an upload worker's): then none.
    std::optional<GLContextScope> openUploadScope(bool contextCurrent) const;
    // Set before a draw on Adreno when the program changes.
    bool programSwitched() const { return m_programSwitched; }
    Context3DFramebufferGL* backBuffer() const;

    // The cache records that resource work invalidates.
    void forgetTextureUnit(int32_t unit) { m_cache.forgetTextureUnit(unit); }
    void forgetTexture(const GLTextureBinding* binding);
    void forgetArrayBuffer() { m_cache.arrayBuffer = 0; }
    void forgetElementBuffer() { m_cache.elementBuffer = 0; }
    void forgetProgram() { m_cache.program = 0; }
    uint32_t boundArrayBuffer() const { return m_cache.arrayBuffer; }
    uint32_t boundElementBuffer() const { return m_cache.elementBuffer; }
    void noteArrayBuffer(uint32_t id) { m_cache.arrayBuffer = id; }
    void noteElementBuffer(uint32_t id) { m_cache.elementBuffer = id; }
    // The framebuffer record: 0 the surface's own, kUnsetFramebuffer none.
    static constexpr uint32_t kUnsetFramebuffer = 0xffffffffu;
    uint32_t boundFramebuffer() const { return m_boundFramebuffer; }
    void setBoundFramebuffer(uint32_t name) { m_boundFramebuffer = name; }
    void forgetViewport() { m_lastViewportWidth = m_lastViewportHeight = kUnsetViewport; }
    void forgetScissor() { m_cache.forgetScissor(); }
    // After a clear outside the command's own: the masks it set.
    void forgetWriteMasks()
    {
        m_cache.depthMask = -1;
        m_cache.stencilWriteMask = -1;
        m_cache.colorMask = 0xffff;
    }

private:
    static constexpr int32_t kUnsetViewport = 16385;

    bool chooseProfile(const host::GlApi& gl, bool extended);
    void readCompressionSupport();
    void readVendorFlags();
    bool prepareCommand(bool changed, DeviceRenderState& state);
    void executeClear(const DeviceRenderState& state);
    void executeDraw(const DeviceRenderState& state);
    void bindTextures(const DeviceRenderState& state);
    void applyBlend(const DeviceRenderState& state);
    void applyCulling(const DeviceRenderState& state);
    void applyDepth(const DeviceRenderState& state);
    void applyStencil(const DeviceRenderState& state);
    void applyColorMask(const DeviceRenderState& state);
    void bindAttributes(const DeviceRenderState& state);
    void applyProgram(const DeviceRenderState& state);
    void applyScissor(const DeviceRenderState& state);
    bool drawsIntoSurface(const DeviceRenderState& state) const;

    Dudud3ASurface* m_surface;
    int32_t m_glesMajorVersion = 2;
    int32_t m_glMaxSize = 0;
    int32_t m_maxCubeTextureSize = 0;
    uint32_t m_compressionSupport = 0;
    bool m_useBufferObjects = false;
    bool m_adrenoRebind = false;
    bool m_shadowBuffers = false;
    bool m_cubeNoMipWorkaround = false;
    bool m_cubeDetachWorkaround = false;
    std::string m_vendor;
    std::string m_renderer;
    GLFormat m_formatTable[device3d::kFormatRows] = {};

    GLStateCache m_cache;
    int32_t m_lastViewportWidth = kUnsetViewport;
    int32_t m_lastViewportHeight = kUnsetViewport;
    uint32_t m_boundFramebuffer = kUnsetFramebuffer;
    bool m_offscreenOrientation = false;
    bool m_programSwitched = false;
    // Attribute indices GL takes, at most 16.
    int32_t m_maxVertexAttribs = 16;
};

} // namespace coreplayer
