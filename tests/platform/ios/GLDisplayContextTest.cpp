// The GL display context on Mesa's OpenGL ES, through a concrete context of
// the test and a platform over a real EAGL context: its life through loss
// and restoration, its binding cache counted through a wrapped GL table, GPU
// failures, what it tells of the GPU, and resizes by change flags.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/eagl/EaglContext.h"
#include "platform/ios/GLDisplayContext.h"
#include "player/core/player/GLResourceNode.h"
#include "tests/platform/host/GlApiWrapper.h"

namespace vyr {
namespace {

using coreplayer::SRECT;

class RecordingHost : public GLDisplayHost {
public:
    int32_t stageQuality() override { return quality; }
    bool depthAndStencil() override { return false; }
    bool gpuFailed() override { return failed; }
    void reportGpuFailure() override
    {
        failed = true;
        ++failures;
    }
    void notifyGpuRestored() override { ++restorations; }
    bool stageBackground(uint32_t* colour) override
    {
        *colour = background;
        return showsDisplayList;
    }
    bool fullScreenInteractive() override { return interactive; }
    bool playerTearingDown() override { return false; }
    TVgc::TelemetryTarget* playerTelemetry() override { return nullptr; }
    bool telemetryActive() override { return telemetry; }
    void reportStringMetric(const char* name, const char* value) override { metrics.emplace_back(name, value); }

    int32_t quality = 2;
    bool failed = false;
    int32_t failures = 0;
    int32_t restorations = 0;
    uint32_t background = 0x336699;
    bool showsDisplayList = false;
    bool interactive = false;
    bool telemetry = true;
    std::vector<std::pair<std::string, std::string>> metrics;
};

// The platform's side over an OpenGL ES 2 context and a layer whose size is
// the drawable's.
class TestPlatform : public GLDisplayPlatform {
public:
    TestPlatform(std::shared_ptr<host::EaglContext> context, std::vector<std::string>& log)
        : context(std::move(context)), layer(64, 32), m_log(log)
    {
    }

    bool initialize(coreplayer::GLDrawableConfig& description) override
    {
        description.width = layer.width();
        description.height = layer.height();
        return makeCurrent();
    }
    void release() override { m_log.push_back("platform release"); }
    uint32_t refreshDescription(coreplayer::GLDrawableConfig&) override { return flags; }
    bool takeContextLost() override { return std::exchange(lost, false); }
    bool createRenderbuffers() override
    {
        m_log.push_back("create renderbuffers");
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
        return host::EaglContext::setCurrent(context.get(), &error);
    }
    bool drawsThroughTarget() override { return true; }
    bool attachColourRenderbuffer(GLScreenTarget&, int32_t) override { return true; }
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
    std::unique_ptr<GLScreenTarget> makeScreenTarget(coreplayer::GLStateCache&) override { return nullptr; }

    std::shared_ptr<host::EaglContext> context;
    host::EaglLayer layer;
    uint32_t flags = 0;
    bool lost = false;

private:
    std::vector<std::string>& m_log;
};

// The configuration steps recorded; the applied configuration draws the
// screen without a target.
class TestDisplayContext : public GLDisplayContext {
public:
    TestDisplayContext(RecordingHost& host, std::unique_ptr<GLDisplayPlatform> platform, std::vector<std::string>& log)
        : GLDisplayContext(host, std::move(platform), 64, 32), m_log(log)
    {
    }
    int32_t engineKind() const override { return 2; }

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
        m_log.push_back("level " + std::to_string(quality) + (apply ? " applied" : ""));
        return true;
    }
    bool targetActive() const override { return false; }
    void forgetConfiguration() override { m_log.push_back("forget"); }
    std::unique_ptr<GLTextureTarget> makeFramebufferTarget() override { return nullptr; }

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
        if (!eagl)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context: " << error.call << " " << error.text();
        auto made = std::make_unique<TestPlatform>(eagl, log);
        platform = made.get();
        display = std::make_unique<TestDisplayContext>(host, std::move(made), log);
    }
    void TearDown() override
    {
        display.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
    }

    // The test's platform has no window framebuffer: the initial clear of
    // framebuffer 0 leaves an error, read here.
    bool initialize()
    {
        const bool done = display->initializeGL();
        display->drainGLErrors();
        log.clear();
        host.metrics.clear();
        return done;
    }

    std::shared_ptr<host::EaglContext> eagl;
    std::vector<std::string> log;
    RecordingHost host;
    TestPlatform* platform = nullptr;
    std::unique_ptr<TestDisplayContext> display;
};

TEST_F(GLDisplayContextTest, InitialisingReleasingAndInitialisingAgainRestoresTheResources)
{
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
    EXPECT_FLOAT_EQ(display->projection()[0], 2.0f / 64);
    EXPECT_FLOAT_EQ(display->projection()[1], -2.0f / 32);

    log.clear();
    display->releaseGL();
    expected = {"second released", "first released", "forget", "delete renderbuffers"};
    EXPECT_EQ(log, expected);

    log.clear();
    second.restores = false;
    EXPECT_FALSE(display->initializeGL()) << "a resource that cannot be made again fails the initialisation";
    EXPECT_EQ(log.back(), "second restored");
    second.restores = true;
    EXPECT_TRUE(display->initializeGL());
}

