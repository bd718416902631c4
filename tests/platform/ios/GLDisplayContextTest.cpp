// The GL display context on Mesa's OpenGL ES, through a concrete context of
// the test and a platform over a real EAGL context: its life through loss
// and restoration, its binding cache counted through a wrapped GL table, GPU
// failures, what it tells of the GPU, resizes by change flags, and the
// present with the state it leaves, the clears and the video draw.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "platform/ios/GLDisplayContext.h"
#include "platform/ios/GLDudud3APlane.h"
#include "platform/ios/GLQueuedVideoPlane.h"
#include "platform/ios/VideoFrameTexture.h"
#include "platform/ios/player/GLContext3DDevice.h"
#include "player/core/player/Dudud3ALayer.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/core/player/GLResourceNode.h"
#include "player/gpu/planes/VideoPlaneOwner.h"
#include "player/media/video/yuv/YuvKernels.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/platform/ios/GlTestFramebuffer.h"
#include "vm/gc/TelemetryTarget.h"

namespace vyr {
namespace {

using coreplayer::SRECT;

// The spans reported, each with its flag byte.
class RecordingTelemetry : public TVgc::TelemetryTarget {
public:
    bool isActive() const override { return active; }
    uint64_t clock() override { return 0; }
    void reportSpan(const char* name, uint64_t, uint8_t flags, uint64_t) override
    {
        // Name and flag byte are joined into one string, such as ".rend.screen 1", so one
        // comparison covers names, flags and order.
        spans.push_back(std::string(name) + " " + std::to_string(flags));
    }

    bool active = true;
    std::vector<std::string> spans;
};

// The display context's host, answering from plain fields that a test changes between calls.
// Failures, restorations and metrics are gathered for reading afterwards.
class RecordingHost : public GLDisplayHost {
public:
    int32_t stageQuality() override { return quality; }
    bool depthAndStencil() override { return false; }
    // With the check on, a request has to equal depthAndStencil(), which is false here, so asking
    // for depth and stencil is refused. With the check off, either request agrees.
    bool depthAndStencilAgrees(bool requested) override { return requested == depthAndStencil() || !checksDepthAndStencil; }
    bool gpuFailed() override { return failed; }
    void reportGpuFailure() override
    {
        // The failure sticks: gpuFailed() answers true from here on, while failures counts how
        // many times it was reported.
        failed = true;
        ++failures;
    }
    void notifyGpuRestored() override { ++restorations; }
    // The colour is written in both cases; the return value tells the caller whether the stage
    // shows a display list.
    bool stageBackground(uint32_t* colour) override
    {
        *colour = background;
        return showsDisplayList;
    }
    bool fullScreenInteractive() override { return interactive; }
    bool playerTearingDown() override { return false; }
    bool telemetryActive() override { return telemetry; }
    void reportStringMetric(const char* name, const char* value) override { metrics.emplace_back(name, value); }
    coreplayer::VideoPlaneOwner* videoPlaneOwner() override { return owner; }
    TVgc::TelemetryTarget* playerTelemetry() override { return &recorder; }

    int32_t quality = 2;
    bool checksDepthAndStencil = true;
    bool failed = false;
    int32_t failures = 0;
    int32_t restorations = 0;
    uint32_t background = 0x336699;
    bool showsDisplayList = false;
    bool interactive = false;
    bool telemetry = true;
    std::vector<std::pair<std::string, std::string>> metrics;
    RecordingTelemetry recorder;
    coreplayer::VideoPlaneOwner* owner = nullptr;
};

// The platform's side over an OpenGL ES 2 context and a layer whose size is
// the drawable's.
class TestPlatform : public GLDisplayPlatform {
public:
    // The layer starts at 64 x 32, the same size TestDisplayContext hands to its base, so the two
    // agree until a test resizes the layer.
    TestPlatform(std::shared_ptr<host::EaglContext> context, std::vector<std::string>& log)
        : context(std::move(context)), layer(64, 32), m_log(log)
    {
    }

    bool initialize(coreplayer::GLDrawableConfig& description) override
    {
        description.width = layer.width();
        description.height = layer.height();
        // The drawable is described as visible here whatever the visible field holds. The field
        // takes effect at the next refreshDescription.
        description.visible = true;
        return makeCurrent();
    }
    void release() override { m_log.push_back("platform release"); }
    uint32_t refreshDescription(coreplayer::GLDrawableConfig& description) override
    {
        // The flags are handed back exactly as the test set them and stay set, so a test that goes
        // on to another step clears them itself.
        description.visible = visible;
        return flags;
    }
    // Reads and clears in one step, so a loss is told to one caller and the next call answers
    // false.
    bool takeContextLost() override { return std::exchange(lost, false); }
    bool createRenderbuffers() override
    {
        m_log.push_back("create renderbuffers");
        // The attempt is logged before the context is looked at, so a failed creation still shows
        // in the log. The lost flag set here is what takeContextLost() later hands over.
        if (context->lost()) {
            lost = true;
            return false;
        }
        return true;
    }
    void deleteRenderbuffers() override { m_log.push_back("delete renderbuffers"); }
    bool makeCurrent() override
    {
        host::GraphicsError error;
        // With refusesCurrent set the answer is false before setCurrent is reached, so whichever
        // context was current stays so.
        return !refusesCurrent && host::EaglContext::setCurrent(context.get(), &error);
    }
    bool drawsThroughTarget() override { return true; }
    bool attachColourRenderbuffer(GLScreenTarget&, int32_t) override { return true; }
    bool present() override
    {
        m_log.push_back("present");
        return true;
    }
    bool drawableSize(int32_t* width, int32_t* height) override
    {
        *width = layer.width();
        *height = layer.height();
        return true;
    }
    bool retainedBacking(bool*) override { return false; }
    int32_t maxTextureSize() override { return 4096; }
    bool powerOfTwoTexturesOnly() override { return false; }
    uint32_t defaultBackground() override { return 0xffffff; }
    const host::GlApi& gl() override { return context->gl(); }
    std::span<const FramebufferConfig> configurations(int32_t) override { return screenFramebufferConfigs(); }
    bool useConfiguration(int32_t, int32_t) override { return true; }
    int32_t highestAntiAliasLevel() override { return 2; }
    bool targetSupportsLevel(int32_t) override { return false; }
    void matchingRules(FramebufferWants&) override {}
    // No target is made here; a test that needs one passes its own through setScreenTarget.
    std::unique_ptr<GLScreenTarget> makeScreenTarget(coreplayer::GLStateCache&) override { return nullptr; }
    std::unique_ptr<coreplayer::GLTextureTarget> makeTextureTarget(coreplayer::GLStateCache&) override
    {
        return nullptr;
    }
    void releaseSurfaces() override {}

    std::shared_ptr<host::EaglContext> context;
    host::EaglLayer layer;
    uint32_t flags = 0;
    bool lost = false;
    bool visible = true;
    bool refusesCurrent = false;

private:
    std::vector<std::string>& m_log;
};

// The configuration steps recorded; the applied configuration draws the
// screen without a target unless a test asks for one.
class TestDisplayContext : public GLDisplayContext {
public:
    // The platform is moved into the base, which owns it from then on. The fixture keeps a raw
    // pointer taken before the move.
    TestDisplayContext(RecordingHost& host, std::unique_ptr<GLDisplayPlatform> platform, std::vector<std::string>& log)
        : GLDisplayContext(host, std::move(platform), 64, 32), m_log(log)
    {
    }
    int32_t engineKind() const override { return kind; }

