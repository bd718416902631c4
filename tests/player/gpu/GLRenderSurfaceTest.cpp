// Render surfaces on Mesa's OpenGL ES: off-screen texture targets with the
// buffers they reuse, multisampled and supersampled ones with their resolve
// plan, the window's target on a renderbuffer of the test, and the release
// of every GL object.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/eagl/EaglContext.h"
#include "player/gpu/GLPlatform.h"
#include "player/gpu/GLRenderSurface.h"
#include "player/gpu/GLStateCache.h"
#include "tests/platform/host/GlApiWrapper.h"
#include "tests/player/core/PlayerFixture.h"
#include "tests/player/gpu/TableEntryPoints.h"

namespace coreplayer::render_surface_test {
namespace {

class SurfacePlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    bool describeStageSurface(GLDrawableConfig& config) override
    {
        config.width = 64;
        config.height = 64;
        config.visible = true;
        return true;
    }
};

// The driver of an OpenGL ES context of the test, with a window
// renderbuffer the test makes.
class SurfacePlatform : public GLPlatform {
public:
    SurfacePlatform(CorePlayer* player, std::shared_ptr<host::EaglContext> context)
        : GLPlatform(player), context(std::move(context))
    {
    }
    const host::GlApi& gl() override { return context->gl(); }
    void destroyWindowFramebuffer() override {}
    bool windowRenderbufferSize(int32_t* width, int32_t* height) override
    {
        if (windowRenderbuffer == 0)
            return false;
        *width = windowWidth;
        *height = windowHeight;
        return true;
    }

    std::shared_ptr<host::EaglContext> context;
    uint32_t windowRenderbuffer = 0;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;

protected:
    bool setupContext() override
    {
        host::GraphicsError error;
        return host::EaglContext::setCurrent(context.get(), &error);
    }
    bool applyPlatformCapabilities() override { return true; }
    Proc lookupEntryPoint(const char* name) override
    {
        return gputest::tableEntryPoint(gl(), name);
    }
};

// Binds as asked and records what it is told.
class RecordingState : public GLStateCache {
public:
    explicit RecordingState(std::shared_ptr<host::EaglContext> context) : m_context(std::move(context)) {}
    void bindFramebuffer(uint32_t name) override { m_context->gl().glBindFramebuffer(GL_FRAMEBUFFER, name); }
    void forgetFramebuffer(uint32_t name) override { forgotten.push_back(name); }
    void setViewportAndScissor(const SRECT& rect) override { viewports.push_back(rect); }
    void setScissor(const SRECT* rect) override { scissors.push_back(rect ? *rect : SRECT{}); }
    void markDirty() override { ++dirtied; }

