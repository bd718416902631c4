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

#include "host/eagl/EaglContext.h"
#include "player/gpu/GLPlatform.h"
#include "player/gpu/GLRenderSurface.h"
#include "player/gpu/GLStateCache.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/core/PlayerFixture.h"
#include "tests/player/gpu/TableEntryPoints.h"

namespace coreplayer::render_surface_test {
namespace {

// Describes one fixed, visible stage, so that initialize has a description to work with. The
// surfaces under test get their sizes from the tests, not from here.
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
    // The context is shared with the fixture and the recording state, and must not be null, since
    // gl() dereferences it.
    SurfacePlatform(CorePlayer* player, std::shared_ptr<host::EaglContext> context)
        : GLPlatform(player), context(std::move(context))
    {
    }
    const host::GlApi& gl() override { return context->gl(); }
    void destroyWindowFramebuffer() override {}
    bool windowRenderbufferSize(int32_t* width, int32_t* height) override
    {
        // Without a renderbuffer the call fails and leaves both results unwritten, so a caller may
        // use them after true alone.
        if (windowRenderbuffer == 0)
            return false;
        *width = windowWidth;
        *height = windowHeight;
        return true;
    }

    std::shared_ptr<host::EaglContext> context;
    // 0 means that the window has none. The name is borrowed: the test that made the renderbuffer
    // also deletes it.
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
    // A driver profile's entries of the EXT form are the context's own.
    Proc lookupEntryPoint(const char* name) override
    {
        // The exact name goes first, so the shortened one is tried just for names the table does
        // not have.
        if (Proc proc = gputest::tableEntryPoint(gl(), name))
            return proc;
        const std::string wanted(name);
        if (!wanted.ends_with("EXT"))
            return nullptr;
        // Cuts the last three characters: glRenderbufferStorageMultisampleEXT becomes
        // glRenderbufferStorageMultisample. A profile that claims the EXT extension thus gets an
        // entry point that works, although the context offers it under its core name.
        return gputest::tableEntryPoint(gl(), wanted.substr(0, wanted.size() - 3).c_str());
    }
};

// Binds as asked and records what it is told. A surfaceless context has no
// default framebuffer: a framebuffer of the test may stand for it.
class RecordingState : public GLStateCache {
public:
    explicit RecordingState(std::shared_ptr<host::EaglContext> context) : m_context(std::move(context)) {}
    // Passes every call on to GL and remembers no binding. Tests can therefore bind framebuffers
    // directly without making this state stale.
    void bindFramebuffer(uint32_t name) override
    {
        m_context->gl().glBindFramebuffer(GL_FRAMEBUFFER, name == 0 ? defaultFramebuffer : name);
    }
    // Kept in the order of the calls, which tests compare along with the names.
    void forgetFramebuffer(uint32_t name) override { forgotten.push_back(name); }
    void setViewportAndScissor(const SRECT& rect) override { viewports.push_back(rect); }
    // A null rectangle is recorded as an empty one, so the list still has one entry for each call.
    void setScissor(const SRECT* rect) override { scissors.push_back(rect ? *rect : SRECT{}); }
    void markDirty() override { ++dirtied; }