    // A test sets the kind before it initialises the context. The state reset tests run both 1 and
    // 2.
    int32_t kind = 2;
    bool throughTarget = false;

protected:
    bool chooseFramebufferConfigs() override
    {
        m_log.push_back("choose");
        return true;
    }
    bool applyFramebufferConfig() override
    {
        m_log.push_back("apply");
        return true;
    }
    bool setAntiAliasLevel(int32_t quality, bool apply) override
    {
        // The suffix tells a level that is to be applied at once from one that is merely chosen:
        // "level 2 applied" against "level 2".
        m_log.push_back("level " + std::to_string(quality) + (apply ? " applied" : ""));
        return true;
    }
    // A field decides, so a present can be sent through the target or straight to the window's
    // framebuffer without choosing a new configuration.
    bool targetActive() const override { return throughTarget; }
    void forgetConfiguration() override { m_log.push_back("forget"); }
    void beforeSwap() override { m_log.push_back("before swap"); }
    void drawBeforeSwap() override { m_log.push_back("draw before swap"); }

    int32_t bitmapWidth() override { return width(); }
    int32_t bitmapHeight() override { return height(); }
    bool viewIsFullScreen() override { return false; }
    void viewPixelSize(int32_t* width, int32_t* height) override
    {
        *width = this->width();
        *height = this->height();
    }
    SRECT fullScreenContentRect() override { return SRECT(); }

private:
    std::vector<std::string>& m_log;
};

// A node on the context's resource list that logs its release and restoration by name. Giving the
// list to the base constructor puts it there, so the order of construction decides the order in
// the log.
class LoggedResource : public coreplayer::GLResourceNode {
public:
    LoggedResource(coreplayer::GLResourceList* list, std::string name, std::vector<std::string>& log)
        : GLResourceNode(list), m_name(std::move(name)), m_log(log)
    {
    }
    void release() override { m_log.push_back(m_name + " released"); }
    bool restore() override
    {
        m_log.push_back(m_name + " restored");
        return restores;
    }