    std::vector<uint32_t> forgotten;
    std::vector<SRECT> viewports;
    std::vector<SRECT> scissors;
    int32_t dirtied = 0;

private:
    std::shared_ptr<host::EaglContext> m_context;
};

class GLRenderSurfaceTest : public PlayerFixture {
protected:
    CorePlayer* makePlayer() override { return new SurfacePlayer(globals.get(), gc, nullptr); }
    void SetUp() override
    {
        PlayerFixture::SetUp();
        host::GraphicsError error;
        context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        if (!context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
        platform = std::make_unique<SurfacePlatform>(player, context);
        state = std::make_unique<RecordingState>(context);
    }
    void TearDown() override
    {
        state.reset();
        platform.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
        PlayerFixture::TearDown();
    }
    bool initialize(bool supersampleEmptyLevels = false)
    {
        GLDrawableConfig description;
        if (!platform->initialize(description))
            return false;
        platform->capabilities().supersampleEmptyLevels = supersampleEmptyLevels;
        platform->capabilities().maxAntialiasLevel = 2;
        platform->buildAntialiasTable(platform->sampleConfigs());
        return true;
    }
    const host::GlApi& gl() const { return context->gl(); }

    void clearFramebuffer(uint32_t framebuffer, float red, float green, float blue)
    {
        gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl().glDisable(GL_SCISSOR_TEST);
        gl().glClearColor(red, green, blue, 1);
        gl().glClear(GL_COLOR_BUFFER_BIT);
    }
    // The first pixel of the framebuffer as 0xRRGGBBAA.
    uint32_t firstPixel(uint32_t framebuffer)
    {
        gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        uint8_t rgba[4] = {};
        gl().glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }

    std::shared_ptr<host::EaglContext> context;
    std::unique_ptr<SurfacePlatform> platform;
    std::unique_ptr<RecordingState> state;
};

TEST_F(GLRenderSurfaceTest, AnOffscreenTargetRoundsItsTexturesAndReusesThem)
{
    ASSERT_TRUE(initialize());
    GLRenderSurface surface(*platform, *state);
    surface.requestSize(0, 50);
    EXPECT_FALSE(surface.bindForDrawing(nullptr, true)) << "a size of 0 realises nothing";
    EXPECT_EQ(surface.framebufferCount(), 0);

    surface.requestSize(100, 50);
    ASSERT_TRUE(surface.bindForDrawing(nullptr, true));
    EXPECT_EQ(surface.framebufferCount(), 1);
    ASSERT_EQ(surface.textureCount(), 1);
    EXPECT_TRUE(surface.steps().empty());
    EXPECT_EQ(surface.drawableWidth(), 128);
    EXPECT_EQ(surface.drawableHeight(), 64);
    ASSERT_EQ(state->viewports.size(), 1u);
    EXPECT_EQ(state->viewports[0].xmax, 128);
    EXPECT_EQ(state->viewports[0].ymax, 64);

    clearFramebuffer(surface.framebuffer(0), 1, 0, 0);
    EXPECT_EQ(firstPixel(surface.framebuffer(0)), 0xff0000ffu);
    const uint32_t texture = surface.texture(0);
    surface.requestSize(60, 60);
    ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
    EXPECT_EQ(surface.texture(0), texture) << "large enough: kept";
    EXPECT_EQ(surface.allocationWidth(), 128);
    EXPECT_EQ(firstPixel(surface.framebuffer(0)), 0xff0000ffu);

    surface.requestSize(200, 60);
    ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
    EXPECT_EQ(surface.drawableWidth(), 224);

    const uint32_t framebuffer = surface.framebuffer(0);
    surface.releaseGLObjects();
    EXPECT_TRUE(surface.dirty());
    EXPECT_EQ(state->forgotten, std::vector<uint32_t>{framebuffer});
    EXPECT_FALSE(gl().glIsFramebuffer(framebuffer));
    EXPECT_FALSE(gl().glIsTexture(texture));
}

TEST_F(GLRenderSurfaceTest, AMultisampledTargetResolvesByBlittingIntoItsTexture)
{
    ASSERT_TRUE(initialize());
    if (platform->antialiasEntry(1, GLPlatform::kOffscreenRow).colourSamples < 2)
        GTEST_SKIP() << "the driver has no multisampling";
    GLRenderSurface surface(*platform, *state);
    surface.requestSize(100, 50);
    surface.setPlain(false);
    surface.setAntialiasLevel(1);
    ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
    EXPECT_EQ(surface.framebufferCount(), 2);
    EXPECT_EQ(surface.textureCount(), 1);
    const std::vector<GLRenderSurface::Step> steps = {{GLRenderSurface::kBlit, 0, 1, 0}};
    EXPECT_EQ(surface.steps(), steps);
    EXPECT_EQ(surface.drawableWidth(), 128) << "the first texture has the allocation's size";

    clearFramebuffer(surface.framebuffer(0), 0, 1, 0);
    surface.resolve(nullptr);
    EXPECT_EQ(firstPixel(surface.framebuffer(1)), 0x00ff00ffu);

    surface.setAntialiasLevel(0);
    surface.setPlain(true);
    ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
    EXPECT_EQ(surface.framebufferCount(), 1);
    EXPECT_TRUE(surface.steps().empty());
}

TEST_F(GLRenderSurfaceTest, ASupersampledTargetIsDrawnLargerAndScaledDown)
{
    const struct {
        const char* what;
        bool blit;
        GLRenderSurface::Step step;
    } cases[] = {
        {"blit", true, {GLRenderSurface::kBlit, 0, 1, 1}},
        {"quad without a blit", false, {GLRenderSurface::kQuad, -1, 1, 0}},
    };
    for (const auto& c : cases) {
        host::GlApiWrapper wrapper(*context);
        if (!c.blit)
            wrapper.refuse("glBlitFramebuffer");
        ASSERT_TRUE(initialize(true)) << c.what;
        platform->capabilities().multisampleAllowed = {false, false};
        platform->buildAntialiasTable(platform->sampleConfigs());
        ASSERT_GT(platform->antialiasEntry(2, GLPlatform::kOffscreenRow).supersampling, 1) << c.what;
        GLRenderSurface surface(*platform, *state);
        surface.requestSize(100, 50);
        surface.setPlain(false);
        surface.setAntialiasLevel(2);
        ASSERT_TRUE(surface.bindForDrawing(nullptr, false)) << c.what;
        EXPECT_FLOAT_EQ(surface.supersampling(), 2.0f) << c.what;
        EXPECT_EQ(surface.allocationWidth(), 224) << c.what;
        EXPECT_EQ(surface.allocationHeight(), 128) << c.what;
        EXPECT_EQ(surface.steps(), std::vector<GLRenderSurface::Step>{c.step}) << c.what;
        EXPECT_EQ(surface.drawableWidth(), 100) << c.what << ": the last texture has the requested size";
        EXPECT_EQ(surface.drawableHeight(), 50) << c.what;
        surface.setScissor(SRECT{10, 20, 5, 15});
        const SRECT& scissor = state->scissors.back();
        EXPECT_EQ((std::array{scissor.xmin, scissor.xmax, scissor.ymin, scissor.ymax}), (std::array{20, 40, 10, 30}))
            << c.what << ": the scissor is drawn larger too";

        clearFramebuffer(surface.framebuffer(0), 0, 0, 1);
        surface.resolve(nullptr);
        EXPECT_EQ(firstPixel(surface.framebuffer(1)), 0x0000ffffu) << c.what;
    }
}

TEST_F(GLRenderSurfaceTest, AWrappedTextureReceivesWhatIsDrawnInsideTheResolvedRectangle)
{
    const struct {
        const char* what;
        int32_t kind;
        int32_t level;
        bool targetsAsTextures;
        std::vector<GLRenderSurface::Step> steps;
    } cases[] = {
        {"attached as the colour", 0, 0, true, {}},
        {"kind 1 draws plainly whatever the level", GLTextureTarget::kPlainKind, 1, true, {}},
        {"multisampled, blitted into it", 0, 1, true, {{GLRenderSurface::kBlit, 0, 1, 0}}},
        {"drawn into a renderbuffer and copied into it", 0, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(initialize());
        platform->capabilities().targetsAsTextures = c.targetsAsTextures;
        if (!c.steps.empty() && platform->antialiasEntry(c.level, GLPlatform::kOffscreenRow).colourSamples < 2)
            GTEST_SKIP() << "the driver has no multisampling";
        GLuint texture = 0;
        gl().glGenTextures(1, &texture);
        gl().glBindTexture(GL_TEXTURE_2D, texture);
        const std::vector<uint8_t> transparent(64 * 32 * 4);
        gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, transparent.data());
        {
            GLRenderSurface surface(*platform, *state);
            surface.setSize(64, 32);
            surface.setKind(c.kind);
            surface.setAntiAliasLevel(c.level);
            surface.setTexture(texture, 64, 32, 0);
            ASSERT_TRUE(surface.bind(nullptr, false));
            EXPECT_EQ(surface.steps(), c.steps);
            EXPECT_EQ(surface.drawableWidth(), 64);
            clearFramebuffer(surface.framebuffer(0), 1, 0, 0);
            const SRECT inside{0, 8, 0, 4};
            ASSERT_TRUE(surface.resolve(&inside));
            surface.detachTexture();
            GLuint reader = 0;
            gl().glGenFramebuffers(1, &reader);
            gl().glBindFramebuffer(GL_FRAMEBUFFER, reader);
            gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            EXPECT_EQ(firstPixel(reader), 0xff0000ffu);
            uint8_t outside[4] = {};
            gl().glReadPixels(20, 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
            const bool copiedOrBlitted = !c.steps.empty() || !c.targetsAsTextures;
            EXPECT_EQ(outside[0], copiedOrBlitted ? 0 : 255) << "only the rectangle is resolved";
            gl().glDeleteFramebuffers(1, &reader);
        }
        EXPECT_TRUE(gl().glIsTexture(texture)) << "the wrapped texture is not the surface's";
        gl().glDeleteTextures(1, &texture);
    }
}

TEST_F(GLRenderSurfaceTest, SurfacesRegisterWithTheirPlatformForTheirLifeAndAllGoWithTheContext)
{
    ASSERT_TRUE(initialize());
    auto first = std::make_unique<GLRenderSurface>(*platform, *state);
    auto second = std::make_unique<GLRenderSurface>(*platform, *state);
    auto third = std::make_unique<GLRenderSurface>(*platform, *state);
    EXPECT_EQ(platform->firstSurface(), third.get()) << "newest first";
    for (auto* surface : {first.get(), second.get(), third.get()}) {
        surface->requestSize(32, 32);
        ASSERT_TRUE(surface->bindForDrawing(nullptr, false));
    }
    platform->releaseSurfaces();
    for (auto* surface : {first.get(), second.get(), third.get()}) {
        EXPECT_EQ(surface->framebufferCount(), 0);
        EXPECT_TRUE(surface->dirty());
    }
    ASSERT_TRUE(second->bindForDrawing(nullptr, false)) << "built again at its next use";

    second.reset();
    EXPECT_EQ(platform->firstSurface(), third.get());
    EXPECT_EQ(third->nextSurface(), first.get());
    third.reset();
    EXPECT_EQ(platform->firstSurface(), first.get());
    first.reset();
    EXPECT_EQ(platform->firstSurface(), nullptr);
}

TEST_F(GLRenderSurfaceTest, TheWindowTargetDrawsIntoTheWindowsRenderbuffer)
{
    ASSERT_TRUE(initialize());
    GLuint renderbuffer = 0;
    gl().glGenRenderbuffers(1, &renderbuffer);
    gl().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    gl().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 48, 32);
    platform->windowRenderbuffer = renderbuffer;
    platform->windowWidth = 48;
    platform->windowHeight = 32;

    GLRenderSurface surface(*platform, *state);
    surface.setWindowSize(48, 32);
    ASSERT_TRUE(surface.attachWindowRenderbuffer(renderbuffer, false));
    EXPECT_TRUE(surface.isWindow());
    EXPECT_EQ(surface.framebufferCount(), 1);
    EXPECT_EQ(surface.textureCount(), 0);
    EXPECT_EQ(surface.drawableWidth(), 48);
    EXPECT_EQ(surface.drawableHeight(), 32);
    EXPECT_EQ(surface.allocationWidth(), 48) << "the window's size, not rounded";

    ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
    gl().glClearColor(1, 1, 0, 1);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    GLuint reader = 0;
    gl().glGenFramebuffers(1, &reader);
    gl().glBindFramebuffer(GL_FRAMEBUFFER, reader);
    gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    EXPECT_EQ(firstPixel(reader), 0xffff00ffu);
    gl().glDeleteFramebuffers(1, &reader);

    surface.releaseGLObjects();
    EXPECT_TRUE(gl().glIsRenderbuffer(renderbuffer)) << "the window's renderbuffer is not the surface's";
    gl().glDeleteRenderbuffers(1, &renderbuffer);
}

} // namespace
} // namespace coreplayer::render_surface_test
