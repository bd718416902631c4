/*
 * Stands in for the stage around a GL display context while leaving the texture and target code
 * real. One platform object serves both the renderer's and the display context's interface, so the
 * two see the same GL context and the same 64 x 32 drawable. The display context owns that
 * platform, and the off-screen targets it makes refer back to it. The public fields are read at
 * each call, so a test can change an answer between two steps. Whatever concerns a window, such as
 * configurations, presenting and swapping, gets a fixed answer.
 */
#pragma once

// A GL display context of the tests on Mesa's OpenGL ES: its host records
// GPU failures, can be tearing the player down and has the telemetry the
// test gives, its platform answers texture limits the test sets, and the
// context's engine kind, renderers and screen bitmap are the test's. Its
// off-screen targets are the renderer's surfaces over the test's context.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "host/eagl/EaglContext.h"
#include "platform/ios/GLDisplayContext.h"
#include "platform/ios/GLTextureRenderer.h"
#include "player/gpu/GLPlatform.h"
#include "player/gpu/GLRenderSurface.h"
#include "tests/player/gpu/TableEntryPoints.h"

namespace vyr::surfacetest {

class SurfaceHost : public GLDisplayHost {
public:
    int32_t stageQuality() override { return 2; }
    bool depthAndStencil() override { return false; }
    bool depthAndStencilAgrees(bool requested) override { return !requested; }
    // One report is enough, and notifyGpuRestored does not take it back; a test that wants a
    // working GPU again has to set failures to 0.
    bool gpuFailed() override { return failures > 0; }
    void reportGpuFailure() override { ++failures; }
    void notifyGpuRestored() override {}
    // Answers false and leaves the colour unwritten, so a caller must not read it.
    bool stageBackground(uint32_t*) override { return false; }
    bool fullScreenInteractive() override { return false; }
    bool playerTearingDown() override { return tearingDown; }
    TVgc::TelemetryTarget* playerTelemetry() override { return telemetryTarget; }
    bool telemetryActive() override { return false; }
    void reportStringMetric(const char*, const char*) override {}

    int32_t failures = 0;
    bool tearingDown = false;
    TVgc::TelemetryTarget* telemetryTarget = nullptr;
};

// The driver of the test's OpenGL ES context as the renderer's platform
// object reads it, and the display context's side with texture limits the
// test sets.
class SurfacePlatform : public coreplayer::GLPlatform, public GLDisplayPlatform {
public:
    // The context is shared with the test, which may also pass null when it needs no GL.
    explicit SurfacePlatform(std::shared_ptr<host::EaglContext> context)
        : coreplayer::GLPlatform(nullptr), context(std::move(context))
    {
    }