    // The answer restore() gives. Set to false, it stands for a resource that cannot be made
    // again.
    bool restores = true;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class GLDisplayContextTest : public testing::Test {
protected:
    void SetUp() override
    {
        host::GraphicsError error;
        eagl = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        // The skip leaves SetUp with platform and display null. A derived fixture has to ask
        // IsSkipped() itself, because the return ends this function alone.
        if (!eagl)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context: " << error.call << " " << error.text();
        auto made = std::make_unique<TestPlatform>(eagl, log);
        platform = made.get();
        display = std::make_unique<TestDisplayContext>(host, std::move(made), log);
    }
    void TearDown() override
    {
        // The display goes first, while its context may still be current for deleting GL objects.
        // The context is made uncurrent after that.
        display.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
    }

    // The test's platform has no window framebuffer: the initial clear of
    // framebuffer 0 leaves an error, read here.
    bool initialize()
    {
        // The result is kept until the errors are drained and the lists emptied, so a test starts
        // with no pending GL error and sees the steps it causes itself.
        const bool done = display->initializeGL();
        display->drainGLErrors();
        log.clear();
        host.metrics.clear();
        return done;
    }

    std::shared_ptr<host::EaglContext> eagl;
    // Platform, display context, resources, targets and planes write to this one list, so an
    // expected vector checks the order of steps between them as well as within each.
    std::vector<std::string> log;
    RecordingHost host;
    TestPlatform* platform = nullptr;
    std::unique_ptr<TestDisplayContext> display;
};

TEST_F(GLDisplayContextTest, InitialisingReleasingAndInitialisingAgainRestoresTheResources)
{
    // Both resources join the list before the first initialisation. The second is the newest, so
    // it comes first in the releases and in the restorations.
    LoggedResource first(display.get(), "first", log);
    LoggedResource second(display.get(), "second", log);
    ASSERT_TRUE(display->initializeGL());
    // The release that starts a configuration tells the resources, newest
    // first; the restoration ends the initialisation.
    std::vector<std::string> expected = {"level 2", "second released", "first released", "forget",
                                         "delete renderbuffers", "choose", "apply", "create renderbuffers",
                                         "second restored", "first restored"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(display->width(), 64);
    EXPECT_EQ(display->height(), 32);
    // The projection maps pixels to GL's range of -1 to 1: 2 / 64 = 0.03125 for a column and -2 /
    // 32 = -0.0625 for a row, negative because the rows count downwards.
    EXPECT_FLOAT_EQ(display->projection()[0], 2.0f / 64);
    EXPECT_FLOAT_EQ(display->projection()[1], -2.0f / 32);

    log.clear();
    display->releaseGL();
    expected = {"second released", "first released", "forget", "delete renderbuffers"};
    EXPECT_EQ(log, expected);

    log.clear();
    // The newest resource now refuses. The log ends with "second restored", so the restoration
    // stopped there and did not ask the first. Once it answers true again, the next initialisation
    // succeeds.
    second.restores = false;
    EXPECT_FALSE(display->initializeGL()) << "a resource that cannot be made again fails the initialisation";
    EXPECT_EQ(log.back(), "second restored");
    second.restores = true;
    EXPECT_TRUE(display->initializeGL());
}

TEST_F(GLDisplayContextTest, InitialisationFailsWhenThePlayerCannotDescribeTheDrawable)
{
    // The level is set before the description is asked for, so it is the one step logged. The flag
    // stays set, which makes the later resize calls fail as well.
    platform->flags = GLDisplayPlatform::kDescriptionFailed;
    EXPECT_FALSE(display->initializeGL());
    EXPECT_EQ(log, std::vector<std::string>{"level 2"}) << "nothing is released or configured";
    EXPECT_FALSE(display->prepareResize(64, 32));
    EXPECT_FALSE(display->resizeDrawable(64, 32));
}

TEST_F(GLDisplayContextTest, TheBindingCacheIssuesOnlyWhatChanged)
{
    ASSERT_TRUE(initialize());
    // Wrapped after the initialisation, whose own calls would otherwise be in the counts.
    host::GlApiWrapper wrapper(*eagl);
    const SRECT rect{1, 11, 2, 12};
    // The counts are running totals since the wrapper was made, so a step that repeats the number
    // of the step before issued no call of that kind.
    const struct {
        const char* step;
        void (*run)(GLDisplayContext&, const SRECT&);
        int32_t scissors;
        int32_t binds;
    } steps[] = {
        {"a scissor", [](GLDisplayContext& d, const SRECT& r) { d.setScissor(&r); }, 1, 0},
        {"the same scissor", [](GLDisplayContext& d, const SRECT& r) { d.setScissor(&r); }, 1, 0},
        {"a viewport of a new scale", [](GLDisplayContext& d, const SRECT&) { d.setViewportSize(64, 32, 2.0f); }, 1,
         0},
        {"the scissor after it", [](GLDisplayContext& d, const SRECT& r) { d.setScissor(&r); }, 2, 0},
        // The initialisation ends with every state dirty.
        {"the first bind", [](GLDisplayContext& d, const SRECT&) { d.bindFramebuffer(0, false); }, 2, 1},
        {"the bound framebuffer", [](GLDisplayContext& d, const SRECT&) { d.bindFramebuffer(0, false); }, 2, 1},
        {"another framebuffer invalidated",
         [](GLDisplayContext& d, const SRECT&) {
             // Framebuffer 7 is not the bound one, so the cache still holds for 0 and the bind
             // after it is left out.
             d.invalidateFramebuffer(7);
             d.bindFramebuffer(0, false);
         },
         2, 1},
        {"the bound one invalidated",
         [](GLDisplayContext& d, const SRECT&) {
             // Invalidating the bound framebuffer makes the cache forget it, so binding 0 again
             // does reach GL.
             d.invalidateFramebuffer(0);
             d.bindFramebuffer(0, false);
         },
         2, 2},
        {"forced", [](GLDisplayContext& d, const SRECT&) { d.bindFramebuffer(0, true); }, 2, 3},
        {"state invalidated",
         [](GLDisplayContext& d, const SRECT& r) {
             // Dirties both halves of the cache: the same rectangle and the same framebuffer are
             // issued once more, taking the totals from 2 and 3 to 3 and 4.
             d.invalidateGLState();
             d.setScissor(&r);
             d.bindFramebuffer(0, false);
         },
         3, 4},
    };
    for (const auto& s : steps) {
        s.run(*display, rect);
        EXPECT_EQ(wrapper.calls("glScissor"), s.scissors) << s.step;
        EXPECT_EQ(wrapper.calls("glBindFramebuffer"), s.binds) << s.step;
    }
    // The viewport's scale scales the scissor, each product truncated.
    GLint box[4] = {};
    // The rectangle spans columns 1 to 11 and rows 2 to 12. At scale 2 the origin is (2, 4) and
    // each side 10 * 2 = 20.
    eagl->gl().glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{2, 4, 20, 20}));
}

TEST_F(GLDisplayContextTest, AnEmptyScissorIsKeptEmptyWithTheTestStillOn)
{
    ASSERT_TRUE(initialize());
    host::GlApiWrapper wrapper(*eagl);
    // An empty scissor differs from none. It lets nothing through, so the scissor test has to stay
    // on, whereas a null rectangle turns the test off and lets drawing reach the whole
    // framebuffer.
    const SRECT empty{SRECT::kEmpty, SRECT::kEmpty, SRECT::kEmpty, SRECT::kEmpty};
    display->setScissor(&empty);
    EXPECT_TRUE(display->scissorEmpty());
    EXPECT_TRUE(display->scissorEnabled());
    EXPECT_TRUE(eagl->gl().glIsEnabled(GL_SCISSOR_TEST));
    display->setScissor(nullptr);
    EXPECT_FALSE(display->scissorEmpty());
    EXPECT_FALSE(display->scissorEnabled());
    EXPECT_FALSE(eagl->gl().glIsEnabled(GL_SCISSOR_TEST));
    // The one disable belongs to the null rectangle; the empty one caused none.
    EXPECT_EQ(wrapper.calls("glDisable"), 1);
}

TEST_F(GLDisplayContextTest, OutOfMemoryErrorsOfOneFrameReportOneGpuFailure)
{
    ASSERT_TRUE(initialize());
    host::GlApiWrapper wrapper(*eagl);
    // Three errors wait at once. One check reads them to the end and answers with the
    // out-of-memory error although another kind lies between, and two of that kind still make one
    // report. The second check finds nothing left.
    wrapper.injectError(GL_OUT_OF_MEMORY);
    wrapper.injectError(GL_INVALID_VALUE);
    wrapper.injectError(GL_OUT_OF_MEMORY);
    EXPECT_EQ(display->checkGLErrors(), uint32_t(GL_OUT_OF_MEMORY));
    EXPECT_EQ(host.failures, 1);
    EXPECT_EQ(display->checkGLErrors(), 0u);
    wrapper.injectError(GL_INVALID_ENUM);
    // The drain answers whether there was nothing to read: false when it removed the invalid enum,
    // true on the call after it.
    EXPECT_FALSE(display->drainGLErrors());
    EXPECT_TRUE(display->drainGLErrors());
}

TEST_F(GLDisplayContextTest, RenderbuffersFailingOnALostContextReportAGpuFailureOnce)
{
    ASSERT_TRUE(initialize());
    // Creating renderbuffers on the lost context fails in the platform, which notes the loss. Both
    // reconfigurations fail, and the count of 1 shows that the second adds no report.
    eagl->lose();
    EXPECT_FALSE(display->reconfigure(true, false));
    EXPECT_FALSE(display->reconfigure(true, false));
    EXPECT_EQ(host.failures, 1);
}

TEST_F(GLDisplayContextTest, TheRendererIsDescribedOnlyWhenTheContextCanBeMadeCurrent)
{
    ASSERT_TRUE(initialize());
    std::string text;
    EXPECT_TRUE(display->describeRenderer(text));
    // The expected strings are read from GL itself, because the Mesa version and the renderer's
    // details differ between machines.
    const std::string renderer = reinterpret_cast<const char*>(eagl->gl().glGetString(GL_RENDERER));
    const std::string version = reinterpret_cast<const char*>(eagl->gl().glGetString(GL_VERSION));
    EXPECT_EQ(text, "OpenGLES2," + renderer + "," + version);
    EXPECT_TRUE(renderer.starts_with("llvmpipe")) << renderer;
    host::GraphicsError error;
    // Uncurrent first and then lost, so the description has to make the context current and
    // cannot. The text still receives its prefix, which means a caller has to look at the answer
    // and not at whether the text is empty.
    ASSERT_TRUE(host::EaglContext::setCurrent(nullptr, &error));
    eagl->lose();
    EXPECT_FALSE(display->describeRenderer(text));
    EXPECT_EQ(text, "OpenGLES2,");
}

TEST_F(GLDisplayContextTest, TheGpuIsReportedToActiveTelemetryWithUnknownForMissingStrings)
{
    const struct {
        const char* name;
        bool active;
        bool nullVersion;
    } cases[] = {{"GL's strings", true, false}, {"no version", true, true}, {"inactive", false, false}};
    for (const auto& c : cases) {
        host.telemetry = c.active;
        host.metrics.clear();
        // A wrapper for each pass, so the strings answered in one case end with it and a null
        // version does not carry over.
        host::GlApiWrapper wrapper(*eagl);
        wrapper.answerString(GL_VENDOR, "Mesa/X.org");
        wrapper.answerString(GL_RENDERER, "llvmpipe (test)");
        wrapper.answerString(GL_SHADING_LANGUAGE_VERSION, "OpenGL ES GLSL ES 3.20");
        wrapper.answerString(GL_VERSION, c.nullVersion ? nullptr : "OpenGL ES 3.2 Mesa 22.3.6");
        // Called directly and not through the fixture's initialize(), which would empty the
        // metrics that are compared below.
        ASSERT_TRUE(display->initializeGL()) << c.name;
        // Stays empty for inactive telemetry, where not a single metric may arrive. Otherwise the
        // pairs are compared in the order they were reported.
        std::vector<std::pair<std::string, std::string>> expected;
        if (c.active)
            expected = {{".platform.gpu.kind", "opengles2"},
                        {".platform.gpu.vendor", "Mesa/X.org"},
                        {".platform.gpu.renderer", "llvmpipe (test)"},
                        {".platform.gpu.version", c.nullVersion ? "unknown" : "OpenGL ES 3.2 Mesa 22.3.6"},
                        {".platform.gpu.shadinglanguageversion", "OpenGL ES GLSL ES 3.20"}};
        EXPECT_EQ(host.metrics, expected) << c.name;
    }
}

TEST_F(GLDisplayContextTest, ResizesReconfigureByTheirChangeFlags)
{
    LoggedResource resource(display.get(), "resource", log);
    // The steps grow with the change. A new size applies the configuration already chosen, a new
    // configuration is chosen first, and changed properties take the full way through release and
    // restoration, the one case that tells the host the GPU is back.
    const struct {
        const char* name;
        uint32_t flags;
        std::vector<std::string> steps;
        int32_t restorations;
    } cases[] = {
        {"unchanged", 0, {}, 0},
        {"size only", GLDisplayPlatform::kSizeChanged, {"apply", "create renderbuffers"}, 0},
        {"configuration only", GLDisplayPlatform::kConfigurationChanged, {"choose", "apply", "create renderbuffers"},
         0},
        {"properties",
         1,
         {"resource released", "forget", "delete renderbuffers", "choose", "apply", "create renderbuffers",
          "resource restored"},
         1},
    };
    for (const auto& c : cases) {
        // Initialised again for each case, so it starts from a configured context and an empty log
        // whatever the case before released.
        ASSERT_TRUE(initialize()) << c.name;
        // Set to zero after the initialisation, so the count belongs to the resize alone.
        host.restorations = 0;
        platform->flags = c.flags;
        // The preparation answers whether the description changed at all, which here is whether a
        // flag is set.
        EXPECT_EQ(display->prepareResize(64, 32), c.flags != 0) << c.name;
        EXPECT_TRUE(display->resizeDrawable(64, 32)) << c.name;
        EXPECT_EQ(log, c.steps) << c.name;
        EXPECT_EQ(host.restorations, c.restorations) << c.name;
        // The flags are also read when the context initialises, so they are cleared before the
        // next case does that.
        platform->flags = 0;
    }
}

TEST_F(GLDisplayContextTest, AResizeToNoSizeKeepsTheSizeButRereadsTheDrawable)
{
    ASSERT_TRUE(initialize());
    // The layer changes size without the context being told. The resizes that follow carry no
    // usable size, and the context still ends at 40 x 20, which it can have from the layer alone.
    platform->layer.setSize(40, 20);
    const struct {
        int32_t width;
        int32_t height;
    } sizes[] = {{0, 20}, {40, -1}, {0, 0}};
    // One side of zero or less is enough to make the size no size, even when the other side is
    // valid. The projection follows the drawable's width: 2 / 40 = 0.05.
    for (const auto& size : sizes) {
        EXPECT_TRUE(display->resizeDrawable(size.width, size.height));
        EXPECT_EQ(display->width(), 40);
        EXPECT_EQ(display->height(), 20);
        EXPECT_FLOAT_EQ(display->projection()[0], 2.0f / 40);
    }
}

TEST_F(GLDisplayContextTest, TheBackgroundIsTheStagesUnlessTheStageShowsThrough)
{
    ASSERT_TRUE(initialize());
    // 0x33, 0x66 and 0x99 over 255 are 0.2, 0.4 and 0.6. The last case sets both switches, showing
    // that full-screen interactive wins over the stage's colour and clears to zero, alpha
    // included.
    const struct {
        const char* name;
        bool showsDisplayList;
        bool interactive;
        std::vector<float> clear;
    } cases[] = {
        {"platform default", false, false, {1, 1, 1, 1}},
        {"stage colour", true, false, {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}},
        {"full-screen interactive", true, true, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        host.showsDisplayList = c.showsDisplayList;
        host.interactive = c.interactive;
        display->clearBackground();
        GLfloat colour[4] = {};
        // The clear colour is read back from GL's state rather than from pixels, as the platform
        // has no window framebuffer to read.
        eagl->gl().glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(colour[i], c.clear[size_t(i)], 1e-6) << c.name << " channel " << i;
    }
}

// The screen's framebuffer set, its binds and resolves logged.
class LoggedScreenTarget : public GLScreenTarget {
public:
    LoggedScreenTarget(std::vector<std::string>& log, bool resolves) : m_log(log), m_resolves(resolves) {}
    void setSize(int32_t, int32_t) override {}
    bool bind(const SRECT*, bool) override
    {
        m_log.push_back("bind target");
        return true;
    }
    // The resolve is logged before its answer is given, so a failing one is still seen in the
    // steps, with nothing after it.
    bool resolveToDrawable() override
    {
        m_log.push_back("resolve");
        return m_resolves;
    }
    bool attachWindowRenderbuffer(uint32_t, bool) override { return true; }
    void setResolveToDefault(bool) override {}
    void configure(bool, int32_t, bool) override {}
    void releaseObjects() override {}

private:
    std::vector<std::string>& m_log;
    bool m_resolves;
};

TEST_F(GLDisplayContextTest, APresentSwapsOnlyAFrameItCouldBindAndResolve)
{
    ASSERT_TRUE(initialize());
    const std::vector<std::string> swapped = {"before swap", "draw before swap", "present"};
    // The swap's span lies within the frame's and is reported before it. A frame that stops before
    // the swap reports the outer span alone.
    const std::vector<std::string> timed = {".rend.gl.swap 0", ".rend.screen 1"};
    const std::vector<std::string> frameOnly = {".rend.screen 1"};
    const struct {
        const char* name;
        bool drawable;
        bool dudud3A;
        bool refusesCurrent;
        bool throughTarget;
        bool resolves;
        bool telemetryActive;
        std::vector<std::string> steps;
        std::vector<std::string> spans;
    } cases[] = {
        {"the window's framebuffer", true, false, false, false, true, true, swapped, timed},
        {"through the target",
         true,
         false,
         false,
         true,
         true,
         true,
         {"bind target", "resolve", "before swap", "draw before swap", "present"},
         timed},
        {"a target that cannot resolve", true, false, false, true, false, true, {"bind target", "resolve"}, frameOnly},
        {"no drawable", false, false, false, false, true, true, {}, {}},
        {"a 3D plane presents", true, true, false, false, true, true, {}, frameOnly},
        {"no current context", true, false, true, false, true, true, {}, frameOnly},
        {"telemetry inactive", true, false, false, false, true, false, swapped, {}},
    };
    for (const auto& c : cases) {
        // The platform's field reaches the context through the description, so it is set before
        // prepareResize asks for that again.
        platform->visible = c.drawable;
        // The player describes the drawable again.
        display->prepareResize(64, 32);
        display->setDudud3APresenting(c.dudud3A);
        // Set after the preparation, so the present is the first step to meet the refusal.
        platform->refusesCurrent = c.refusesCurrent;
        display->throughTarget = c.throughTarget;
        // Every case gets a target, though the context goes to it only while throughTarget is set.
        // The cases without it show no bind in their steps.
        display->setScreenTarget(std::make_unique<LoggedScreenTarget>(log, c.resolves));
        host.recorder.active = c.telemetryActive;
        // Emptied as the last thing before the present, so whatever the preparation logged stays
        // out of the comparison.
        log.clear();
        host.recorder.spans.clear();
        display->presentFrame();
        EXPECT_EQ(log, c.steps) << c.name;
        EXPECT_EQ(host.recorder.spans, c.spans) << c.name;
        // A span that is opened has to be closed on the early ways out too, such as a failed
        // resolve or a context that cannot be made current.
        EXPECT_EQ(host.recorder.openSpans(), 0) << c.name;
        // Put back so that the next case, and the release at the end, can make the context current
        // again.
        platform->refusesCurrent = false;
        display->throughTarget = false;
    }
}

// Takes the context's lock and leaves the present's reason behind, with no GL call. The next
// present goes by that trace and resets its state. The reason is set while the lock is held.
void takeLockAsAnotherUser(GLDisplayContext& display)
{
    display.lock().lock();
    display.lock().setReason(GLDisplayContext::kLockPresent, nullptr);
    display.lock().unlock();
}

// The text is thrown away. What counts is that describing the renderer uses the context, after
// which the next present has to reset the state.
void describeTheRenderer(GLDisplayContext& display)
{
    std::string text;
    display.describeRenderer(text);
}

TEST_F(GLDisplayContextTest, APresentResetsTheGlStateOnlyAfterAnotherUserOfTheContext)
{
    // A reset unbinds the textures of as many units as the kind uses, 3 for kind 1 and 16 for kind
    // 2, so glBindTexture is called that many times.
    const struct {
        int32_t kind;
        int32_t units;
    } kinds[] = {{1, 3}, {2, 16}};
    const struct {
        const char* step;
        void (*before)(GLDisplayContext&);
        bool resets;
    } steps[] = {
        {"the first present", [](GLDisplayContext&) {}, true},
        {"a present after it", [](GLDisplayContext&) {}, false},
        {"after a 3D plane's present", takeLockAsAnotherUser, true},
        {"once more", [](GLDisplayContext&) {}, false},
        {"after a renderer description", describeTheRenderer, true},
    };
    for (const auto& k : kinds) {
        // The kind is changed before the initialisation, which also makes the first present of
        // each round one that resets.
        display->kind = k.kind;
        ASSERT_TRUE(initialize());
        host::GlApiWrapper wrapper(*eagl);
        for (const auto& s : steps) {
            s.before(*display);
            // Cleared after the step's own preparation, so GL calls made by describing the
            // renderer are not taken for the present's.
            wrapper.resetCalls();
            display->presentFrame();
            // glCullFace marks the reset: it is called once in a reset and not at all in a present
            // that skips it.
            EXPECT_EQ(wrapper.calls("glCullFace"), s.resets ? 1 : 0) << "kind " << k.kind << ", " << s.step;
            EXPECT_EQ(wrapper.calls("glBindTexture"), s.resets ? k.units : 0) << "kind " << k.kind << ", " << s.step;
        }
    }
}

TEST_F(GLDisplayContextTest, AResetLeavesTheStateEveryUserExpects)
{
    // The kinds differ in the filter a reset leaves on a unit: nearest for kind 1, linear with the
    // nearest mipmap for kind 2.
    const struct {
        int32_t kind;
        GLint minify;
    } kinds[] = {{1, GL_NEAREST}, {2, GL_LINEAR_MIPMAP_NEAREST}};
    for (const auto& k : kinds) {
        display->kind = k.kind;
        ASSERT_TRUE(initialize());
        const host::GlApi& gl = eagl->gl();
        // From here the state is set away from what a reset leaves: a program in use, both buffer
        // bindings taken, five tests on, another cull face, depth function and masks. A reset that
        // missed one would show in the checks below.
        GLuint buffers[2] = {};
        gl.glGenBuffers(2, buffers);
        GLuint texture = 0;
        gl.glGenTextures(1, &texture);
        gl.glUseProgram(display->blitPrograms().program(gl, BlitProgramSet::kCopy));
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        for (GLenum test : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST})
            gl.glEnable(test);
        gl.glCullFace(GL_FRONT);
        gl.glDepthFunc(GL_GREATER);
        gl.glDepthMask(GL_TRUE);
        gl.glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
        // Unit 2 is the last of the three that kind 1 resets, so a texture bound there is unbound
        // for both kinds only when the reset goes through the units and not just the active one.
        gl.glActiveTexture(GL_TEXTURE2);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        display->resetGLState();
        const struct {
            GLenum name;
            GLint value;
        } integers[] = {
            {GL_CURRENT_PROGRAM, 0},         {GL_ARRAY_BUFFER_BINDING, 0}, {GL_ELEMENT_ARRAY_BUFFER_BINDING, 0},
            {GL_ACTIVE_TEXTURE, GL_TEXTURE0}, {GL_CULL_FACE_MODE, GL_BACK}, {GL_DEPTH_FUNC, GL_LESS},
            {GL_DEPTH_WRITEMASK, GL_FALSE},
        };
        for (const auto& i : integers) {
            // Starts at -1, which none of the expected values is, so a query that writes nothing
            // cannot pass for a match.
            GLint value = -1;
            gl.glGetIntegerv(i.name, &value);
            EXPECT_EQ(value, i.value) << "kind " << k.kind << ", 0x" << std::hex << i.name;
        }
        for (GLenum test : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST})
            EXPECT_FALSE(gl.glIsEnabled(test)) << "kind " << k.kind << ", 0x" << std::hex << test;
        GLint mask[4] = {};
        gl.glGetIntegerv(GL_COLOR_WRITEMASK, mask);
        EXPECT_EQ(std::vector<GLint>(mask, mask + 4), std::vector<GLint>(4, GL_TRUE)) << "kind " << k.kind;
        // The binding is kept per unit and the reset ended on unit 0, so unit 2 is made active
        // again before it is asked.
        gl.glActiveTexture(GL_TEXTURE2);
        GLint bound = -1;
        gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0) << "kind " << k.kind;
        // The filters were set on the unit's default texture.
        GLint minify = 0;
        gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minify);
        EXPECT_EQ(minify, k.minify) << "kind " << k.kind;
        // Back to unit 0 and the round's objects deleted, because the loop makes new ones for the
        // second kind.
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glDeleteTextures(1, &texture);
        gl.glDeleteBuffers(2, buffers);
    }
}

