#pragma once

// A GL display context of the tests on Mesa's OpenGL ES: its host records
// GPU failures, can be tearing the player down and has the telemetry the
// test gives, its platform answers texture limits the test sets, and the
// context's engine kind, renderers and screen bitmap are the test's. Its
// off-screen targets draw into their texture through a framebuffer of their
// own.

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/host/eagl/EaglContext.h"
#include "platform/ios/GLDisplayContext.h"
#include "platform/ios/GLTextureRenderer.h"

namespace vyr::surfacetest {

class SurfaceHost : public GLDisplayHost {
public:
    int32_t stageQuality() override { return 2; }
    bool depthAndStencil() override { return false; }
    bool gpuFailed() override { return failures > 0; }
    void reportGpuFailure() override { ++failures; }
    void notifyGpuRestored() override {}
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

class SurfacePlatform : public GLDisplayPlatform {
public:
    explicit SurfacePlatform(std::shared_ptr<host::EaglContext> context) : context(std::move(context)) {}

    bool initialize(coreplayer::GLDrawableConfig& description) override
    {
        description.width = 64;
        description.height = 32;
        // Without a context (tests that need no GL) nothing is made current.
        return !context || makeCurrent();
    }
    void release() override {}
    uint32_t refreshDescription(coreplayer::GLDrawableConfig&) override { return 0; }
    bool takeContextLost() override { return false; }
    bool createRenderbuffers() override { return true; }
    void deleteRenderbuffers() override {}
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
    int32_t maxTextureSize() override { return maxTexture; }
    bool powerOfTwoTexturesOnly() override { return powerOfTwo; }
    uint32_t defaultBackground() override { return 0xffffff; }
    const host::GlApi& gl() override { return context->gl(); }
    std::span<const FramebufferConfig> configurations(int32_t) override { return {}; }
    bool useConfiguration(int32_t, int32_t) override { return true; }
    int32_t highestAntiAliasLevel() override { return 0; }
    bool targetSupportsLevel(int32_t) override { return false; }
    void matchingRules(FramebufferWants&) override {}
    std::unique_ptr<GLScreenTarget> makeScreenTarget(coreplayer::GLStateCache&) override { return nullptr; }

    std::shared_ptr<host::EaglContext> context;
    int32_t maxTexture = 4096;
    bool powerOfTwo = false;
};

class SurfaceTextureTarget : public GLTextureTarget {
public:
    explicit SurfaceTextureTarget(GLDisplayContext& display) : m_display(display) {}
    ~SurfaceTextureTarget() override
    {
        if (m_framebuffer == 0 || !m_display.makeCurrent())
            return;
        m_display.invalidateFramebuffer(m_framebuffer);
        m_display.platformContext()->gl().glDeleteFramebuffers(1, &m_framebuffer);
    }

    void setSize(int32_t width, int32_t height) override
    {
        m_width = width;
        m_height = height;
    }
    void setKind(int32_t kind) override { m_kind = kind; }
    void setAntiAliasLevel(int32_t) override {}
    void setDepthAndStencil(bool) override {}
    void setTexture(uint32_t texture, int32_t, int32_t, int32_t) override { m_texture = texture; }
    bool bind(const coreplayer::SRECT* viewport, bool setViewport) override
    {
        const host::GlApi& gl = m_display.platformContext()->gl();
        if (m_framebuffer == 0)
            gl.glGenFramebuffers(1, &m_framebuffer);
        m_display.bindFramebuffer(m_framebuffer, false);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        if (setViewport)
            m_display.setViewport(viewport ? *viewport : coreplayer::SRECT{0, m_width, 0, m_height}, 1.0f);
        return true;
    }
    bool resolve(const coreplayer::SRECT*) override { return true; }
    void detachTexture() override { m_texture = 0; }
    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t kind() const override { return m_kind; }

private:
    GLDisplayContext& m_display;
    GLuint m_framebuffer = 0;
    uint32_t m_texture = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_kind = 0;
};

class SurfaceDisplayContext : public GLDisplayContext {
public:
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
    std::unique_ptr<GLTextureTarget> makeFramebufferTarget() override
    {
        ++targetsMade;
        return std::make_unique<SurfaceTextureTarget>(*this);
    }
    int32_t bitmapWidth() override { return width(); }
    int32_t bitmapHeight() override { return height(); }
    bool viewIsFullScreen() override { return false; }
    void viewPixelSize(int32_t* width, int32_t* height) override
    {
        *width = this->width();
        *height = this->height();
    }
    coreplayer::SRECT fullScreenContentRect() override { return coreplayer::SRECT(); }
};

} // namespace vyr::surfacetest