    bool initialize(coreplayer::GLDrawableConfig& description) override
    {
        description.width = 64;
        description.height = 32;
        // Without a context (tests that need no GL) nothing is made current.
        if (!context)
            return true;
        // The context has to be current before the capabilities are detected, as that asks the
        // driver. The antialias table comes last and is built from the sample configurations known
        // by then.
        if (!makeCurrent() || !detectCapabilities())
            return false;
        buildAntialiasTable(sampleConfigs());
        return true;
    }
    void release() override {}
    uint32_t refreshDescription(coreplayer::GLDrawableConfig&) override { return 0; }
    bool takeContextLost() override { return false; }
    bool createRenderbuffers() override { return true; }
    void deleteRenderbuffers() override {}
    // Without a context this makes none current. The error's details are dropped, and callers
    // learn only whether it worked.
    bool makeCurrent() override
    {
        host::GraphicsError error;
        return host::EaglContext::setCurrent(context.get(), &error);
    }
    bool drawsThroughTarget() override { return false; }
    bool attachColourRenderbuffer(GLScreenTarget&, int32_t) override { return true; }
    bool present() override { return true; }
    bool drawableSize(int32_t* width, int32_t* height) override
    {
        *width = 64;
        *height = 32;
        return true;
    }
    bool retainedBacking(bool*) override { return false; }
    // The test's number rather than the driver's, so the handling of oversized textures can be
    // tried with small ones.
    int32_t maxTextureSize() override { return maxTexture; }
    bool powerOfTwoTexturesOnly() override { return powerOfTwo; }
    uint32_t defaultBackground() override { return 0xffffff; }
    // Goes straight through the context pointer, so it may be used only when the platform was
    // given one.
    const host::GlApi& gl() override { return context->gl(); }
    void destroyWindowFramebuffer() override {}
    std::span<const FramebufferConfig> configurations(int32_t) override { return {}; }
    bool useConfiguration(int32_t, int32_t) override { return true; }
    int32_t highestAntiAliasLevel() override { return 0; }
    bool targetSupportsLevel(int32_t) override { return false; }
    void matchingRules(FramebufferWants&) override {}
    // There is no window target here; anything drawn goes to an off-screen target from
    // makeTextureTarget.
    std::unique_ptr<GLScreenTarget> makeScreenTarget(coreplayer::GLStateCache&) override { return nullptr; }
    std::unique_ptr<coreplayer::GLTextureTarget> makeTextureTarget(coreplayer::GLStateCache& state) override
    {
        // The surface is given this platform and the caller's state cache, so both have to outlive
        // it.
        return std::make_unique<coreplayer::GLRenderSurface>(*this, state);
    }
    // The class name is needed: an unqualified call would come back to this override without end.
    void releaseSurfaces() override { GLPlatform::releaseSurfaces(); }

    std::shared_ptr<host::EaglContext> context;
    int32_t maxTexture = 4096;
    bool powerOfTwo = false;

protected:
    bool setupContext() override { return makeCurrent(); }
    bool applyPlatformCapabilities() override { return true; }
    Proc lookupEntryPoint(const char* name) override
    {
        // Entry points come from the table of the test's own context, so the renderer's calls and
        // the test's direct ones go through the same driver.
        return coreplayer::gputest::tableEntryPoint(gl(), name);
    }
};

class SurfaceDisplayContext : public GLDisplayContext {
public:
    // The size repeats the one the platform reports in initialize and drawableSize; the three have
    // to be changed together.
    SurfaceDisplayContext(SurfaceHost& host, std::unique_ptr<GLDisplayPlatform> platform)
        : GLDisplayContext(host, std::move(platform), 64, 32)
    {
    }
    int32_t engineKind() const override { return engine; }
    bool hasGpuRenderer() const override { return renderer; }
    GLTextureRenderer* textureRenderer() override { return textureDrawer; }
    coreplayer::PlatformBitmap* screenBitmap() override { return screen; }

    int32_t engine = 2;
    bool renderer = false;
    GLTextureRenderer* textureDrawer = nullptr;
    coreplayer::PlatformBitmap* screen = nullptr;
    int32_t targetsMade = 0;

protected:
    bool chooseFramebufferConfigs() override { return true; }
    bool applyFramebufferConfig() override { return true; }
    bool setAntiAliasLevel(int32_t, bool) override { return true; }
    bool targetActive() const override { return false; }
    void forgetConfiguration() override {}
    void beforeSwap() override {}
    void drawBeforeSwap() override {}
    // Counts the requests for a new target before passing them on, so a test can tell a target
    // that was made from one that was reused out of the pool.
    std::unique_ptr<coreplayer::GLTextureTarget> makeFramebufferTarget() override
    {
        ++targetsMade;
        return GLDisplayContext::makeFramebufferTarget();
    }
    int32_t bitmapWidth() override { return width(); }
    int32_t bitmapHeight() override { return height(); }
    bool viewIsFullScreen() override { return false; }
    // The parameters hide the methods of the same names, hence the explicit this.
    void viewPixelSize(int32_t* width, int32_t* height) override
    {
        *width = this->width();
        *height = this->height();
    }
    coreplayer::SRECT fullScreenContentRect() override { return coreplayer::SRECT(); }
};

} // namespace vyr::surfacetest