TEST_F(GLDisplayContextTest, ClearingTheBuffersClearsDepthAndStencilOnlyWhenAsked)
{
    ASSERT_TRUE(initialize());
    const host::GlApi& gl = eagl->gl();
    GlTestFramebuffer target(gl, 4, 4, true);
    // Each clear after the one before: the depth state stays.
    const struct {
        bool depth;
        bool stencil;
        bool depthTest;
        GLint depthFunc;
        GLint stencilClear;
        GLfloat depthClear;
    } cases[] = {{false, false, false, GL_LESS, 0, 1.0f},
                 {true, false, true, GL_ALWAYS, 0, 0.25f},
                 {false, true, true, GL_ALWAYS, 5, 0.25f}};
    for (const auto& c : cases) {
        // The arguments are the same in each case and only the two switches differ, so a stencil
        // value of 5 or a depth of 0.25 that was not asked for would show in GL's clear values.
        display->clearBuffers(c.depth, c.stencil, 5, 0.2f, 0.4f, 0.6f, 1.0f, 0.25f);
        // 0.2, 0.4, 0.6 and 1 times 255 are 0x33, 0x66, 0x99 and 0xff, read here with red in the
        // top byte.
        EXPECT_EQ(target.pixel(1, 1), 0x336699ffu);
        EXPECT_EQ(bool(gl.glIsEnabled(GL_DEPTH_TEST)), c.depthTest);
        GLint value = 0;
        gl.glGetIntegerv(GL_DEPTH_FUNC, &value);
        EXPECT_EQ(value, c.depthFunc);
        gl.glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &value);
        EXPECT_EQ(value, c.stencilClear);
        GLfloat depth = 0;
        gl.glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
        EXPECT_FLOAT_EQ(depth, c.depthClear);
    }
}