TEST_F(GLDisplayContextTest, InitialisationFailsWhenThePlayerCannotDescribeTheDrawable)
{
    platform->flags = GLDisplayPlatform::kDescriptionFailed;
    EXPECT_FALSE(display->initializeGL());
    EXPECT_EQ(log, std::vector<std::string>{"level 2"}) << "nothing is released or configured";
    EXPECT_FALSE(display->prepareResize(64, 32));
    EXPECT_FALSE(display->resizeDrawable(64, 32));
}

TEST_F(GLDisplayContextTest, TheBindingCacheIssuesOnlyWhatChanged)
{
    ASSERT_TRUE(initialize());
    host::GlApiWrapper wrapper(*eagl);
    const SRECT rect{1, 11, 2, 12};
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
             d.invalidateFramebuffer(7);
             d.bindFramebuffer(0, false);
         },
         2, 1},
        {"the bound one invalidated",
         [](GLDisplayContext& d, const SRECT&) {
             d.invalidateFramebuffer(0);
             d.bindFramebuffer(0, false);
         },
         2, 2},
        {"forced", [](GLDisplayContext& d, const SRECT&) { d.bindFramebuffer(0, true); }, 2, 3},
        {"state invalidated",
         [](GLDisplayContext& d, const SRECT& r) {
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
    eagl->gl().glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{2, 4, 20, 20}));
}

TEST_F(GLDisplayContextTest, AnEmptyScissorIsKeptEmptyWithTheTestStillOn)
{
    ASSERT_TRUE(initialize());
    host::GlApiWrapper wrapper(*eagl);
    const SRECT empty{SRECT::kEmpty, SRECT::kEmpty, SRECT::kEmpty, SRECT::kEmpty};
    display->setScissor(&empty);
    EXPECT_TRUE(display->scissorEmpty());
    EXPECT_TRUE(display->scissorEnabled());
    EXPECT_TRUE(eagl->gl().glIsEnabled(GL_SCISSOR_TEST));
    display->setScissor(nullptr);
    EXPECT_FALSE(display->scissorEmpty());
    EXPECT_FALSE(display->scissorEnabled());
    EXPECT_FALSE(eagl->gl().glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(wrapper.calls("glDisable"), 1);
}

TEST_F(GLDisplayContextTest, OutOfMemoryErrorsOfOneFrameReportOneGpuFailure)
{
    ASSERT_TRUE(initialize());
    host::GlApiWrapper wrapper(*eagl);
    wrapper.injectError(GL_OUT_OF_MEMORY);
    wrapper.injectError(GL_INVALID_VALUE);
    wrapper.injectError(GL_OUT_OF_MEMORY);
    EXPECT_EQ(display->checkGLErrors(), uint32_t(GL_OUT_OF_MEMORY));
    EXPECT_EQ(host.failures, 1);
    EXPECT_EQ(display->checkGLErrors(), 0u);
    wrapper.injectError(GL_INVALID_ENUM);
    EXPECT_FALSE(display->drainGLErrors());
    EXPECT_TRUE(display->drainGLErrors());
}

TEST_F(GLDisplayContextTest, RenderbuffersFailingOnALostContextReportAGpuFailureOnce)
{
    ASSERT_TRUE(initialize());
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
    const std::string renderer = reinterpret_cast<const char*>(eagl->gl().glGetString(GL_RENDERER));
    const std::string version = reinterpret_cast<const char*>(eagl->gl().glGetString(GL_VERSION));
    EXPECT_EQ(text, "OpenGLES2," + renderer + "," + version);
    EXPECT_TRUE(renderer.starts_with("llvmpipe")) << renderer;
    host::GraphicsError error;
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
        host::GlApiWrapper wrapper(*eagl);
        wrapper.answerString(GL_VENDOR, "Mesa/X.org");
        wrapper.answerString(GL_RENDERER, "llvmpipe (test)");
        wrapper.answerString(GL_SHADING_LANGUAGE_VERSION, "OpenGL ES GLSL ES 3.20");
        wrapper.answerString(GL_VERSION, c.nullVersion ? nullptr : "OpenGL ES 3.2 Mesa 22.3.6");
        ASSERT_TRUE(display->initializeGL()) << c.name;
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
        ASSERT_TRUE(initialize()) << c.name;
        host.restorations = 0;
        platform->flags = c.flags;
        EXPECT_EQ(display->prepareResize(64, 32), c.flags != 0) << c.name;
        EXPECT_TRUE(display->resizeDrawable(64, 32)) << c.name;
        EXPECT_EQ(log, c.steps) << c.name;
        EXPECT_EQ(host.restorations, c.restorations) << c.name;
        platform->flags = 0;
    }
}

TEST_F(GLDisplayContextTest, AResizeToNoSizeKeepsTheSizeButRereadsTheDrawable)
{
    ASSERT_TRUE(initialize());
    platform->layer.setSize(40, 20);
    const struct {
        int32_t width;
        int32_t height;
    } sizes[] = {{0, 20}, {40, -1}, {0, 0}};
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
        eagl->gl().glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(colour[i], c.clear[size_t(i)], 1e-6) << c.name << " channel " << i;
    }
}

} // namespace
} // namespace vyr