    std::vector<uint32_t> forgotten;
    std::vector<SRECT> viewports;
    std::vector<SRECT> scissors;
    int32_t dirtied = 0;
    // While this is 0, binding 0 means GL's own default. A test that sets it must put it back
    // before deleting the framebuffer, or later binds would name a deleted one.
    uint32_t defaultFramebuffer = 0;

private:
    std::shared_ptr<host::EaglContext> m_context;
};

// Holds one context for the whole test, with a platform and a state cache on top of it. A test
// calls initialize before it makes surfaces, and again whenever a wrapper has changed what the
// driver answers.
class GLRenderSurfaceTest : public PlayerFixture {
protected:
    CorePlayer* makePlayer() override { return new SurfacePlayer(globals.get(), gc, nullptr); }
    void SetUp() override
    {
        PlayerFixture::SetUp();
        host::GraphicsError error;
        context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        // Skipping returns from SetUp before the platform and the state exist. TearDown still
        // runs, and its resets do nothing on null pointers.
        if (!context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
        platform = std::make_unique<SurfacePlatform>(player, context);
        state = std::make_unique<RecordingState>(context);
    }
    void TearDown() override
    {
        // The platform goes before the base fixture takes down the player it was built with. The
        // context is released from the thread after the objects that use it are gone.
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
        // Set after the platform has initialised, since that fills in the capabilities from the
        // driver. The table was built from the old values, so it has to be built again for these
        // to count. A highest level of 2 keeps the levels the same on drivers with many samples.
        platform->capabilities().supersampleEmptyLevels = supersampleEmptyLevels;
        platform->capabilities().maxAntialiasLevel = 2;
        platform->buildAntialiasTable(platform->sampleConfigs());
        return true;
    }
    const host::GlApi& gl() const { return context->gl(); }

    // Leaves the framebuffer bound and the clear colour changed, so a caller that draws afterwards
    // has to bind its own target again.
    void clearFramebuffer(uint32_t framebuffer, float red, float green, float blue)
    {
        gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // glClear keeps to the scissor rectangle. With the test left on, part of the framebuffer
        // would keep its old colour.
        gl().glDisable(GL_SCISSOR_TEST);
        gl().glClearColor(red, green, blue, 1);
        gl().glClear(GL_COLOR_BUFFER_BIT);
    }
    // The first pixel of the framebuffer as 0xRRGGBBAA.
    uint32_t firstPixel(uint32_t framebuffer)
    {
        // GL counts rows from the bottom, so this is the lower left pixel. The framebuffer stays
        // bound, which lets a caller read further pixels from it.
        gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        uint8_t rgba[4] = {};
        gl().glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Built byte by byte, so the value does not depend on the machine's byte order: opaque red
        // reads as 0xff0000ff. The array starts as zeros, so a read that fails gives 0 and not a
        // leftover value.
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

    // Off-screen sizes go up to the next multiple of 32, so 100 x 50 is realised as 128 x 64. The
    // viewport covers that whole allocation and not just the requested part.
    surface.requestSize(100, 50);
    ASSERT_TRUE(surface.bindForDrawing(nullptr, true));
    EXPECT_EQ(surface.framebufferCount(), 1);
    ASSERT_EQ(surface.textureCount(), 1);
    // A plain target is drawn straight into its texture, so nothing is left to do when it is
    // resolved.
    EXPECT_TRUE(surface.steps().empty());
    EXPECT_EQ(surface.drawableWidth(), 128);
    EXPECT_EQ(surface.drawableHeight(), 64);
    ASSERT_EQ(state->viewports.size(), 1u);
    EXPECT_EQ(state->viewports[0].xmax, 128);
    EXPECT_EQ(state->viewports[0].ymax, 64);

    clearFramebuffer(surface.framebuffer(0), 1, 0, 0);
    EXPECT_EQ(firstPixel(surface.framebuffer(0)), 0xff0000ffu);
    const uint32_t texture = surface.texture(0);
    // 60 x 60 rounds to 64 x 64, which fits into the 128 x 64 already there. The texture is kept
    // with its contents, as the red pixel read afterwards shows.
    surface.requestSize(60, 60);
    ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
    EXPECT_EQ(surface.texture(0), texture) << "large enough: kept";
    EXPECT_EQ(surface.allocationWidth(), 128);
    EXPECT_EQ(firstPixel(surface.framebuffer(0)), 0xff0000ffu);

    // 200 rounds to 224, more than the 128 there are, so this time the allocation has to grow.
    surface.requestSize(200, 60);
    ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
    EXPECT_EQ(surface.drawableWidth(), 224);

    const uint32_t framebuffer = surface.framebuffer(0);
    surface.releaseGLObjects();
    EXPECT_TRUE(surface.dirty());
    // One single name, so neither reusing nor growing the texture gave up a framebuffer before.
    // The state has to hear of it because GL may hand out a deleted name again, and a cache that
    // still took it as bound would leave out a bind that is needed.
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
    // The surface is asked for level 1 and also told that it is not plain. The way back further
    // down undoes both settings.
    surface.setPlain(false);
    surface.setAntialiasLevel(1);
    ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
    EXPECT_EQ(surface.framebufferCount(), 2);
    EXPECT_EQ(surface.textureCount(), 1);
    // The blit goes from framebuffer 0, which is multisampled and drawn into, to framebuffer 1,
    // which holds the texture.
    const std::vector<GLRenderSurface::Step> steps = {{GLRenderSurface::kBlit, 0, 1, 0}};
    EXPECT_EQ(surface.steps(), steps);
    EXPECT_EQ(surface.drawableWidth(), 128) << "the first texture has the allocation's size";

    // Framebuffer 1 can turn green through the resolve alone. The pixel is read from there because
    // glReadPixels refuses a multisampled framebuffer.
    clearFramebuffer(surface.framebuffer(0), 0, 1, 0);
    surface.resolve(nullptr);
    EXPECT_EQ(firstPixel(surface.framebuffer(1)), 0x00ff00ffu);

    surface.setAntialiasLevel(0);
    surface.setPlain(true);
    // The next bind drops the multisampled framebuffer and its step again, so a surface can change
    // its level in both directions during its life.
    ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
    EXPECT_EQ(surface.framebufferCount(), 1);
    EXPECT_TRUE(surface.steps().empty());
}

TEST_F(GLRenderSurfaceTest, ASupersampledTargetIsDrawnLargerAndScaledDown)
{
    // Both rows end in the same picture. They differ in how the larger image is brought down to
    // size: by a blit, or by a quad where the driver has none.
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
        // Refused before initialize, because that is when the platform looks for its entry points.
        if (!c.blit)
            wrapper.refuse("glBlitFramebuffer");
        ASSERT_TRUE(initialize(true)) << c.what;
        // With multisampling forbidden in both rows of the table, the upper levels have no
        // configuration. The rebuilt table then fills them by supersampling, as initialize(true)
        // allowed.
        platform->capabilities().multisampleAllowed = {false, false};
        platform->buildAntialiasTable(platform->sampleConfigs());
        ASSERT_GT(platform->antialiasEntry(2, GLPlatform::kOffscreenRow).supersampling, 1) << c.what;
        GLRenderSurface surface(*platform, *state);
        surface.requestSize(100, 50);
        surface.setPlain(false);
        surface.setAntialiasLevel(2);
        ASSERT_TRUE(surface.bindForDrawing(nullptr, false)) << c.what;
        // The factor holds for each direction. 100 x 50 is drawn as 200 x 100, and rounding to
        // multiples of 32 makes the allocation 224 x 128.
        EXPECT_FLOAT_EQ(surface.supersampling(), 2.0f) << c.what;
        EXPECT_EQ(surface.allocationWidth(), 224) << c.what;
        EXPECT_EQ(surface.allocationHeight(), 128) << c.what;
        EXPECT_EQ(surface.steps(), std::vector<GLRenderSurface::Step>{c.step}) << c.what;
        EXPECT_EQ(surface.drawableWidth(), 100) << c.what << ": the last texture has the requested size";
        EXPECT_EQ(surface.drawableHeight(), 50) << c.what;
        // The order is xmin, xmax, ymin, ymax. Twice {10, 20, 5, 15} is {20, 40, 10, 30}, so
        // callers give the scissor in requested pixels and need not know the factor.
        surface.setScissor(SRECT{10, 20, 5, 15});
        const SRECT& scissor = state->scissors.back();
        EXPECT_EQ((std::array{scissor.xmin, scissor.xmax, scissor.ymin, scissor.ymax}), (std::array{20, 40, 10, 30}))
            << c.what << ": the scissor is drawn larger too";

        // Blue goes into the large framebuffer and is looked for in the small one, so the chosen
        // step must really have run.
        clearFramebuffer(surface.framebuffer(0), 0, 0, 1);
        surface.resolve(nullptr);
        EXPECT_EQ(firstPixel(surface.framebuffer(1)), 0x0000ffffu) << c.what;
    }
}

TEST_F(GLRenderSurfaceTest, AWrappedTextureReceivesWhatIsDrawnInsideTheResolvedRectangle)
{
    // The four ways a texture from outside can receive the drawing. The last row has no steps and
    // still copies, so an empty list does not by itself mean that drawing went directly into the
    // texture.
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
        // Set after initialize, which fills in the capabilities, and before the surface is bound,
        // when it chooses its buffers.
        platform->capabilities().targetsAsTextures = c.targetsAsTextures;
        // Skipping leaves the whole test and not just this row. It comes before the texture is
        // made, so nothing is left behind.
        if (!c.steps.empty() && platform->antialiasEntry(c.level, GLPlatform::kOffscreenRow).colourSamples < 2)
            GTEST_SKIP() << "the driver has no multisampling";
        GLuint texture = 0;
        gl().glGenTextures(1, &texture);
        gl().glBindTexture(GL_TEXTURE_2D, texture);
        // 64 x 32 pixels of 4 bytes, all zero. A pixel that is not resolved stays 0, which the
        // check outside the rectangle relies on.
        const std::vector<uint8_t> transparent(64 * 32 * 4);
        gl().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, transparent.data());
        {
            // The surface lives in a block of its own, so that it is gone before the test asks
            // whether the texture still exists.
            GLRenderSurface surface(*platform, *state);
            surface.setSize(64, 32);
            surface.setKind(c.kind);
            surface.setAntiAliasLevel(c.level);
            // Lends the texture to the surface. The size passed with it equals the surface's, so
            // the drawable width stays 64 and is not changed by rounding.
            surface.setTexture(texture, 64, 32, 0);
            ASSERT_TRUE(surface.bind(nullptr, false));
            EXPECT_EQ(surface.steps(), c.steps);
            EXPECT_EQ(surface.drawableWidth(), 64);
            clearFramebuffer(surface.framebuffer(0), 1, 0, 0);
            // x from 0 to 8 and y from 0 to 4. Pixel (0, 0) lies inside it and (20, 20) outside.
            const SRECT inside{0, 8, 0, 4};
            ASSERT_TRUE(surface.resolve(&inside));
            // Taken off the surface before the texture is attached to the framebuffer that reads
            // it.
            surface.detachTexture();
            GLuint reader = 0;
            gl().glGenFramebuffers(1, &reader);
            gl().glBindFramebuffer(GL_FRAMEBUFFER, reader);
            gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            EXPECT_EQ(firstPixel(reader), 0xff0000ffu);
            uint8_t outside[4] = {};
            // Reads through the same framebuffer, which firstPixel has left bound.
            gl().glReadPixels(20, 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
            // When the texture is itself the colour attachment, the clear has filled all of it,
            // and the red at (20, 20) is 255 whatever the rectangle. With a blit or a copy in
            // between, just the rectangle arrives and the pixel is still 0.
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
    // Held by pointers, so the test can end their lives in an order of its own choosing.
    auto first = std::make_unique<GLRenderSurface>(*platform, *state);
    auto second = std::make_unique<GLRenderSurface>(*platform, *state);
    auto third = std::make_unique<GLRenderSurface>(*platform, *state);
    EXPECT_EQ(platform->firstSurface(), third.get()) << "newest first";
    // Each surface must own GL objects first, or letting them all go would show nothing.
    for (auto* surface : {first.get(), second.get(), third.get()}) {
        surface->requestSize(32, 32);
        ASSERT_TRUE(surface->bindForDrawing(nullptr, false));
    }
    // Takes the GL objects but not the registration: the list checked further down is still
    // complete. Being dirty is what makes a surface build its objects again.
    platform->releaseSurfaces();
    for (auto* surface : {first.get(), second.get(), third.get()}) {
        EXPECT_EQ(surface->framebufferCount(), 0);
        EXPECT_TRUE(surface->dirty());
    }
    ASSERT_TRUE(second->bindForDrawing(nullptr, false)) << "built again at its next use";

    // Three places in the list, one after the other. The middle one goes first and its neighbours
    // must join up, then the head, and last the single one left, after which the list is empty.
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
    // The renderbuffer has its storage before it is attached, since a framebuffer without storage
    // behind its attachment is incomplete.
    gl().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 48, 32);
    // From here on windowRenderbufferSize answers true with this size, which matches the storage
    // made above.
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
    // An off-screen width of 48 would have become 64.
    EXPECT_EQ(surface.allocationWidth(), 48) << "the window's size, not rounded";

    // Leaves the surface's framebuffer bound, and the clear that follows depends on that.
    ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
    gl().glClearColor(1, 1, 0, 1);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    // A second framebuffer on the same renderbuffer, so the colour is read from the window's
    // storage and not through the surface.
    GLuint reader = 0;
    gl().glGenFramebuffers(1, &reader);
    gl().glBindFramebuffer(GL_FRAMEBUFFER, reader);
    gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    EXPECT_EQ(firstPixel(reader), 0xffff00ffu);
    gl().glDeleteFramebuffers(1, &reader);

    // Gives up the surface's framebuffer, while the borrowed renderbuffer must outlast it until
    // the test deletes it.
    surface.releaseGLObjects();
    EXPECT_TRUE(gl().glIsRenderbuffer(renderbuffer)) << "the window's renderbuffer is not the surface's";
    gl().glDeleteRenderbuffers(1, &renderbuffer);
}

// What a driver says it is: its version and extension strings (null: the
// driver's own).
struct DriverProfile {
    const char* name;
    const char* version;
    const char* extensions;
};
// Two nulls leave the driver's strings as they are, so this profile resolves by blitting.
const DriverProfile kMesaProfile{"Mesa, with blit", nullptr, nullptr};
// Version 2 hides the core entry points of version 3, and the list names no blit. What remains is
// the APPLE resolve.
const DriverProfile kAppleProfile{"APPLE multisampling without blit", "OpenGL ES 2.0",
                                  "GL_APPLE_framebuffer_multisample GL_OES_packed_depth_stencil"};
// The EXT extension gives multisampled storage but no way to resolve it here, so the surface has
// to copy.
const DriverProfile kNoResolveProfile{"neither blit nor APPLE multisampling", "OpenGL ES 2.0",
                                      "GL_EXT_framebuffer_multisample GL_OES_packed_depth_stencil"};

// To be called before initialize, which reads the strings. Null fields are skipped rather than
// passed on, because a null answer would mean a driver without any extension list, and
// initialising would fail.
void answerProfile(host::GlApiWrapper& wrapper, const DriverProfile& profile)
{
    if (profile.version)
        wrapper.answerString(GL_VERSION, profile.version);
    if (profile.extensions)
        wrapper.answerString(GL_EXTENSIONS, profile.extensions);
}

// Adds what is needed to run surfaces against drivers that claim, refuse or fail different things,
// and to look at their textures from outside.
class GLRenderSurfaceDriverTest : public GLRenderSurfaceTest {
protected:
    // The pixel of the texture as 0xRRGGBBAA.
    uint32_t texturePixel(GLuint texture, int32_t x, int32_t y)
    {
        // A temporary framebuffer reads the texture, so the surface's own are not disturbed.
        // Deleting it while bound puts the binding back to 0, so a surface has to be bound again
        // before more is drawn.
        GLuint reader = 0;
        gl().glGenFramebuffers(1, &reader);
        gl().glBindFramebuffer(GL_FRAMEBUFFER, reader);
        gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        uint8_t rgba[4] = {};
        gl().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        gl().glDeleteFramebuffers(1, &reader);
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }
    // A renderbuffer the platform hands the window's target.
    GLuint makeWindowRenderbuffer(int32_t width, int32_t height)
    {
        // The caller deletes the renderbuffer, after the surface using it is gone. The platform
        // knows one window at a time, so a second call replaces the first.
        GLuint renderbuffer = 0;
        gl().glGenRenderbuffers(1, &renderbuffer);
        gl().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        gl().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        platform->windowRenderbuffer = renderbuffer;
        platform->windowWidth = width;
        platform->windowHeight = height;
        return renderbuffer;
    }
};

TEST_F(GLRenderSurfaceDriverTest, AMultisampledSurfaceResolvesByWhatItsDriverOffers)
{
    using S = GLRenderSurface;
    // A step's -1 marks a place that is not used. The window rows that blit or resolve own a
    // single framebuffer, numbered 0, so their target 1 lies beyond it and is the default
    // framebuffer. With neither way of resolving, the drawing is copied into a texture, and for
    // the window a quad then brings that texture on.
    const struct {
        const DriverProfile& profile;
        bool window;
        std::vector<S::Step> steps;
        int32_t framebuffers;
        int32_t textures;
        // Mesa can resolve it: the last texture shows what was drawn.
        bool readBack;
    } cases[] = {
        {kMesaProfile, false, {{S::kBlit, 0, 1, 0}}, 2, 1, true},
        {kMesaProfile, true, {{S::kBlit, 0, 1, -1}}, 1, 0, false},
        {kAppleProfile, false, {{S::kMultisampleResolve, 0, 1, 0}}, 2, 1, true},
        {kAppleProfile, true, {{S::kMultisampleResolve, 0, 1, -1}}, 1, 0, false},
        {kNoResolveProfile, false, {{S::kCopyToTexture, 0, -1, 0}}, 1, 1, false},
        {kNoResolveProfile, true, {{S::kCopyToTexture, 0, -1, 0}, {S::kQuad, -1, 1, 0}}, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile.name) + (c.window ? ", window" : ", off-screen"));
        host::GlApiWrapper wrapper(*context);
        answerProfile(wrapper, c.profile);
        ASSERT_TRUE(initialize());
        if (platform->antialiasEntry(1, GLPlatform::kOffscreenRow).colourSamples < 2)
            GTEST_SKIP() << "the driver has no multisampling";
        // Stays 0 in the off-screen rows. glDeleteRenderbuffers ignores that name, so the deletion
        // at the end needs no condition.
        GLuint renderbuffer = 0;
        {
            // The block ends the surface before its window renderbuffer is deleted.
            S surface(*platform, *state);
            if (c.window) {
                renderbuffer = makeWindowRenderbuffer(48, 32);
                surface.setWindowSize(48, 32);
                surface.setWindowSamples(4);
                // Sends the last step to the default framebuffer, which is why the blit and the
                // APPLE resolve have no texture of their own in these rows.
                surface.setResolveToDefault(true);
                ASSERT_TRUE(surface.attachWindowRenderbuffer(renderbuffer, true));
            } else {
                surface.requestSize(100, 50);
                surface.setPlain(false);
                surface.setAntialiasLevel(1);
                ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
            }
            EXPECT_EQ(surface.steps(), c.steps);
            EXPECT_EQ(surface.framebufferCount(), c.framebuffers);
            EXPECT_EQ(surface.textureCount(), c.textures);
            if (c.readBack) {
                clearFramebuffer(surface.framebuffer(0), 0, 1, 0);
                ASSERT_TRUE(surface.resolve(nullptr));
                // The last texture is the one that holds the resolved picture.
                EXPECT_EQ(texturePixel(surface.texture(surface.textureCount() - 1), 0, 0), 0x00ff00ffu);
            }
        }
        gl().glDeleteRenderbuffers(1, &renderbuffer);
    }
}

TEST_F(GLRenderSurfaceDriverTest, AWindowRenderbufferTheDriverCannotAttachIsForgotten)
{
    // A status of 0 lets the driver answer for itself, so in the second row the failure comes from
    // the name alone.
    const struct {
        const char* what;
        GLenum status;
        bool unknownName;
    } cases[] = {
        {"an incomplete framebuffer", GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, false},
        {"a name GL never made", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host::GlApiWrapper wrapper(*context);
        ASSERT_TRUE(initialize());
        const GLuint renderbuffer = makeWindowRenderbuffer(48, 32);
        {
            GLRenderSurface surface(*platform, *state);
            surface.setWindowSize(48, 32);
            // A first attachment that succeeds, so that there is one for the failure to
            // invalidate.
            ASSERT_TRUE(surface.attachWindowRenderbuffer(renderbuffer, false));
            wrapper.answerFramebufferStatus(c.status);
            // The added 100 leads to a name glGenRenderbuffers has not returned here, which cannot
            // be attached. The other row uses the good name and fails through the forced status.
            EXPECT_FALSE(surface.attachWindowRenderbuffer(c.unknownName ? renderbuffer + 100 : renderbuffer, true));
            wrapper.answerFramebufferStatus(0);
            // Starts the count anew, so that the calls of the two earlier attachments do not hide
            // a missing one. The same renderbuffer follows, and a surface that still took it as
            // attached would make no call.
            wrapper.resetCalls();
            EXPECT_TRUE(surface.attachWindowRenderbuffer(renderbuffer, false));
            EXPECT_GT(wrapper.calls("glFramebufferRenderbuffer"), 0) << "attached again, not taken as attached";
        }
        gl().glDeleteRenderbuffers(1, &renderbuffer);
    }
}

TEST_F(GLRenderSurfaceDriverTest, ASupersampledSurfaceIsDrawnAsManyTimesLargerAsTheTextureSizeAllows)
{
    // The factor stays at 2 while the doubled size fits. 2048 doubles to exactly 4096, which is
    // still allowed. 3000 would become 6000, so the factor falls to 1 for both directions, and
    // 3000 x 1000 is just rounded to 3008 x 1024. In the last row 4200 is too large by a little,
    // with the same result.
    const struct {
        GLint maxTextureSize;
        int32_t width, height;
        float factor;
        int32_t allocationWidth, allocationHeight;
    } cases[] = {
        {4096, 100, 50, 2.0f, 224, 128},
        {4096, 2048, 100, 2.0f, 4096, 224},
        {4096, 3000, 1000, 1.0f, 3008, 1024},
        {4096, 2100, 2100, 1.0f, 2112, 2112},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        host::GlApiWrapper wrapper(*context);
        // Answered before initialize, where the platform reads the limit once. The assertion below
        // makes sure that it did.
        wrapper.answerInteger(GL_MAX_TEXTURE_SIZE, c.maxTextureSize);
        ASSERT_TRUE(initialize(true));
        platform->capabilities().multisampleAllowed = {false, false};
        platform->buildAntialiasTable(platform->sampleConfigs());
        ASSERT_EQ(platform->maxTextureSize(), c.maxTextureSize);
        GLRenderSurface surface(*platform, *state);
        surface.requestSize(c.width, c.height);
        surface.setPlain(false);
        surface.setAntialiasLevel(2);
        ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
        EXPECT_FLOAT_EQ(surface.supersampling(), c.factor);
        EXPECT_EQ(surface.allocationWidth(), c.allocationWidth);
        EXPECT_EQ(surface.allocationHeight(), c.allocationHeight);
    }
}

TEST_F(GLRenderSurfaceDriverTest, AColourRenderbufferTakesTheFirstFormatTheDriverStores)
{
    // The preference for 16-bit colour changes which format goes first, and the other one is the
    // fallback. Trying ends at the first format the driver stores, so the list of tried ones is as
    // long as the refusals require.
    const struct {
        const char* what;
        bool sixteenBit;
        bool multisampled;
        std::vector<GLenum> refused;
        std::vector<GLenum> tried;
        bool built;
    } cases[] = {
        {"RGBA8 first", false, false, {}, {GL_RGBA8_OES}, true},
        {"RGBA8 refused", false, false, {GL_RGBA8_OES}, {GL_RGBA8_OES, GL_RGBA4}, true},
        // OpenGL ES 3 stores no unsized RGBA: nothing is left to try.
        {"RGBA8 and RGBA4 refused", false, false, {GL_RGBA8_OES, GL_RGBA4}, {GL_RGBA8_OES, GL_RGBA4, GL_RGBA}, false},
        {"16-bit colour preferred", true, false, {}, {GL_RGBA4}, true},
        {"16-bit colour preferred, RGBA4 refused", true, false, {GL_RGBA4}, {GL_RGBA4, GL_RGBA8_OES}, true},
        {"multisampled, RGBA8 refused", false, true, {GL_RGBA8_OES}, {GL_RGBA8_OES, GL_RGBA4}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host::GlApiWrapper wrapper(*context);
        ASSERT_TRUE(initialize());
        if (c.multisampled && platform->antialiasEntry(1, GLPlatform::kOffscreenRow).colourSamples < 2)
            GTEST_SKIP() << "the driver has no multisampling";
        platform->capabilities().prefer16BitColour = c.sixteenBit;
        // Without textures as targets a plain surface also needs a renderbuffer for its colour,
        // which is the case wanted here.
        platform->capabilities().targetsAsTextures = false;
        for (const GLenum format : c.refused)
            wrapper.refuseFormat(format);
        GLRenderSurface surface(*platform, *state);
        surface.requestSize(64, 64);
        surface.setPlain(!c.multisampled);
        surface.setAntialiasLevel(c.multisampled ? 1 : 0);
        // Initialising tries sample counts on storage of its own, and those calls do not belong to
        // the surface.
        wrapper.resetCalls();
        EXPECT_EQ(surface.bindForDrawing(nullptr, false), c.built);
        std::vector<GLenum> colourFormats;
        for (const GLenum format : wrapper.storageFormats()) {
            // The surface may also store depth or stencil, whose formats say nothing about the
            // order of the colour formats.
            if (format == GL_RGBA8_OES || format == GL_RGBA4 || format == GL_RGBA)
                colourFormats.push_back(format);
        }
        EXPECT_EQ(colourFormats, c.tried);
    }
}

TEST_F(GLRenderSurfaceDriverTest, ASurfaceTheDriverCannotCompleteLetsEverythingGoAndIsBuiltAtItsNextUse)
{
    // The two points at which building can fail: when the finished framebuffer is checked, and
    // earlier, when no storage can be had for its colour. Both must end in the same state.
    const struct {
        const char* what;
        GLenum status;
        std::vector<GLenum> refused;
    } cases[] = {
        {"an incomplete framebuffer", GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, {}},
        {"every colour format refused", 0, {GL_RGBA8_OES, GL_RGBA4, GL_RGBA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host::GlApiWrapper wrapper(*context);
        ASSERT_TRUE(initialize());
        if (platform->antialiasEntry(1, GLPlatform::kOffscreenRow).colourSamples < 2)
            GTEST_SKIP() << "the driver has no multisampling";
        // The state is shared by the rows, and the surface of the previous row has reported its
        // framebuffers to it.
        state->forgotten.clear();
        GLRenderSurface surface(*platform, *state);
        surface.requestSize(100, 50);
        surface.setPlain(false);
        surface.setAntialiasLevel(1);
        ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
        // The names are kept because the surface will no longer know them once it has let them go.
        const std::vector<uint32_t> framebuffers = {surface.framebuffer(0), surface.framebuffer(1)};
        const uint32_t texture = surface.texture(0);

        wrapper.answerFramebufferStatus(c.status);
        for (const GLenum format : c.refused)
            wrapper.refuseFormat(format);
        // Larger than the 128 x 64 allocated for 100 x 50, so the surface cannot reuse its buffers
        // and has to build while the driver fails.
        surface.requestSize(300, 200);
        EXPECT_FALSE(surface.bindForDrawing(nullptr, false));
        EXPECT_TRUE(surface.dirty());
        EXPECT_EQ(surface.framebufferCount(), 0);
        EXPECT_EQ(surface.textureCount(), 0);
        EXPECT_TRUE(surface.steps().empty());
        // Both framebuffers are reported, in the order of their index, although they were complete
        // before the failed attempt.
        EXPECT_EQ(state->forgotten, framebuffers);
        for (const uint32_t framebuffer : framebuffers)
            EXPECT_FALSE(gl().glIsFramebuffer(framebuffer));
        EXPECT_FALSE(gl().glIsTexture(texture));
        // Resolving a surface without buffers reports failure, so a caller that missed the failed
        // bind still learns of it.
        EXPECT_FALSE(surface.resolve(nullptr));

        wrapper.answerFramebufferStatus(0);
        // GL_NO_ERROR takes the refusal back.
        for (const GLenum format : c.refused)
            wrapper.refuseFormat(format, GL_NO_ERROR);
        // The size is not requested again: the surface has kept it, and being dirty is enough to
        // make it try once more.
        ASSERT_TRUE(surface.bindForDrawing(nullptr, false)) << "tried again";
        EXPECT_FALSE(surface.dirty());
        EXPECT_EQ(surface.framebufferCount(), 2);
    }
}

TEST_F(GLRenderSurfaceDriverTest, ACopyBackBringsTheWindowsRowsIntoTheSurfaceTextureFlipped)
{
    // A plain window surface on a driver without blit draws into a texture
    // that a quad brings to the window.
    const struct {
        const char* what;
        bool window;
        bool copied;
    } cases[] = {
        {"window", true, true},
        {"off-screen surfaces have no window to copy from", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host::GlApiWrapper wrapper(*context);
        answerProfile(wrapper, kNoResolveProfile);
        ASSERT_TRUE(initialize());
        // A framebuffer of 48 x 40 plays the window, since the context has no default one.
        GLuint windowColour = 0;
        GLuint window = 0;
        gl().glGenRenderbuffers(1, &windowColour);
        gl().glBindRenderbuffer(GL_RENDERBUFFER, windowColour);
        gl().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 48, 40);
        gl().glGenFramebuffers(1, &window);
        gl().glBindFramebuffer(GL_FRAMEBUFFER, window);
        gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, windowColour);
        clearFramebuffer(window, 0, 0, 0);
        // The rectangle x 8..16, y 4..12 from the top, in GL's bottom-up rows.
        gl().glEnable(GL_SCISSOR_TEST);
        // GL measures from the bottom. The edge 12 rows below the top is row 40 - 12 = 28, and 8
        // rows up from there reach row 36, which is 4 from the top.
        gl().glScissor(8, 40 - 12, 8, 8);
        gl().glClearColor(1, 0, 0, 1);
        gl().glClear(GL_COLOR_BUFFER_BIT);
        gl().glDisable(GL_SCISSOR_TEST);
        // From now on the surface reaches this framebuffer when it binds 0, which is where the
        // copy reads.
        state->defaultFramebuffer = window;
        {
            GLRenderSurface surface(*platform, *state);
            if (c.window)
                surface.setWindowSize(48, 40);
            else
                surface.requestSize(48, 40);
            ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
            ASSERT_EQ(surface.textureCount(), 1);
            EXPECT_EQ(surface.allocationHeight(), 64);
            // The surface's texture starts black, so red in it can come from the window alone. The
            // copy is requested after this clear and made by the next bind.
            clearFramebuffer(surface.framebuffer(0), 0, 0, 0);
            surface.setCopyBackRect(SRECT{8, 16, 4, 12});
            ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
            std::vector<int32_t> redRows;
            // Column 10 lies inside the rectangle's 8 to 16. Looking at all 64 rows shows both
            // where the copy landed and that it went nowhere else.
            for (int32_t row = 0; row < 64; ++row) {
                if (texturePixel(surface.texture(0), 10, row) == 0xff0000ffu)
                    redRows.push_back(row);
            }
            std::vector<int32_t> expected;
            // The texture is 64 high and the window 40. Rows 4 to 12 from the top land in rows 52
            // to 59 here, counted from the texture's height and not from the window's. For an
            // off-screen surface the loop does not start and no red row is expected.
            for (int32_t row = 64 - 12; c.copied && row < 64 - 4; ++row)
                expected.push_back(row);
            EXPECT_EQ(redRows, expected) << "written at the texture's height minus the bottom";

            // A second bind without a new request must not copy again, or it would overwrite what
            // has been drawn since.
            wrapper.resetCalls();
            ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
            EXPECT_EQ(wrapper.calls("glCopyTexSubImage2D"), 0) << "the request was cleared";
        }
        // Put back before the framebuffer is deleted, because the state is used again in the next
        // row.
        state->defaultFramebuffer = 0;
        gl().glDeleteFramebuffers(1, &window);
        gl().glDeleteRenderbuffers(1, &windowColour);
    }
}

TEST_F(GLRenderSurfaceDriverTest, FilterTargetsResizedEveryPassMakeNoGLObjectOnceWarm)
{
    const struct {
        const char* what;
        int32_t level;
        bool supersampled;
    } cases[] = {
        {"plain", 0, false},
        {"multisampled", 1, false},
        {"supersampled, scaled down into a texture of the asked size", 2, true},
    };
    // The GL calls that make names or storage. Binding, drawing and copying are allowed in every
    // pass.
    const char* const makers[] = {"glGenFramebuffers", "glGenRenderbuffers", "glGenTextures", "glTexImage2D",
                                  "glRenderbufferStorage", "glRenderbufferStorageMultisample"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host::GlApiWrapper wrapper(*context);
        ASSERT_TRUE(initialize(c.supersampled));
        if (c.supersampled) {
            platform->capabilities().multisampleAllowed = {false, false};
            platform->buildAntialiasTable(platform->sampleConfigs());
        } else if (c.level > 0 && platform->antialiasEntry(c.level, GLPlatform::kOffscreenRow).colourSamples < 2) {
            GTEST_SKIP() << "the driver has no multisampling";
        }
        GLRenderSurface surface(*platform, *state);
        surface.setPlain(c.level == 0);
        surface.setAntialiasLevel(c.level);
        // Neither shape contains the other, and no request is ever 300 x 300. The buffers must
        // grow in each direction by itself and keep the larger value, or the passes below would
        // need new storage.
        for (const auto& [width, height] : {std::pair{300, 40}, std::pair{40, 300}}) {
            surface.requestSize(width, height);
            ASSERT_TRUE(surface.bindForDrawing(nullptr, false));
        }
        wrapper.resetCalls();
        for (int32_t pass = 0; pass < 64; ++pass) {
            // The product is taken first and then the remainder, so both sides stay between 1 and
            // 300. In pass 10 that is 1 + 370 % 300 = 71 by 1 + 530 % 300 = 231. The sizes jump up
            // and down, so a surface that shrank its buffers to fit would be caught when it grew
            // them again.
            surface.requestSize(1 + pass * 37 % 300, 1 + pass * 53 % 300);
            ASSERT_TRUE(surface.bindForDrawing(nullptr, true));
            // Resolving and binding the result belong to the pass, so storage made as late as that
            // is counted too.
            ASSERT_TRUE(surface.resolve(nullptr));
            ASSERT_TRUE(surface.bindTexture(0, 2));
        }
        for (const char* maker : makers)
            EXPECT_EQ(wrapper.calls(maker), 0) << maker;
    }
}

} // namespace
} // namespace coreplayer::render_surface_test