TEST_F(GLDisplayContextTest, TheBlitProgramsGoWithTheContextsGlObjects)
{
    ASSERT_TRUE(initialize());
    // The name is noted before the release, so GL can be asked about it afterwards. The program
    // set makes its programs on request, which is why asking again after the next initialisation
    // gives one that works.
    const GLuint program = display->blitPrograms().program(eagl->gl(), BlitProgramSet::kCopy);
    display->setDudud3APresenting(true);
    display->releaseGL();
    EXPECT_FALSE(eagl->gl().glIsProgram(program));
    // The release also takes back the presenting mark, so the display context's own present is in
    // charge again.
    EXPECT_FALSE(display->dudud3APresenting());
    ASSERT_TRUE(initialize());
    EXPECT_NE(display->blitPrograms().program(eagl->gl(), BlitProgramSet::kCopy), 0u);
}

// A texture of the test, bound and unbound on the units asked.
class LoggedBlitTexture : public BlitTexture {
public:
    LoggedBlitTexture(const host::GlApi& gl, GLuint name, std::vector<std::string>& log)
        : m_gl(gl), m_name(name), m_log(log)
    {
    }
    int32_t programType() override { return BlitProgramSet::kCopy; }
    // One over the texture's size: 1 / 2 = 0.5 for the 2 x 2 texture these tests draw.
    void inverseSize(float* width, float* height) override
    {
        *width = 0.5f;
        *height = 0.5f;
    }
    void bind(int32_t unit) override
    {
        m_log.push_back("bind " + std::to_string(unit));
        // The unit is made active before the bind, since glBindTexture acts on the active unit.
        // The unbind relies on that unit still being active.
        m_gl.glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        m_gl.glBindTexture(GL_TEXTURE_2D, m_name);
    }
    void unbind() override
    {
        m_log.push_back("unbind");
        m_gl.glBindTexture(GL_TEXTURE_2D, 0);
    }

private:
    const host::GlApi& m_gl;
    GLuint m_name;
    std::vector<std::string>& m_log;
};

