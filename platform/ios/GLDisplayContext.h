#pragma once

// The OpenGL ES display context of the GPU render modes: it owns the link to
// the platform's GL context, applies the framebuffer configuration, keeps a
// small cache of binding state (framebuffer, viewport, scissor) so that the
// frame's path issues no redundant calls, serialises its GL work under the
// view's GPU lock, tells its resources when the context is lost or restored
// and reports what GPU it runs on. The render modes' concrete contexts
// complete it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ios/BlitPlane.h"
#include "platform/ios/BlitProgramSet.h"
#include "platform/ios/GLDisplayHost.h"
#include "platform/ios/GLDisplayPlatform.h"
#include "platform/ios/GLTargetPool.h"
#include "platform/ios/VideoTextureHost.h"
#include "platform/ios/gl/FramebufferChoiceHost.h"
#include "platform/ios/gl/FramebufferConfigChoice.h"
#include "player/core/player/DisplayContext.h"
#include "player/core/player/GLDrawableConfig.h"
#include "player/core/player/GLResourceList.h"
#include "player/geom/SRect.h"
#include "player/gpu/GLRendererHost.h"
#include "player/gpu/GLStateCache.h"

namespace coreplayer {
class PlatformBitmap;
}

namespace vyr {

class BlitProgramHolder;
class GLDudud3APlane;
class GLQueuedVideoPlane;
class GLTextureRenderer;

class GLDisplayContext : public coreplayer::DisplayContext,
                         public coreplayer::GLResourceList,
                         public coreplayer::GLStateCache,
                         public coreplayer::GLRendererHost,
                         public VideoTextureHost,
                         private FramebufferChoiceHost {
public:
    // Reasons written into the view's GPU lock.
    static constexpr int32_t kLockReconfigure = 0;
    static constexpr int32_t kLockPresent = 4;
    static constexpr int32_t kLockDescribeRenderer = 14;
    static constexpr int32_t kLockScratchTexture = 16;

    static constexpr uint32_t kDirtyFramebuffer = 1;
    static constexpr uint32_t kDirtyViewportScale = 2;
    static constexpr uint32_t kDirtyViewport = 4;
    static constexpr uint32_t kDirtyScissor = 8;
    static constexpr uint32_t kDirtyAll = 15;

    // The platform (null when the view client made none, or its
    // initialisation failed: it is dropped) is initialised from the
    // drawable's description at once.
    GLDisplayContext(GLDisplayHost& host, std::unique_ptr<GLDisplayPlatform> platform, int32_t width,
                     int32_t height);
    ~GLDisplayContext() override;

    // 2 gpu, 1 direct.
    virtual int32_t engineKind() const = 0;
    // What the view's display list is drawn into; none until the render
    // mode's context makes it.
    virtual coreplayer::PlatformBitmap* screenBitmap() { return nullptr; }
    // The renderer that fills and scrolls the textures the GPU draws into;
    // only the gpu render mode has one.
    virtual GLTextureRenderer* textureRenderer() { return nullptr; }
    // A surface whose pixels the CPU addresses (flags must hold
    // kSurfaceCpuAddressable), or null.
    std::unique_ptr<coreplayer::PlatformBitmap> createPlatformBitmap(int32_t width, int32_t height, uint32_t format,
                                                                     uint32_t flags) override;
    // The platform was initialised as the context was made; without it
    // nothing can be drawn.
    bool setUp() override { return m_platform != nullptr; }
    // The screen's pixels: a copy read back from the GPU where the screen
    // is drawn there, else a view of the screen bitmap that keeps it locked
    // while it lives; null without a screen bitmap.
    std::unique_ptr<coreplayer::PlatformBitmap> snapshotScreen();
    // The gpu render mode's renderer draws into the context's textures and
    // carries the pixels of those it uploads; no other context has one.
    virtual bool hasGpuRenderer() const { return false; }

    // The view's side of the context: it draws into the screen bitmap,
    // resizes when the drawable asks for it, shows the frame by presenting
    // it and redraws the whole stage when the drawable keeps no pixels.
    coreplayer::PlatformBitmap* surface() override { return screenBitmap(); }
    bool needsResize(int32_t width, int32_t height) override { return prepareResize(width, height); }
    void present(int32_t) override { presentFrame(); }
    bool retainsContents() override { return m_retainedBacking; }
    // What the display list draws through; none until the context's maker
    // gives it one, which outlives the context.
    coreplayer::PlatformView* stageView() override { return m_stageView; }
    void setStageView(coreplayer::PlatformView* view) { m_stageView = view; }

    // The GPU renderer's view of the context. The screen's layer is the gpu
    // render mode's screen bitmap; no other context has one.
    const host::GlApi& gl() override { return m_platform->gl(); }
    Capabilities rendererCapabilities() override;
    void lockGpu(int32_t reason) override;
    void unlockGpu() override { lock().unlock(); }
    coreplayer::RenderLayer* screenLayer() override { return nullptr; }
    void setAntiAliasLevel(int32_t factor) override { setAntiAliasLevel(factor, true); }
    void markStateDirty() override { invalidateGLState(); }
    coreplayer::CorePlayer* player() override { return m_host.player(); }
    std::unique_ptr<coreplayer::GLTextureTarget> makeTextureTarget() override { return makeFramebufferTarget(); }

    virtual bool initializeGL();
    virtual void releaseGL();
    // GL loss and restoration of the resource list run the context's own.
    void releaseAll() override { releaseGL(); }
    bool restoreAll() override { return initializeGL(); }

    bool reconfigure(bool reselect, bool releaseFirst) override;
    // Whether a resize is needed for the size; false when the player could
    // not describe the drawable.
    bool prepareResize(int32_t width, int32_t height);
    bool resizeDrawable(int32_t width, int32_t height);
    void updateDrawableSize();

    void invalidateGLState() { m_dirty = kDirtyAll; }
    // The binding cache as a render surface uses it.
    void bindFramebuffer(uint32_t name) override { bindFramebuffer(name, false); }
    void forgetFramebuffer(uint32_t name) override { invalidateFramebuffer(name); }
    void setViewportAndScissor(const coreplayer::SRECT& rect) override;
    void markDirty() override { invalidateGLState(); }
    void bindFramebuffer(uint32_t name, bool force);
    void invalidateFramebuffer(uint32_t name);
    void setViewport(const coreplayer::SRECT& rect, float scale);
    void setViewportSize(int32_t width, int32_t height, float scale);
    void setScissor(const coreplayer::SRECT* rect) override;
    void setScissorReference(int32_t width, int32_t height, bool enabled) override;
    bool bindScreenFramebuffer(bool prepareTarget, const coreplayer::SRECT* rect, bool setViewport,
                               int32_t attachFlag);
    // Reads every pending GL error; GL_OUT_OF_MEMORY tells the player of a
    // GPU failure (once). The last error read, 0 for none.
    uint32_t checkGLErrors() override;
    // True when no error was pending.
    bool drainGLErrors();

    virtual void clearBackground();
    // "OpenGLES2," followed by the renderer and version when the context
    // can be made current.
    bool describeRenderer(std::string& text);
    bool makeCurrent() override;

    // Shows the frame drawn since the last present, unless no drawable is
    // there or a 3D plane presents it; a frame that cannot be bound or
    // resolved is not swapped.
    void presentFrame();
    // The state every user of the GL context expects: no program, texture,
    // buffer or attribute array bound or enabled, blending, culling, depth,
    // stencil and scissor tests off, every channel written.
    void resetGLState();
    void clearBuffers(bool clearDepth, bool clearStencil, int32_t stencilValue, float red, float green, float blue,
                      float alpha, float depthValue) override;
    // The plane's current frame onto the bound framebuffer; false when the
    // frame could not be readied or the plane has no texture.
    bool drawVideoTexture(BlitPlane& plane);
    BlitProgramSet& blitPrograms();

    // The stage video planes: the context makes its own, shows the one at
    // index 0 under the stage, and tells the view when its area changed.
    coreplayer::IVideoPlane* createVideoPlane() override;
    // For the video texture flag and a size: a decoder-fed video texture on
    // the context's resource list, prepared; null when it cannot be.
    coreplayer::VideoSurface* createVideoTexture(int32_t width, int32_t height, uint32_t flags) override;
    static constexpr uint32_t kVideoTextureFlag = 0x1000;
    bool videoPlanesChanged() override;
    // One plane, the one drawn under the stage.
    int32_t videoPlaneLimit() override { return 1; }
    // Only a plane the context made is taken.
    int32_t setVideoPlane(coreplayer::IVideoPlane* plane, int32_t index) override;
    GLQueuedVideoPlane* videoPlane() const { return m_videoPlanes[0]; }
    // The first plane's frame and queue onto the bound framebuffer; true
    // when a plane was drawn, or a 3D plane lies below the stage.
    bool drawPlanes();
    // The video textures' side of the context.
    bool videoTexturesPowerOfTwo() override { return m_platform && m_platform->powerOfTwoTexturesOnly(); }
    void setVideoViewport(int32_t width, int32_t height) override;
    void videoPlaneGoing(const GLVideoPlane& plane) override;
    void retireTextures(std::vector<GLuint> names) override;
    // A 3D plane shows the frames itself: the context's present does nothing.
    void setDudud3APresenting(bool presenting) { m_dudud3APresenting = presenting; }
    bool dudud3APresenting() const { return m_dudud3APresenting; }
    // The Dudud3A planes made over the context, and the one of layer 0,
    // which the Dudud3A places; a new one of layer 0 replaces the old.
    void setDudud3APlane(GLDudud3APlane* plane);
    GLDudud3APlane* dudud3APlane() const { return m_dudud3APlane; }
    int32_t dudud3APlaneCount() const { return m_dudud3APlaneCount; }
    coreplayer::Dudud3ALayer* dudud3ALayer(int32_t index) override;
    // What the 3D layer asked of the screen's framebuffer: anti-aliasing,
    // and the samples the platform takes at its next present.
    void requestDudud3ASamples(bool antiAlias, int32_t samples)
    {
        m_dudud3AAntiAlias = antiAlias;
        m_dudud3ASamples = samples;
    }
    bool dudud3AAntiAlias() const { return m_dudud3AAntiAlias; }
    int32_t dudud3ASamples() const { return m_dudud3ASamples; }

    GLDisplayPlatform* platformContext() const { return m_platform.get(); }
    GLDisplayHost& displayHost() const { return m_host; }
    const float* projection() const { return m_projection; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    bool retainedBacking() const { return m_retainedBacking; }
    void setRetainedBacking(bool retained) { m_retainedBacking = retained; }
    bool drawThroughTarget() const { return m_drawThroughTarget; }
    const coreplayer::GLDrawableConfig& drawable() const { return m_drawable; }
    uint32_t dirty() const { return m_dirty; }
    uint32_t boundFramebuffer() const { return m_boundFramebuffer; }
    bool scissorEnabled() const override { return m_scissorEnabled; }
    bool scissorEmpty() const override { return m_scissorEmpty; }
    const coreplayer::SRECT& scissor() const override { return m_scissor; }
    // Off-screen targets for the bitmaps the GPU draws into: a pooled one of
    // the kind that wastes the least, or a new one; null when none can be
    // made.
    std::unique_ptr<coreplayer::GLTextureTarget> acquireFramebufferTarget(int32_t kind, int32_t width, int32_t height);
    void recycleFramebufferTarget(std::unique_ptr<coreplayer::GLTextureTarget> target);
    const GLTargetPool& targetPool() const { return m_targetPool; }

    // A texture of at least width x height for reading parts of a render
    // target back; it only grows. 0 when it could not be made.
    uint32_t ensureScratchTexture(int32_t width, int32_t height);
    uint32_t scratchTexture() const { return m_scratchTexture; }
    int32_t scratchWidth() const { return m_scratchWidth; }
    int32_t scratchHeight() const { return m_scratchHeight; }
    // Where a bitmap drawn into without the renderer is drawn, in GL's rows;
    // partial when only a part of it is.
    void setTargetRect(const coreplayer::SRECT& rect, bool partial)
    {
        m_targetRect = rect;
        m_targetRectPartial = partial;
    }
    const coreplayer::SRECT& targetRect() const { return m_targetRect; }
    bool targetRectPartial() const { return m_targetRectPartial; }

    // The framebuffer set the screen is drawn through, made by applying a
    // configuration that draws through it.
    GLScreenTarget* screenTarget() const { return m_target.get(); }
    void setScreenTarget(std::unique_ptr<GLScreenTarget> target) { m_target = std::move(target); }

    const FramebufferConfigChoice& framebufferChoice() const { return m_choice; }

protected:
    // The framebuffer configuration: the choice for the drawable and its
    // application, and the level of a stage quality.
    virtual bool chooseFramebufferConfigs();
    virtual bool applyFramebufferConfig();
    virtual bool setAntiAliasLevel(int32_t quality, bool apply);
    // The applied configuration draws through the screen target.
    virtual bool targetActive() const { return m_choice.targetActive(); }
    // The context's GL objects went: nothing is configured.
    virtual void forgetConfiguration() { m_choice.forget(); }
    // A new off-screen target of the platform, for the pool.
    virtual std::unique_ptr<coreplayer::GLTextureTarget> makeFramebufferTarget();
    // The render mode's last work on the frame before the swap.
    virtual void beforeSwap() = 0;
    virtual void drawBeforeSwap() = 0;

    GLDisplayHost& host() const { return m_host; }
    const host::GlApi& gl() const { return m_platform->gl(); }

private:
    // It runs the render mode's last steps before the swap and reads the
    // screen bitmap's size.
    friend class GLDudud3APlane;
    class LockScope;

    // The GL objects go; the configuration's state too when asked (never
    // from the destructor, which can no longer ask the concrete context).
    void releaseObjects(bool forgetConfiguration);
    void reportGpuFailureOnce() override;
    void reportGpuInformation();
    FramebufferWants wants();

    // The choice's view of the context and its platform.
    std::span<const FramebufferConfig> configurations(int32_t surfaceKind) override;
    bool takeContextLost() override { return m_platform && m_platform->takeContextLost(); }
    int32_t highestAntiAliasLevel() override { return m_platform ? m_platform->highestAntiAliasLevel() : 0; }
    bool drawsThroughTarget() override { return m_drawThroughTarget; }
    bool targetSupportsLevel(int32_t level) override { return m_platform && m_platform->targetSupportsLevel(level); }
    void releaseTargetObjects() override;
    void configureTarget(bool directMode, int32_t level, bool depthAndStencil) override;
    // Whether the targets the screen is drawn through take depth and
    // stencil buffers: those the application asks for, and always in the
    // gpu mode, whose masks are stencil levels.
    bool targetsTakeStencil(bool asked) const;
    bool useConfiguration(int32_t surfaceKind, int32_t index) override;
    void setProjection();
    void deleteScratchTexture();
    void deleteRetiredTextures();
    // A context that went took the retired textures with it.
    void forgetRetiredTextures();
    // A copy of the locked screen read back through its GPU drawing; null
    // when it has none or the copy could not be made or read.
    std::unique_ptr<coreplayer::PlatformBitmap> readScreen(coreplayer::PlatformBitmap& screen);
    bool drawsThroughScreenTarget() const { return targetActive() && m_target; }

    GLDisplayHost& m_host;
    std::unique_ptr<GLDisplayPlatform> m_platform;
    coreplayer::GLDrawableConfig m_drawable;
    FramebufferConfigChoice m_choice;
    std::unique_ptr<GLScreenTarget> m_target;
    GLTargetPool m_targetPool{[this] { return makeFramebufferTarget(); }};
    std::unique_ptr<BlitProgramHolder> m_blitPrograms;
    static constexpr int32_t kVideoPlaneSlots = 1;
    // The planes the context made and that still stand, and those shown.
    std::vector<GLQueuedVideoPlane*> m_madePlanes;
    // Textures a decoder's thread gave up, deleted at the next draw.
    std::mutex m_retiredLock;
    std::vector<GLuint> m_retiredTextures;
    GLQueuedVideoPlane* m_videoPlanes[kVideoPlaneSlots] = {};
    bool m_dudud3APresenting = false;
    GLDudud3APlane* m_dudud3APlane = nullptr;
    int32_t m_dudud3APlaneCount = 0;
    bool m_dudud3AAntiAlias = false;
    int32_t m_dudud3ASamples = 0;
    coreplayer::PlatformView* m_stageView = nullptr;
    bool m_drawThroughTarget = false;
    bool m_retainedBacking = false;
    float m_projection[4] = {0, 0, -1, 1};
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_refWidth = 0;
    int32_t m_refHeight = 0;
    bool m_rescaleScissor = false;
    uint32_t m_dirty = kDirtyAll;
    uint32_t m_boundFramebuffer = 0;
    float m_viewportScale = 0;
    coreplayer::SRECT m_viewport;
    coreplayer::SRECT m_scissor;
    bool m_scissorEnabled = false;
    bool m_scissorEmpty = false;
    uint32_t m_scratchTexture = 0;
    int32_t m_scratchWidth = 0;
    int32_t m_scratchHeight = 0;
    coreplayer::SRECT m_targetRect{0, 0, 0, 0};
    bool m_targetRectPartial = false;
};

} // namespace vyr
