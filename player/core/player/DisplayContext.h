#pragma once

// The base of the platform drawing surfaces a view draws into: the
// compositor bindings, the lock held around GPU drawing, and where the stage
// lands in a full-screen view with a fixed content size (scaled to fit,
// centred, the strips on either side reported as letterbox bars).

#include <cstdint>
#include <memory>

#include "player/geom/SRect.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

class GpuRenderer;
class IGPUCompositing;
class Dudud3ALayer;
class IVideoPlane;
class VideoSurface;
class PlatformBitmap;
class PlatformView;

class DisplayContext;

// Held around GL work on the view's context. Whoever takes it writes why
// and for whom (a display context, a 3D device), so that the next present
// or draw can tell whether another user touched the GL state since its own.
class DisplayGPULock : public TVgc::TMutex {
public:
    explicit DisplayGPULock(DisplayContext* context) : m_context(context) {}
    DisplayContext* context() const { return m_context; }
    int32_t value() const { return m_value; }
    const void* holder() const { return m_holder; }
    void setReason(int32_t reason, const void* holder)
    {
        m_value = reason;
        m_holder = holder;
    }

private:
    DisplayContext* m_context;
    int32_t m_value = 9;
    const void* m_holder = nullptr;
};

class DisplayContext {
public:
    // The content rectangle of a player with none: its xmin holds this.
    static constexpr int32_t kEmptyRectMarker = 0x7ffffff;
    // Why the view holds the GPU lock.
    static constexpr int32_t kLockPresenting = 4;
    static constexpr int32_t kLockRendering = 20;

    // Paints the view's display list into a region of the surface; the
    // view that owns the context sets it.
    class RegionPainter {
    public:
        virtual void paintRegion(const SRECT& region) = 0;

    protected:
        ~RegionPainter() = default;
    };

    DisplayContext();
    virtual ~DisplayContext();
    DisplayContext(const DisplayContext&) = delete;
    DisplayContext& operator=(const DisplayContext&) = delete;

    void setFlags(bool suspended, bool secondFlag);
    void bindSecondary(IGPUCompositing* compositing, int32_t value, const SRECT* bounds);
    // True when the surface must change for the size.
    virtual bool needsResize(int32_t width, int32_t height);
    // The number of letterbox bars (0 to 2); bars needs room for two.
    int32_t layoutRects(SRECT* stage, SRECT* content, SRECT* bars, SRECT* viewSize);

    static bool surfaceFormatCode(int32_t format, int32_t* code);
    static int32_t surfaceFormatFor(int32_t kind, bool withAlpha);
    static int32_t pixelFormatBits(int32_t format);

    // ---- What the view draws and presents through ----------------------------

    // What the display list draws into; null while there is none.
    virtual PlatformBitmap* surface() { return nullptr; }
    // The platform view the display list draws and presents through.
    virtual PlatformView* stageView() { return nullptr; }
    // The surface takes the size (in full screen the pixel size is the
    // screen's); false when it could not.
    virtual bool resize(const SRECT& size, const SRECT& pixelSize) { return false; }
    // The display list is painted into the region of the surface.
    virtual void drawRegion(int32_t x, int32_t y, int32_t width, int32_t height);
    // What was drawn since the last present is shown.
    virtual void present(int32_t flag) {}
    // False when the surface loses its pixels between frames: the whole
    // stage is drawn each time.
    virtual bool retainsContents() { return true; }
    // Null while the context draws in software.
    virtual GpuRenderer* gpuRenderer() { return nullptr; }
    // A plane of the context's own kind for a stage video; null when it
    // makes none (the view then makes one it draws itself). The caller owns it.
    virtual IVideoPlane* createVideoPlane() { return nullptr; }
    // A video texture a decoder uploads its pictures into and the GPU
    // renderer draws from, for creation flags asking for one; the caller
    // owns it. Null without one.
    virtual VideoSurface* createVideoTexture(int32_t width, int32_t height, uint32_t flags) { return nullptr; }
    virtual bool videoPlanesChanged() { return false; }
    virtual void invalidateVideoPlanes() {}
    // Shows the planes without the display list, for players that present
    // that way.
    virtual void renderWithoutDisplayList() {}
    // The planes it shows, drawn now into the frame its GPU renderer began,
    // below what the frame draws next; false when none was drawn.
    virtual bool drawPlanesInFrame() { return false; }
    // Stage video planes the context can show; 0 in software.
    virtual int32_t videoPlaneLimit() { return 0; }
    // The plane (null: none) shown at the index, 0 the lowest; 1 when the
    // context took it, anything else when the view must draw it itself.
    virtual int32_t setVideoPlane(IVideoPlane* plane, int32_t index) { return 0; }
    // A surface for the player's bitmaps, made to draw with this context;
    // null when the context makes none of that kind.
    virtual std::unique_ptr<PlatformBitmap> createPlatformBitmap(int32_t width, int32_t height, uint32_t format,
                                                                 uint32_t flags);
    // Readies a new context for drawing; false when it cannot draw, and its
    // maker deletes it. A context that readies itself as it is made answers
    // whether that worked.
    virtual bool setUp();
    // How the context shows the stage, as the 3D layer asks: 1 in software;
    // 2 (the GPU renderer) and 3 (direct, the software frame drawn through
    // GL) draw through the GPU, and only the platform's GL display contexts
    // answer them.
    virtual int32_t displayState() const { return 1; }
    // The layer that shows the Dudud3A of the index; null for none.
    virtual Dudud3ALayer* dudud3ALayer(int32_t) { return nullptr; }
    // False when the context cannot render now.
    virtual bool beginRender() { return true; }
    virtual void endRender() {}

    void setRegionPainter(RegionPainter* painter) { m_painter = painter; }
    // Set together when the GPU context must be made again; the next
    // resize check resizes and clears them.
    bool forceResize() const { return m_forceResize; }
    bool rebuild() const { return m_rebuild; }
    void setRebuildFlags(bool on)
    {
        m_forceResize = on;
        m_rebuild = on;
    }

    DisplayGPULock& lock() { return *m_lock; }
    double scale() const { return m_scale; }
    bool suspended() const { return m_suspended; }
    IGPUCompositing* secondaryCompositing() const { return m_secondaryCompositing; }
    int32_t secondaryValue() const { return m_secondaryValue; }
    bool hasSecondaryBounds() const { return m_hasSecondaryBounds; }
    const SRECT& secondaryBounds() const { return m_secondaryBounds; }

protected:
    // The surface's bitmap size, the view's state and the player's
    // full-screen content rectangle, from the platform surface.
    virtual int32_t bitmapWidth() = 0;
    virtual int32_t bitmapHeight() = 0;
    virtual bool viewIsFullScreen() = 0;
    virtual void viewPixelSize(int32_t* width, int32_t* height) = 0;
    virtual SRECT fullScreenContentRect() = 0;

    void setScale(double scale) { m_scale = scale; }

private:
    IGPUCompositing* m_secondaryCompositing = nullptr;
    SRECT m_secondaryBounds{0, 0, 0, 0};
    int32_t m_secondaryValue = 0;
    bool m_hasSecondaryBounds = false;
    bool m_suspended = false;
    bool m_secondFlag = false;
    RegionPainter* m_painter = nullptr;
    bool m_forceResize = false;
    bool m_rebuild = false;
    DisplayGPULock* m_lock;
    double m_scale = -1.0;
};

} // namespace coreplayer