class LoggedFrameSource : public BlitFrameSource {
public:
    // The answer is fixed for the source's life: -1 fails, 0 has nothing to draw, 1 has a frame.
    // The texture is not owned and may be null.
    LoggedFrameSource(int32_t answer, BlitTexture* texture, std::vector<std::string>& log)
        : m_answer(answer), m_texture(texture), m_log(log)
    {
    }
    int32_t prepareFrame(const SRECT& rect, const ColourMatrixRecord&, float) override
    {
        m_log.push_back("prepare " + std::to_string(rect.xmin) + "," + std::to_string(rect.ymin));
        return m_answer;
    }
    BlitTexture* frameTexture() override { return m_texture; }

private:
    int32_t m_answer;
    BlitTexture* m_texture;
    std::vector<std::string>& m_log;
};

// Shows the texture's 2 x 2 texels at pixels 1 to 3 across and down.
class LoggedBlitPlane : public BlitPlane {
public:
    LoggedBlitPlane(BlitFrameSource* source, BlitTexture* texture, std::vector<std::string>& log)
        : m_source(source), m_texture(texture), m_log(log)
    {
        // Ones at places 0, 4 and 8 make the identity of a 3 x 3 matrix, so together with a luma
        // offset of 0 the colours come out as they are stored.
        m_matrix.values[0] = m_matrix.values[4] = m_matrix.values[8] = 1;
    }
    BlitFrameSource* frameSource(const float*) override { return m_source; }
    void clearChanged() override { changed = false; }
    BlitTexture* texture() override { return m_texture; }
    SRECT rect() override { return SRECT{1, 3, 1, 3}; }
    // Two texels each way over a rectangle of two pixels each way, so a texel covers exactly one
    // pixel and no filtering blends the colours.
    BlitTexelEdges texelEdges() override { return {0, 2, 0, 2}; }
    const ColourMatrixRecord& colourMatrix() override { return m_matrix; }
    float lumaOffset() override { return 0; }
    void handBackFrame() override { m_log.push_back("hand back"); }

    bool changed = true;

private:
    BlitFrameSource* m_source;
    BlitTexture* m_texture;
    ColourMatrixRecord m_matrix;
    std::vector<std::string>& m_log;
};

TEST_F(GLDisplayContextTest, AVideoPlaneDrawsTheFrameItsSourceReadied)
{
    ASSERT_TRUE(initialize());
    const host::GlApi& gl = eagl->gl();
    GlTestFramebuffer target(gl, 64, 32);
    // Red and green in the first row, blue and white in the second: four different colours, so a
    // flip or a swap of rows and columns would show.
    const GLuint name = makeTestTexture(gl, 2, 2, {0xff0000ff, 0x00ff00ff, 0x0000ffff, 0xffffffff});
    LoggedBlitTexture texture(gl, name, log);
    enum class Source { kNone, kFails, kNothing, kFrame, kFrameWithoutTexture };
    // A source takes precedence over the plane's own texture. The case of a frame without a
    // texture has one in the plane and still fails, so there is no falling back. The frame is
    // handed back only after a draw.
    const struct {
        const char* name;
        Source source;
        bool planeTexture;
        bool result;
        std::vector<std::string> steps;
    } cases[] = {
        {"a frame of the source", Source::kFrame, false, true, {"prepare 1,1", "bind 0", "unbind", "hand back"}},
        {"nothing to draw", Source::kNothing, false, true, {"prepare 1,1"}},
        {"a frame without a texture", Source::kFrameWithoutTexture, true, false, {"prepare 1,1"}},
        {"a source that fails", Source::kFails, false, false, {"prepare 1,1"}},
        {"a source without a texture", Source::kNone, false, false, {}},
        {"the plane's own texture", Source::kNone, true, true, {"bind 0", "unbind", "hand back"}},
    };
    for (const auto& c : cases) {
        // Cleared to zero each time, so a case that draws nothing reads zeros instead of the
        // colours of the case before.
        gl.glClearColor(0, 0, 0, 0);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        const int32_t answer = c.source == Source::kFails ? -1 : c.source == Source::kNothing ? 0 : 1;
        LoggedFrameSource source(answer, c.source == Source::kFrameWithoutTexture ? nullptr : &texture, log);
        LoggedBlitPlane plane(c.source == Source::kNone ? nullptr : &source, c.planeTexture ? &texture : nullptr, log);
        log.clear();
        EXPECT_EQ(display->drawVideoTexture(plane), c.result) << c.name;
        EXPECT_EQ(log, c.steps) << c.name;
        // The mark is cleared in every case, those that fail or draw nothing included.
        EXPECT_FALSE(plane.changed) << c.name;
        // The step lists that end in a draw have 3 or 4 entries, the others 1 or none, so more
        // than 2 means that pixels are expected.
        const bool drawn = c.steps.size() > 2;
        // GL's rows from the bottom: the plane's top row is row 30.
        const struct {
            int32_t x;
            int32_t y;
            uint32_t colour;
        } pixels[] = {{1, 30, 0xff0000ff}, {2, 30, 0x00ff00ff}, {1, 29, 0x0000ffff},
                      {2, 29, 0xffffffff}, {0, 30, 0},          {3, 29, 0}};
        for (const auto& p : pixels)
            EXPECT_EQ(target.pixel(p.x, p.y), drawn ? p.colour : 0u) << c.name << " at " << p.x << "," << p.y;
    }
    gl.glDeleteTextures(1, &name);
}

// A window of the context's size, the stage drawn by the GPU.
class ContextSizedOwner : public coreplayer::VideoPlaneOwner {
public:
    void stagePlacement(coreplayer::SPOINT& origin, SRECT& visible) override
    {
        // The stage sits at the window's origin and is wholly visible, so a plane's viewport needs
        // no shift or clipping to become screen pixels.
        origin = {};
        visible = placementContentRect();
    }
    bool placementFullScreen() override { return false; }
    SRECT placementContentRect() override { return SRECT{0, 64, 0, 32}; }
    SRECT placementStageRect() override { return SRECT{0, 64, 0, 32}; }
    bool placementDrawsInSoftware() override { return false; }
};

