// The phone's GL platform object over an EAGL context of Mesa and a layer
// whose frames a sink receives: the pixel formats, the phone's capability
// rules, the window framebuffer with and without multisampling, its present
// and the sample count applied after a present.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "host/uikit/DeviceProfile.h"
#include "platform/ios/gl/EAGLPlatform.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/core/PlayerFixture.h"
#include "tests/player/gpu/DescribingPlayer.h"

namespace vyr {
namespace {

using coreplayer::GLDrawableConfig;
using coreplayer::DescribingPlayer;
using coreplayer::GLPlatform;

// Copies the pixels during the call, so a test can look at them after the present has returned.
// The counter tells a new frame from an old one still held.
class LastFrame : public host::EaglFrameSink {
public:
    void frameReady(const uint32_t* pixels, int32_t width, int32_t height) override
    {
        frame.assign(pixels, pixels + size_t(width) * size_t(height));
        ++frames;
    }

    std::vector<uint32_t> frame;
    int32_t frames = 0;
};

// Lends the platform its context and layer. The context is null until SetUp makes it, and the
// layer's 48 by 32 is the size the described surface starts with.
class Source : public EAGLSurfaceSource {
public:
    std::shared_ptr<host::EaglContext> eaglContext() override { return context; }
    host::EaglLayer* stageLayer() override { return &layer; }

    std::shared_ptr<host::EaglContext> context;
    host::EaglLayer layer{48, 32};
};

// Records what the platform attaches to it.
class RecordingTarget : public GLScreenTarget {
public:
    void setSize(int32_t, int32_t) override {}
    bool bind(const coreplayer::SRECT*, bool) override { return true; }
    bool attachWindowRenderbuffer(uint32_t renderbuffer, bool force) override
    {
        // Keeps the force flag beside the name, since the tests check when the platform insists on
        // attaching a renderbuffer that is already there.
        attached.push_back({renderbuffer, force});
        return true;
    }
    void setResolveToDefault(bool dirty) override { resolveToDefault = dirty; }
    void configure(bool, int32_t, bool) override {}
    void releaseObjects() override {}
    bool resolveToDrawable() override { return true; }

