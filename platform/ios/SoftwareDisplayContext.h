#pragma once

// The display context of the software render mode: the stage's screen
// bitmap, painted by the rasterizer, mirrored in one GL texture whose rows
// are uploaded as each paint's last unlock ends; a frame is presented by
// drawing that texture over the whole of the view's layer, through a
// framebuffer whose colour renderbuffer takes its storage from the layer.
//
// Every failing EGL or GL call is kept as the context's last error and
// makes the operation that met it answer false.

#include <cstdint>
#include <memory>

#include "host/eagl/EaglContext.h"
#include "player/core/player/DisplayContext.h"
#include "player/display/PlatformView.h"
#include "player/render/surface/HeapBitmapSurface.h"

namespace TVgc {
class TelemetryTarget;
}

namespace vyr {

class SoftwareDisplayContext : public coreplayer::DisplayContext, private coreplayer::SurfaceTexture {
public:
    // Flags of the screen bitmap: CPU pixels, uploaded at the last unlock.
    static constexpr uint32_t kScreenBitmapFlags = 0x4000 | coreplayer::kSurfaceUploadOnUnlock |
                                                   coreplayer::kSurfaceCpuAddressable;

    // Sets up GL for width x height at once; isReady tells whether that
    // worked. The context, layer and view outlive this one; lock is the
    // players' spin lock. The screen bitmap gets its pixels through
    // createScreenContext.
    SoftwareDisplayContext(TVgc::SpinLock& lock, std::shared_ptr<host::EaglContext> eagl, host::EaglLayer& layer,
                           const coreplayer::PlatformView& view, int32_t width, int32_t height, uint32_t format);
    ~SoftwareDisplayContext() override;

    bool isReady() const { return m_ready; }
    const host::GraphicsError& lastError() const { return m_error; }

    coreplayer::HeapBitmapSurface* screenBitmap() const { return m_screen.get(); }
    bool createScreenContext() { return m_screen->createContext(); }
    void releaseScreenContext() { m_screen->releaseContext(); }
    using DisplayContext::present;
    using DisplayContext::resize;
    // A new screen bitmap of the new size in the same format and new GL
    // objects; false when either could not be made.
    bool resize(int32_t width, int32_t height);
    // Shows the texture on the layer. False when a GL call failed, or an
    // upload failed since the last present (the frame shows older rows).
    bool present();
    // A CPU surface (flags must hold kSurfaceCpuAddressable) with its pixels,
    // or null.
    std::unique_ptr<coreplayer::PlatformBitmap> createPlatformBitmap(int32_t width, int32_t height, uint32_t format,
                                                                     uint32_t flags) override;
    // GL was set up as the context was made.
    bool setUp() override { return m_ready; }

    void setTelemetry(TVgc::TelemetryTarget* telemetry) { m_telemetry = telemetry; }

    int32_t textureWidth() const { return m_textureWidth; }
    int32_t textureHeight() const { return m_textureHeight; }
    uint32_t textureName() const { return m_texture; }
    uint32_t framebufferName() const { return m_framebuffer; }
    uint32_t renderbufferName() const { return m_renderbuffer; }

protected:
    int32_t bitmapWidth() override { return m_screen->width(); }
    int32_t bitmapHeight() override { return m_screen->height(); }
    bool viewIsFullScreen() override { return m_view.isFullScreen(); }
    void viewPixelSize(int32_t* width, int32_t* height) override;
    coreplayer::SRECT fullScreenContentRect() override;

private:
    const host::GlApi& gl() const { return m_eagl->gl(); }
    void uploadRows(const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t firstRow,
                    int32_t rowCount) override;
    void makeScreenBitmap(int32_t width, int32_t height, uint32_t format);
    bool setUpGl(int32_t width, int32_t height);
    bool setUpDrawable();
    bool setUpTexture(int32_t width, int32_t height);
    void tearDownGl();
    bool makeCurrent();
    bool drawTexture();
    bool fail(const host::GraphicsError& error);

    TVgc::SpinLock& m_spinLock;
    std::shared_ptr<host::EaglContext> m_eagl;
    host::EaglLayer& m_layer;
    const coreplayer::PlatformView& m_view;
    uint32_t m_framebuffer = 0;
    uint32_t m_renderbuffer = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_drawableWidth = 0;
    int32_t m_drawableHeight = 0;
    uint32_t m_texture = 0;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    std::unique_ptr<coreplayer::HeapBitmapSurface> m_screen;
    host::GraphicsError m_error;
    bool m_ready = false;
    bool m_uploadFailed = false;
    TVgc::TelemetryTarget* m_telemetry = nullptr;
};

} // namespace vyr