TEST_F(GLDisplayContextTest, TheContextShowsAPlaneItMadeAtTheFirstIndex)
{
    ContextSizedOwner owner;
    host.owner = &owner;
    ASSERT_TRUE(initialize());
    const host::GlApi& gl = eagl->gl();
    EXPECT_EQ(display->videoPlaneLimit(), 1) << "the one drawn under the stage";
    // The caller owns the plane it is given. The context keeps a pointer without owning it, which
    // is why resetting made further down has to empty the slot.
    std::unique_ptr<coreplayer::IVideoPlane> made(display->createVideoPlane());
    auto* plane = static_cast<GLQueuedVideoPlane*>(made.get());
    // Built directly and not through createVideoPlane(), so the context refuses it even at an
    // index it does show.
    GLQueuedVideoPlane foreign(*display, &owner, nullptr);
    EXPECT_EQ(display->setVideoPlane(&foreign, 0), 0) << "a plane of no context of its";
    EXPECT_EQ(display->setVideoPlane(plane, 1), 0) << "past the planes it shows";
    EXPECT_EQ(display->videoPlane(), nullptr);
    EXPECT_EQ(display->setVideoPlane(plane, 0), 1);
    EXPECT_EQ(display->videoPlane(), plane);
    // Setting a plane is no change in itself; showing a frame is one, and drawing the planes
    // clears it.
    EXPECT_FALSE(display->videoPlanesChanged());
    EXPECT_FALSE(display->drawPlanes()) << "nothing shown yet";

    // A 2 x 2 frame stored B, G, R, A, placed at pixels 1 to 3.
    plane->setViewport(SRECT{1, 3, 1, 3});
    auto* slot = static_cast<VideoPlaneTexture*>(plane->acquireBuffer(2, 2));
    ASSERT_NE(slot, nullptr);
    // The slot is switched to RGBA before the rows are written, as the bytes below are packed
    // pixels and not separate planes.
    ASSERT_TRUE(slot->switchToRgba());
    // In the order B, G, R, A the four pixels are red, green, blue and white. A row is 2 * 4 = 8
    // bytes, the stride given to writeRGBRows.
    const uint8_t frame[] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    slot->writeRGBRows(frame, 8, false);
    ASSERT_TRUE(plane->showFrame(slot));
    EXPECT_TRUE(display->videoPlanesChanged());

    GlTestFramebuffer target(gl, 64, 32);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(display->drawPlanes());
    EXPECT_FALSE(display->videoPlanesChanged());
    const struct {
        int32_t x;
        int32_t y;
        uint32_t colour;
    } pixels[] = {{1, 30, 0xff0000ff}, {2, 30, 0x00ff00ff}, {1, 29, 0x0000ffff},
                  {2, 29, 0xffffffff}, {0, 30, 0},          {3, 29, 0}};
    for (const auto& p : pixels)
        EXPECT_EQ(target.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    // A plane that goes leaves the context's slot.
    made.reset();
    // The plane's end alone empties the slot, with no call to setVideoPlane, so the draw after it
    // has no dangling plane to reach.
    EXPECT_EQ(display->videoPlane(), nullptr);
    EXPECT_FALSE(display->drawPlanes());
}

// The video texture factory makes decoder-fed textures only for the video
// texture flag and a size, on the context's resource list, with alpha only
// when asked; one that cannot be prepared is none. A component's picture
// uploaded through it is in its planes at the next bind.
TEST_F(GLDisplayContextTest, TheVideoTextureFactoryMakesPreparedTexturesOnTheContextsList)
{
    ASSERT_TRUE(initialize());
    constexpr uint32_t kFlag = GLDisplayContext::kVideoTextureFlag;
    const struct {
        const char* name;
        int32_t width, height;
        uint32_t flags;
        bool made;
    } cases[] = {
        {"without the flag", 16, 16, 0, false},
        {"no width", 0, 16, kFlag, false},
        {"no height", 16, 0, kFlag, false},
        {"beyond the allocation limit", 1 << 16, 1 << 16, kFlag, false},
        {"a picture", 16, 16, kFlag, true},
        {"with alpha", 16, 16, kFlag | VideoFrameTexture::kLumaAlpha, true},
    };
    for (const auto& c : cases) {
        // The factory hands over ownership, or null. A texture made in one pass leaves the
        // context's list before the next pass begins.
        std::unique_ptr<coreplayer::VideoSurface> made(display->createVideoTexture(c.width, c.height, c.flags));
        ASSERT_EQ(made != nullptr, c.made) << c.name;
        if (!made)
            continue;
        auto* texture = static_cast<VideoFrameTexture*>(made.get());
        EXPECT_EQ(texture->list(), static_cast<coreplayer::GLResourceList*>(display.get())) << c.name;
        EXPECT_EQ(made->width(), c.width);
        EXPECT_EQ(made->height(), c.height);
        EXPECT_TRUE(made->usable(false));
        // Asked with true, usable() also wants alpha, which is there only if the luma alpha flag
        // was passed. Asked with false, either texture will do.
        EXPECT_EQ(made->usable(true), (c.flags & VideoFrameTexture::kLumaAlpha) != 0) << c.name;
    }

    std::unique_ptr<coreplayer::VideoSurface> made(display->createVideoTexture(16, 16, kFlag));
    ASSERT_NE(made, nullptr);
    std::vector<uint8_t> y(16 * 16, 200);
    std::vector<uint8_t> u(8 * 8, 90);
    std::vector<uint8_t> v(8 * 8, 160);
    // Luma has rows of 16 bytes and the two chroma planes rows of 8, half the size each way. There
    // is no alpha plane, so its pointer is null and its stride 0.
    const coreplayer::YuvPlanes planes{y.data(), u.data(), v.data(), nullptr, 16, 8, 0};
    ASSERT_TRUE(made->lock(nullptr));
    // A picture 32 wide does not fit the texture of 16 and is dropped whole, so preparing the
    // frame finds nothing. The right size then goes through under the same lock, and commit() ends
    // the upload.
    made->uploadPlanes(planes, 16, 32, 16);
    auto* texture = static_cast<VideoFrameTexture*>(made.get());
    EXPECT_FALSE(texture->prepareFrameTexture()) << "a wider picture writes nothing";
    made->uploadPlanes(planes, 16, 16, 16);
    made->commit();
    EXPECT_TRUE(texture->prepareFrameTexture());
    // U and V share the second plane, byte by byte: 90 at place 0 is U and 160 at place 1 is V.
    EXPECT_EQ(texture->planes().plane(0).pixels[0], 200);
    EXPECT_EQ(texture->planes().plane(1).pixels[0], 90);
    EXPECT_EQ(texture->planes().plane(1).pixels[1], 160);
}

TEST_F(GLDisplayContextTest, TexturesASlotGivesUpOnTheDecodersThreadGoAtTheNextDraw)
{
    ContextSizedOwner owner;
    host.owner = &owner;
    ASSERT_TRUE(initialize());
    std::unique_ptr<coreplayer::IVideoPlane> made(display->createVideoPlane());
    auto* plane = static_cast<GLQueuedVideoPlane*>(made.get());
    auto* slot = static_cast<VideoPlaneTexture*>(plane->acquireBuffer(32, 32));
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->switchToRgba());
    const std::vector<uint8_t> frame(32 * 32 * 4, 0x55);
    slot->writeRGBRows(frame.data(), 32 * 4, false);
    ASSERT_TRUE(slot->upload());
    // The name is noted while the slot still holds the texture, because the slot gives it up below
    // and GL is asked about it twice afterwards.
    const GLuint texture = slot->planes().plane(0).texture;
    ASSERT_NE(texture, 0u);
    // An idle slot may be taken for the next buffer, which is how the request below comes to drop
    // this one's texture.
    plane->markIdle(slot);
    {
        // A frame no texture can take, asked for on the decoder's thread.
        host::GlApiWrapper wrapper(*eagl);
        // The request fails, yet the texture is given up. With no GL call allowed here its
        // deletion waits, and glIsTexture still knows the name after this block.
        EXPECT_EQ(plane->acquireBuffer(1 << 30, 2), nullptr);
        EXPECT_EQ(wrapper.totalCalls(), 0) << "no GL work there";
    }
    EXPECT_TRUE(eagl->gl().glIsTexture(texture));
    {
        host::GlApiWrapper wrapper(*eagl);
        // The draw answers false for want of a frame, but still makes the one deletion that was
        // waiting, because it runs where the context can be used.
        EXPECT_FALSE(display->drawPlanes()) << "nothing shown";
        EXPECT_EQ(wrapper.calls("glDeleteTextures"), 1);
    }
    EXPECT_FALSE(eagl->gl().glIsTexture(texture));
}

TEST_F(GLDisplayContextTest, APlaneThatOutlivesItsContextDoesNoGLWork)
{
    ContextSizedOwner owner;
    host.owner = &owner;
    ASSERT_TRUE(initialize());
    std::unique_ptr<coreplayer::IVideoPlane> made(display->createVideoPlane());
    auto* plane = static_cast<GLQueuedVideoPlane*>(made.get());
    auto* slot = static_cast<VideoPlaneTexture*>(plane->acquireBuffer(32, 32));
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->switchToRgba());
    const std::vector<uint8_t> frame(32 * 32 * 4, 0x55);
    slot->writeRGBRows(frame.data(), 32 * 4, false);
    ASSERT_TRUE(slot->upload());
    ASSERT_TRUE(plane->showFrame(slot));
    // The context goes before the plane, the reverse of the usual order. The slot is still used
    // below, so its life hangs on the plane and not on the context.
    display.reset();

    // Wrapped after the context's own release, so the count covers what the plane and its slot do
    // from here on.
    host::GlApiWrapper wrapper(*eagl);
    // Writing rows needs memory alone and still works; it is the upload and the conversion that
    // need the context and answer false.
    slot->writeRGBRows(frame.data(), 32 * 4, false);
    EXPECT_FALSE(slot->upload()) << "no texture to upload to";
    const ColourMatrixRecord identity;
    EXPECT_FALSE(plane->convertFrameToTexture(identity, 32, 32, BlitProgramSet::kCopy, 0, 1, 1));
    plane->markIdle(slot);
    EXPECT_EQ(plane->acquireBuffer(64, 64), nullptr) << "no slot is made without the context";
    plane->releaseTextures();
    made.reset();
    // Read after the plane has been destroyed, so the count covers its destructor too.
    EXPECT_EQ(wrapper.totalCalls(), 0);
}