    struct Attachment {
        uint32_t renderbuffer;
        bool force;
        // Lets whole lists of attachments be compared, order included.
        bool operator==(const Attachment&) const = default;
    };
    std::vector<Attachment> attached;
    bool resolveToDefault = false;
};

class EAGLPlatformTest : public coreplayer::PlayerFixture {
protected:
    // The player is also kept under its own type, so that tests can change or remove the surface
    // it describes.
    coreplayer::CorePlayer* makePlayer() override
    {
        return describing = new DescribingPlayer(globals.get(), gc, nullptr);
    }
    void SetUp() override
    {
        PlayerFixture::SetUp();
        host::GraphicsError error;
        source.context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        // A machine without a usable EGL skips these tests instead of failing them. TearDown still
        // runs then, which its reset of a null platform allows.
        if (!source.context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context: " << error.call << " " << error.text();
        source.layer.setFrameSink(&sink);
        GLDrawableConfig surface;
        surface.width = 48;
        surface.height = 32;
        surface.visible = true;
        surface.redBits = surface.greenBits = surface.blueBits = surface.alphaBits = 8;
        surface.depthWanted = surface.stencilWanted = surface.coverageSampling = true;
        describing->surface = surface;
        // Built but not initialised. Each test calls initialize itself, so it can first put a
        // wrapper over GL whose answers initialize will read.
        platform = std::make_unique<EAGLPlatform>(player, source);
    }
    void TearDown() override
    {
        // The platform goes while the source and its context still exist; the context is released
        // from the thread after that.
        platform.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
        PlayerFixture::TearDown();
    }

    // Leaves the given framebuffer bound and sets the alpha to 1, so the pixels read later begin
    // with ff.
    void fill(uint32_t framebuffer, float red, float green, float blue)
    {
        const host::GlApi& gl = source.context->gl();
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glClearColor(red, green, blue, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    // Draws into the window's renderbuffer through a framebuffer of the test.
    void fillWindow(float red, float green, float blue)
    {
        const host::GlApi& gl = source.context->gl();
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                     platform->windowRenderbuffer());
        fill(framebuffer, red, green, blue);
        // Deleting the bound framebuffer sets the binding back to 0. The window's renderbuffer
        // keeps its pixels, as it was merely attached.
        gl.glDeleteFramebuffers(1, &framebuffer);
    }

    DescribingPlayer* describing = nullptr;
    Source source;
    LastFrame sink;
    std::unique_ptr<EAGLPlatform> platform;
};

TEST(EAGLPixelFormatTest, ACodeGivesTheLayerItsBackingAndColourFormat)
{
    using Format = host::EaglLayer::ColorFormat;
    // Of the codes inside the table, the odd ones listed are retained and the even ones are not: 9
    // and 8 are both RGB565 and differ in that alone. 32 and -1 lie outside and get the answer of
    // code 0.
    const struct {
        int32_t code;
        bool retained;
        Format format;
    } cases[] = {
        {0, false, Format::kRGBA8},  {3, true, Format::kRGBA8},   {9, true, Format::kRGB565},
        {8, false, Format::kRGB565}, {17, true, Format::kRGBA8},  {20, false, Format::kRGB565},
        {24, false, Format::kRGBA8}, {31, true, Format::kRGBA8},  {32, false, Format::kRGBA8},
        {-1, false, Format::kRGBA8},
    };
    for (const auto& c : cases) {
        const host::EaglLayer::DrawableProperties properties = EAGLPlatform::drawablePropertiesOf(c.code);
        EXPECT_EQ(properties.retainedBacking, c.retained) << c.code;
        EXPECT_EQ(properties.colorFormat, c.format) << c.code;
    }
    // Codes 0 to 31, which makes 32 in the rows above the first one past the end.
    EXPECT_EQ(EAGLPlatform::pixelFormatTable().size(), 32u);
}

TEST_F(EAGLPlatformTest, ThePhonesRulesOverrideTheDriversCapabilities)
{
    GLDrawableConfig description;
    ASSERT_TRUE(platform->initialize(description));
    const GLPlatform::Capabilities& c = platform->capabilities();
    EXPECT_EQ(c.maxAntialiasLevel, 2);
    EXPECT_FALSE(c.multisampleAllowed[GLPlatform::kOffscreenRow]);
    EXPECT_TRUE(c.multisampleAllowed[GLPlatform::kWindowRow]);
    EXPECT_FALSE(c.coverageAllowed[GLPlatform::kWindowRow]) << "whatever the drawable wishes";
    EXPECT_FALSE(c.powerOfTwoRequired);
    EXPECT_TRUE(c.packedDepthStencil);
    EXPECT_FALSE(c.depthFromDrawable);
    EXPECT_FALSE(c.bgraUpload) << "even though Mesa lists the BGRA format";
    EXPECT_TRUE(c.discardAfterPresent) << "discarding is core from version 3";
    EXPECT_FALSE(c.projectiveTexturing) << "the device runs system 12";
    EXPECT_TRUE(source.layer.isOpaque());
    // This driver offers the blit and lacks the APPLE resolve, so multisampled frames reach the
    // window through the blit.
    EXPECT_NE(platform->entryPoints().blit, nullptr);
    EXPECT_EQ(platform->entryPoints().resolve, nullptr);
    // The same level gives different counts by row: none off screen, two samples for the window.
    EXPECT_EQ(platform->antialiasEntry(1, GLPlatform::kOffscreenRow).colourSamples, 0)
        << "no multisampled off-screen surfaces";
    EXPECT_EQ(platform->antialiasEntry(1, GLPlatform::kWindowRow).colourSamples, 2);
    // Level 0 asks for no samples and so needs no resolve; this is why the target can serve it
    // here but not level 1.
    EXPECT_TRUE(platform->targetSupportsLevel(0));
    EXPECT_FALSE(platform->targetSupportsLevel(1)) << "the window target resolves only through the APPLE entry";
}

TEST_F(EAGLPlatformTest, ThePhonesOverridesFollowTheDriverAndTheSystem)
{
    const char* es2 = "OpenGL ES 2.0";
    // Neighbouring rows change a detail at a time. The MBX on version 1.1 needs powers of two, and
    // the limited_npot extension or the llvmpipe renderer lifts that. Projective texturing is on
    // for system 5.1 and off for 6.0 and 12.4. Discarding comes with the extension on version 2
    // and without it on 3.0.
    const struct {
        const char* version;
        const char* renderer;
        const char* extensions;
        const char* system;
        bool powerOfTwo;
        bool discardAfterPresent;
        bool projective;
    } cases[] = {
        {"OpenGL ES-CM 1.1", "PowerVR MBX", "GL_OES_framebuffer_object", "5.1", true, false, true},
        {"OpenGL ES-CM 1.1", "Apple Software Renderer", "GL_OES_framebuffer_object", "5.1", true, false, true},
        {"OpenGL ES-CM 1.1", "PowerVR MBX", "GL_OES_framebuffer_object GL_APPLE_texture_2D_limited_npot", "5.1",
         false, false, true},
        {"OpenGL ES-CM 1.1", "llvmpipe", "GL_OES_framebuffer_object", "5.1", false, false, true},
        {es2, "PowerVR SGX 535", "GL_EXT_discard_framebuffer GL_EXT_bgra", "5.1", false, true, true},
        {es2, "PowerVR SGX 535", "GL_OES_packed_depth_stencil", "6.0", false, false, false},
        {"OpenGL ES 3.0", "Apple A7 GPU", "GL_APPLE_texture_format_BGRA8888", "12.4", false, true, false},
    };
    for (const auto& c : cases) {
        host::DeviceProfile device;
        device.systemVersion = c.system;
        host::DeviceProfile::install(&device);
        // A platform of the row's own, so no capability carries over from the row before.
        EAGLPlatform fresh(player, source);
        host::GlApiWrapper wrapper(*source.context);
        wrapper.answerString(GL_VERSION, c.version);
        wrapper.answerString(GL_RENDERER, c.renderer);
        wrapper.answerString(GL_EXTENSIONS, c.extensions);
        GLDrawableConfig description;
        const bool initialised = fresh.initialize(description);
        // Uninstalled before the first ASSERT, because the profile is a local and an early return
        // would leave a pointer to it behind.
        host::DeviceProfile::install(nullptr);
        ASSERT_TRUE(initialised) << c.version << " " << c.renderer;
        const GLPlatform::Capabilities& caps = fresh.capabilities();
        const std::string what = std::string(c.version) + " " + c.renderer + " " + c.extensions + " " + c.system;
        EXPECT_EQ(caps.powerOfTwoRequired, c.powerOfTwo) << what;
        EXPECT_EQ(caps.discardAfterPresent, c.discardAfterPresent) << what;
        EXPECT_EQ(caps.projectiveTexturing, c.projective) << what;
        // From here on the expected values are the same in all rows, whatever the driver says:
        // even the rows that list a BGRA extension get no BGRA upload.
        EXPECT_EQ(caps.maxAntialiasLevel, 2) << what;
        EXPECT_FALSE(caps.multisampleAllowed[GLPlatform::kOffscreenRow]) << what;
        EXPECT_TRUE(caps.multisampleAllowed[GLPlatform::kWindowRow]) << what;
        EXPECT_TRUE(caps.packedDepthStencil) << what;
        EXPECT_FALSE(caps.bgraUpload) << what;
    }
}

// A platform whose entry lookup the test calls.
class LookingUpPlatform : public EAGLPlatform {
public:
    using EAGLPlatform::EAGLPlatform;
    using EAGLPlatform::lookupEntryPoint;
};

TEST_F(EAGLPlatformTest, ExactlySixEntryPointsResolve)
{
    LookingUpPlatform looking(player, source);
    GLDrawableConfig description;
    ASSERT_TRUE(looking.initialize(description));
    // The refused names are near misses, with another vendor's ending or none, along with the
    // empty name and glClear. That a name belongs to a GL function is therefore not enough.
    const struct {
        const char* name;
        bool resolves;
    } cases[] = {
        {"glRenderbufferStorageMultisampleAPPLE", true},
        {"glResolveMultisampleFramebufferAPPLE", true},
        {"glDiscardFramebufferEXT", true},
        {"glRenderbufferStorageMultisample", true},
        {"glInvalidateFramebuffer", true},
        {"glBlitFramebuffer", true},
        {"glRenderbufferStorageMultisampleEXT", false},
        {"glRenderbufferStorageMultisampleCoverageNV", false},
        {"glBlitFramebufferNV", false},
        {"glDiscardFramebuffer", false},
        {"glResolveMultisampleFramebuffer", false},
        {"glClear", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looking.lookupEntryPoint(c.name) != nullptr, c.resolves) << c.name;
}

TEST_F(EAGLPlatformTest, TheWindowRenderbufferTakesTheLayersSizeAndPresentsToIt)
{
    GLDrawableConfig description;
    ASSERT_TRUE(platform->initialize(description));
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_FALSE(platform->drawableSize(&width, &height)) << "no renderbuffer yet";
    // Nothing has changed since initialize, so no flag is set.
    EXPECT_EQ(platform->refreshDescription(description), 0u);
    // Code 3 stands for retained RGBA8 in the pixel format table, which is why the backing reads
    // as retained below.
    ASSERT_TRUE(platform->useConfiguration(0, 3));
    EXPECT_EQ(platform->drawableCode(0), 3);
    ASSERT_TRUE(platform->createRenderbuffers());
    ASSERT_TRUE(platform->drawableSize(&width, &height));
    EXPECT_EQ(width, 48);
    EXPECT_EQ(height, 32);
    bool retained = false;
    ASSERT_TRUE(platform->retainedBacking(&retained));
    EXPECT_TRUE(retained);

    // Attaches twice without new storage between: the first call must force the attachment, the
    // second must leave the target free to keep what it has.
    RecordingTarget target;
    ASSERT_TRUE(platform->attachColourRenderbuffer(target, 0));
    ASSERT_TRUE(platform->attachColourRenderbuffer(target, 0));
    const std::vector<RecordingTarget::Attachment> attached = {{platform->windowRenderbuffer(), true},
                                                               {platform->windowRenderbuffer(), false}};
    EXPECT_EQ(target.attached, attached) << "forced once after new storage";

    fillWindow(0, 0, 1);
    ASSERT_TRUE(platform->present());
    ASSERT_EQ(sink.frames, 1);
    // The sink's pixels are words with alpha on top, then red, green and blue, so opaque blue is
    // ff 00 00 ff.
    EXPECT_EQ(sink.frame[0], 0xff0000ffu);

    // Changes the description and not the layer; the refresh compares it with the last one and
    // copies the new width out.
    describing->surface->width = 96;
    EXPECT_EQ(platform->refreshDescription(description), GLPlatform::kSizeChanged);
    EXPECT_EQ(description.width, 96);
    // With no surface the size counts as changed too, so both flags come together, and the size
    // query fails as it did before the renderbuffers were made.
    describing->surface.reset();
    EXPECT_EQ(platform->refreshDescription(description), GLPlatform::kSizeChanged | GLPlatform::kNoConfiguration);
    EXPECT_FALSE(platform->drawableSize(&width, &height)) << "the window framebuffer went";
}

TEST_F(EAGLPlatformTest, ASampleCountIsAppliedAfterThePresentAndResolvedAtEachPresent)
{
    GLDrawableConfig description;
    ASSERT_TRUE(platform->initialize(description));
    ASSERT_TRUE(platform->createRenderbuffers());
    RecordingTarget target;
    platform->attachWindowTarget(target);
    // Attaching the target already records an attachment. It is cleared so that the list shows
    // just what the resize causes.
    target.attached.clear();

    platform->requestResize(4);
    EXPECT_EQ(platform->samples(), 0) << "not before the present";
    // This frame is drawn without samples. The present must deliver it first and change the
    // storage afterwards, or the green would be lost.
    fillWindow(0, 1, 0);
    ASSERT_TRUE(platform->present());
    EXPECT_EQ(sink.frame[0], 0xff00ff00u);
    EXPECT_EQ(platform->samples(), 4);
    EXPECT_FALSE(platform->resizePending());
    // The window's level 0 now reports the samples in use, so code that asks for no anti-aliasing
    // still learns the window's real count.
    EXPECT_EQ(platform->antialiasEntry(0, GLPlatform::kWindowRow).colourSamples, 4);
    EXPECT_TRUE(target.resolveToDefault);
    ASSERT_NE(platform->multisampleRenderbuffer(), 0u);
    const std::vector<RecordingTarget::Attachment> multisampled = {{platform->multisampleRenderbuffer(), true}};
    EXPECT_EQ(target.attached, multisampled);

    // A version query that fails would take the resolve entry, which this
    // driver lacks: the blit serves instead.
    for (const bool failingQuery : {false, true}) {
        // A new wrapper for each pass starts the call counts from zero, so both passes can expect
        // one blit and one discard.
        host::GlApiWrapper wrapper(*source.context);
        const host::GlApi& gl = source.context->gl();
        GLint framebuffer = 0;
        // The present leaves the window's multisampled framebuffer bound. Reading the binding is
        // how the test finds it, since it draws there and not into the single-sampled
        // renderbuffer.
        gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        fill(GLuint(framebuffer), 1, 0, 0);
        if (failingQuery)
            wrapper.injectError(GL_INVALID_ENUM);
        ASSERT_TRUE(platform->present());
        EXPECT_EQ(sink.frame[0], 0xffff0000u) << failingQuery;
        EXPECT_EQ(wrapper.calls("glBlitFramebuffer"), 1) << failingQuery;
        EXPECT_EQ(wrapper.calls("glInvalidateFramebuffer"), 1) << "depth and stencil are discarded";
    }

    target.attached.clear();
    target.resolveToDefault = false;
    // The way back follows the same rule: four samples stay until a present has gone through, then
    // the plain renderbuffer is attached with force.
    platform->requestResize(0);
    EXPECT_EQ(platform->samples(), 4) << "not before the present";
    EXPECT_TRUE(target.attached.empty());
    ASSERT_TRUE(platform->present());
    const std::vector<RecordingTarget::Attachment> plain = {{platform->windowRenderbuffer(), true}};
    EXPECT_EQ(target.attached, plain);
    // Reset to false above, so this shows that going back to no samples marks the target as well.
    EXPECT_TRUE(target.resolveToDefault);
    EXPECT_EQ(platform->samples(), 0);
    EXPECT_EQ(platform->antialiasEntry(0, GLPlatform::kWindowRow).colourSamples, 0);
}

// Mesa's target resolves into no window framebuffer of its own, so the
// window multisamples a level itself. The fault this catches: nothing asked
// the window for samples, and the gpu mode drew without anti-aliasing.
// The multisampled framebuffer is cleared after each present, so a window
// drawn through it keeps nothing, whatever its layer keeps: the fault there
// was a retained answer, and frames showing only their dirty rectangles.
TEST_F(EAGLPlatformTest, TheWindowMultisamplesALevelItsTargetCannotServe)
{
    GLDrawableConfig description;
    ASSERT_TRUE(platform->initialize(description));
    ASSERT_FALSE(platform->targetSupportsLevel(2));
    // Taken from the platform and not written as a number, since the count for a level depends on
    // the driver.
    const int32_t levelTwo = platform->antialiasEntry(2, GLPlatform::kWindowRow).colourSamples;
    ASSERT_GT(levelTwo, 1);
    // Code 3 asks for a retained layer, so the answer of false below comes from the multisampling
    // and not from the layer.
    platform->setDrawableProperties(0, 3);
    bool retained = false;

    platform->multisampleWindow(2);
    EXPECT_EQ(platform->samples(), levelTwo) << "at once, with no framebuffer whose frame it could lose";
    EXPECT_FALSE(platform->resizePending());
    EXPECT_EQ(platform->antialiasEntry(0, GLPlatform::kWindowRow).colourSamples, levelTwo);
    // The samples were set before any storage existed, so the multisampled renderbuffer is made
    // together with the window's own.
    ASSERT_TRUE(platform->createRenderbuffers());
    EXPECT_NE(platform->multisampleRenderbuffer(), 0u);
    ASSERT_TRUE(platform->retainedBacking(&retained));
    EXPECT_FALSE(retained);

    platform->multisampleWindow(2);
    EXPECT_FALSE(platform->resizePending()) << "the same count asks for nothing";
    // Now there is a framebuffer with a frame in it, so the change waits, unlike the first call.
    platform->multisampleWindow(0);
    EXPECT_TRUE(platform->resizePending()) << "from the next present on";
    EXPECT_EQ(platform->samples(), levelTwo);
    // The answer already follows the pending count of 0 while samples() still gives the old one:
    // it speaks for the frames after the next present.
    ASSERT_TRUE(platform->retainedBacking(&retained));
    EXPECT_TRUE(retained) << "the next frames keep their pixels";
    ASSERT_TRUE(platform->present());
    EXPECT_EQ(platform->samples(), 0);
    EXPECT_EQ(platform->antialiasEntry(0, GLPlatform::kWindowRow).colourSamples, 0);
}

// An OpenGL ES 2 driver with the APPLE multisample extension: its storage
// and resolve entries serve the window's samples.
TEST_F(EAGLPlatformTest, FourSamplesResolveThroughTheAppleEntryOnVersionTwo)
{
    // Set before initialize, which reads the version and the extensions and picks the entry points
    // from them.
    host::GlApiWrapper wrapper(*source.context);
    wrapper.answerString(GL_VERSION, "OpenGL ES 2.0 Apple A5");
    wrapper.answerString(GL_EXTENSIONS,
                         "GL_APPLE_framebuffer_multisample GL_EXT_discard_framebuffer GL_OES_packed_depth_stencil");
    wrapper.answerInteger(GL_MAJOR_VERSION, 2);
    GLDrawableConfig description;
    ASSERT_TRUE(platform->initialize(description));
    ASSERT_EQ(platform->extensions().framebufferMultisample, GLPlatform::kApple);
    // Without a blit of its own, the platform must resolve through the APPLE entry.
    EXPECT_EQ(platform->entryPoints().blit, nullptr);
    ASSERT_TRUE(platform->createRenderbuffers());
    platform->requestResize(4);
    // Applies the four samples; the present that resolves them is the next one.
    ASSERT_TRUE(platform->present());
    ASSERT_EQ(platform->samples(), 4);

    const host::GlApi& gl = source.context->gl();
    GLint framebuffer = 0;
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    fill(GLuint(framebuffer), 0, 0, 1);
    // Drops the calls of the set-up and of the first present, so the counts below belong to a
    // single resolving present.
    wrapper.resetCalls();
    ASSERT_TRUE(platform->present());
    EXPECT_EQ(sink.frame[0], 0xff0000ffu);
    EXPECT_EQ(wrapper.calls("glGetFramebufferAttachmentParameteriv"), 2) << "the APPLE resolve measures its source";
    EXPECT_EQ(wrapper.calls("glBlitFramebuffer"), 1) << "which it blits";
    // Version 2 discards through the extension's entry; the core call of version 3 must stay
    // unused.
    EXPECT_EQ(wrapper.calls("glDiscardFramebufferEXT"), 1);
    EXPECT_EQ(wrapper.calls("glInvalidateFramebuffer"), 0);
}

TEST_F(EAGLPlatformTest, AFailedPresentKeepsTheResizePending)
{
    GLDrawableConfig description;
    ASSERT_TRUE(platform->initialize(description));
    ASSERT_TRUE(platform->createRenderbuffers());
    RecordingTarget target;
    platform->attachWindowTarget(target);
    target.attached.clear();
    // Asked for while the context still works, so that the failing present is the one that should
    // have applied it.
    platform->requestResize(4);
    source.context->lose();
    EXPECT_FALSE(platform->present());
    // A failed present applies no part of the change. The request stays for a later present, the
    // count stays 0, and the target hears nothing.
    EXPECT_TRUE(platform->resizePending());
    EXPECT_EQ(platform->samples(), 0);
    EXPECT_EQ(platform->multisampleRenderbuffer(), 0u);
    EXPECT_TRUE(target.attached.empty());
    EXPECT_FALSE(target.resolveToDefault);
}

TEST_F(EAGLPlatformTest, ALostContextMakesNoRenderbuffersAndSaysSoOnce)
{
    GLDrawableConfig description;
    ASSERT_TRUE(platform->initialize(description));
    source.context->lose();
    EXPECT_FALSE(platform->createRenderbuffers());
    // Taking the flag clears it, so one loss is reported to one caller.
    EXPECT_TRUE(platform->takeContextLost());
    EXPECT_FALSE(platform->takeContextLost()) << "the flag was taken";
}

} // namespace
} // namespace vyr