// A 3D device's plane over the display context, the device attached as the
// player makes it.
class GLDudud3APlaneTest : public GLDisplayContextTest {
protected:
    void SetUp() override
    {
        GLDisplayContextTest::SetUp();
        // A skip in the base returns from the base alone, so without this check the lines below
        // would use a null display.
        if (IsSkipped())
            return;
        ASSERT_TRUE(initialize());
        plane = new GLDudud3APlane(*display, 0);
        // The device is built around the plane, and nothing here deletes the plane. Once the
        // device is reset the plane has left the context, so the pointer is not used after that.
        device.reset(newGLContext3DDevice(plane, 1, eagl.get(), nullptr));
        log.clear();
    }
    void TearDown() override
    {
        // The device goes first, since its plane was built on the display that the base is about
        // to destroy.
        device.reset();
        GLDisplayContextTest::TearDown();
    }
    void place(const SRECT& rect)
    {
        // The frame only takes effect on the context, its viewport and its presenting mark, once
        // the geometry is updated, so the two calls go together.
        plane->setFrame(rect);
        plane->updateGeometry();
    }

    GLDudud3APlane* plane = nullptr;
    std::unique_ptr<coreplayer::Context3DDevice> device;
};

TEST_F(GLDudud3APlaneTest, ThePlaneOfLayerZeroIsTheContextsUntilItsDeviceGoes)
{
    EXPECT_EQ(display->dudud3APlane(), plane);
    EXPECT_EQ(display->dudud3APlaneCount(), 1);
    EXPECT_EQ(display->dudud3ALayer(0), static_cast<coreplayer::Dudud3ALayer*>(plane));
    // The plane was made for layer 0, so asking for another layer gives null and not the same
    // plane.
    EXPECT_EQ(display->dudud3ALayer(1), nullptr);
    // A layer with an area makes the plane present, so the end of the device has something to take
    // back. Otherwise the last check would pass without a release.
    place(SRECT{0, 64, 0, 32});
    ASSERT_TRUE(display->dudud3APresenting());
    device.reset();
    EXPECT_EQ(display->dudud3APlane(), nullptr);
    EXPECT_EQ(display->dudud3APlaneCount(), 0);
    EXPECT_FALSE(display->dudud3APresenting());
}

TEST_F(GLDudud3APlaneTest, AntiAliasingAsksForTwoToTheLevelSamplesAtMostFour)
{
    // Level 1 asks for 2 samples and level 2 for 4. Level 3 would be 8 and is held at 4. Levels of
    // 0 and below ask for 0 samples, not 1, and count as no anti-aliasing.
    const struct {
        int32_t level;
        int32_t samples;
    } cases[] = {{-1, 0}, {0, 0}, {1, 2}, {2, 4}, {3, 4}, {8, 4}};
    for (const auto& c : cases) {
        EXPECT_TRUE(plane->setAntiAlias(c.level));
        EXPECT_EQ(display->dudud3ASamples(), c.samples) << c.level;
        EXPECT_EQ(display->dudud3AAntiAlias(), c.level > 0) << c.level;
    }
}

// The layer lies in the screen's pixels from the top; GL counts from the
// bottom. An empty layer presents nothing itself.
TEST_F(GLDudud3APlaneTest, TheViewportIsTheLayerWithItsRowsCountedFromTheBottom)
{
    place(SRECT{16, 48, 4, 20});
    EXPECT_EQ(plane->viewportX(), 16);
    // The layer's bottom edge is row 20 from the top of a screen 32 high, which is row 12 from the
    // bottom. The height is 20 - 4 = 16.
    EXPECT_EQ(plane->viewportY(), 32 - 20);
    EXPECT_EQ(plane->viewportWidth(), 32);
    EXPECT_EQ(plane->viewportHeight(), 16);
    EXPECT_TRUE(display->dudud3APresenting());
    // Both x edges are 16, so the layer has no width although it has a height, and that is enough
    // to stop it presenting.
    place(SRECT{16, 16, 4, 20});
    EXPECT_FALSE(display->dudud3APresenting());
}

// After a present the next frame clears the screen outside the layer, once;
// a layer over the whole screen leaves nothing to clear.
TEST_F(GLDudud3APlaneTest, TheBandsOutsideTheLayerAreClearedOnceAfterAPresent)
{
    // A layer inside on every side leaves four bands: left, right, above and below. Placed against
    // the top left, it leaves the one to the right and the one below.
    const struct {
        const char* what;
        SRECT layer;
        int32_t bands;
    } cases[] = {
        {"the whole screen", SRECT{0, 64, 0, 32}, 0},
        {"inside on every side", SRECT{16, 48, 4, 20}, 4},
        {"against the top left", SRECT{0, 32, 0, 16}, 2},
    };
    for (const auto& c : cases) {
        place(c.layer);
        host::GlApiWrapper wrapper(*eagl);
        // Before the plane has presented there is nothing to clear. The present arms the clearing,
        // the next prepareFrame does it, and the one after finds it done.
        EXPECT_TRUE(plane->prepareFrame(false)) << c.what;
        EXPECT_EQ(wrapper.calls("glClear"), 0) << c.what << ": nothing before a present";
        EXPECT_TRUE(plane->presentScreen());
        EXPECT_TRUE(plane->prepareFrame(false));
        EXPECT_EQ(wrapper.calls("glClear"), c.bands) << c.what;
        // A scissor for each band limits its clear, so the layer's own pixels are left alone.
        EXPECT_EQ(wrapper.calls("glScissor"), c.bands) << c.what;
        EXPECT_TRUE(plane->prepareFrame(false));
        EXPECT_EQ(wrapper.calls("glClear"), c.bands) << c.what << ": once a frame";
    }
}

// A request the descriptor's setting refuses answers false and leaves the
// screen to the display context's own present.
TEST_F(GLDudud3APlaneTest, AConfigureTheDescriptorRefusesAnswersFalseAndStopsPresenting)
{
    EXPECT_TRUE(plane->configureBackBuffer(32, 32, 0, false));
    EXPECT_TRUE(display->dudud3APresenting());
    // The host's descriptor has no depth and stencil and the check is on, so the request is
    // refused. The mark set by the successful configuration before it is withdrawn.
    EXPECT_FALSE(plane->configureBackBuffer(32, 32, 0, true));
    EXPECT_FALSE(display->dudud3APresenting());
    // With the check off the same request is accepted, so it was the descriptor's setting that
    // refused it and not the size.
    host.checksDepthAndStencil = false;
    EXPECT_TRUE(plane->configureBackBuffer(32, 32, 0, true));
}

// While the plane presents, the frame is presented once, by the plane, with
// the render mode's last drawing over the 3D content.
TEST_F(GLDudud3APlaneTest, OnePresentAFrameComesFromThe3DLayer)
{
    place(SRECT{0, 64, 0, 32});
    // Logs nothing at all, neither a swap nor the hook before it. Both entries below come from the
    // plane's own present, which leaves out "before swap".
    display->presentFrame();
    EXPECT_TRUE(plane->presentScreen());
    EXPECT_EQ(log, (std::vector<std::string>{"draw before swap", "present"}));
}

} // namespace
} // namespace vyr
