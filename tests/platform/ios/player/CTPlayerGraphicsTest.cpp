/*
 * Checks how the render mode and engine type decide which OpenGL ES contexts a player makes, and
 * what it falls back to when the platform refuses one. ChosenGraphics stands in for the player's
 * graphics: a test sets its engine type and refused APIs, makes a player, then reads back the
 * recorded requests. Later tests change the refusals between the stage's context and a second one,
 * for the same thread or for an upload worker. The current context belongs to a thread, so the
 * order of making, using and releasing contexts matters throughout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/defaults/UserDefaults.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "platform/ios/player/CTPlayerFixture.h"
#include "platform/ios/player/CTPlayerGraphics.h"

namespace vyr {
namespace {

using Api = host::EaglContext::Api;

// An engine type of the test's choosing and contexts of the platform, some
// APIs refused; what the player looked like when it asked is kept.
class ChosenGraphics : public CTPlayerGraphics {
public:
    // A snapshot taken at the moment of asking, because the player goes on changing afterwards:
    // inputMode is still 0 here but is kGestureInput once the player is finished.
    struct Request {
        Api api;
        int32_t inputMode;
        bool hadTimerGlue;
        bool hadContext;
        int32_t quality;
    };

    int32_t renderingEngineType() override { return engineType; }
    std::shared_ptr<host::EaglContext> makeContext(const CTPlayer& player, Api api,
                                                   const host::EaglContext* shareGroupOf) override
    {
        // The const is cast away to call inputMode() and renderQuality(); the player is just read,
        // not changed.
        auto& asked = const_cast<CTPlayer&>(player);
        // Recorded before the refusals are looked at, so a refused API still shows in the list a
        // test compares.
        requests.push_back({api, asked.inputMode(), player.timerGlue() != nullptr, player.glContext() != nullptr,
                            asked.renderQuality().quality});
        for (Api refused : refusedApis) {
            if (api == refused)
                return nullptr;
        }
        host::GraphicsError error;
        // Passing shareGroupOf on is what puts a second context into the stage context's share
        // group; without it the texture checks below would fail.
        return host::EaglContext::create(api, &error, shareGroupOf);
    }

    int32_t engineType = CTPlayerConfiguration::kEngineSoftware;
    // Looked up at each request, so a test can let the stage's context through and refuse the next
    // one on the same player.
    std::vector<Api> refusedApis;
    std::vector<Request> requests;
};

// The base SetUp has already made a player with its own software graphics. Tests here make further
// players with makePlayer, whose requests go to this fixture's graphics.
class CTPlayerGraphicsTest : public CTPlayerTest {
protected:
    std::unique_ptr<CTPlayer> makePlayer()
    {
        // Installed before the player is created, because the player asks for its contexts while
        // it is being made.
        CTPlayerGraphics::install(&graphics);
        return std::unique_ptr<CTPlayer>(static_cast<CTPlayer*>(globals->createPlatformPlayer(gc)));
    }

    ChosenGraphics graphics;
};

// Names are matched exactly, case included: "GPU" gets engine 1, as an empty mode does, and not
// the 3 of "gpu".
TEST(CTPlayerConfigurationTest, TheDescriptorsRenderModeChoosesTheEngine)
{
    const struct {
        const char* renderMode;
        int32_t engine;
    } cases[] = {{"direct", 4}, {"gpu", 3}, {"auto", 1}, {"cpu", 1}, {"", 1}, {"GPU", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CTPlayerConfiguration::renderingEngineTypeFor(c.renderMode), c.engine) << c.renderMode;
    EXPECT_EQ(CTPlayerConfiguration::displayQuality(), 1);
}

// The command line's render mode stands for the descriptor's until it is
// taken back.
TEST(CTPlayerConfigurationTest, AnOverridingRenderModeStandsForTheDescriptors)
{
    // Read before the first override, to have a value for the last row. That row, the empty
    // string, also leaves the process without an override.
    const int32_t descriptors = CTPlayerConfiguration::renderingEngineType();
    const struct {
        const char* renderMode;
        int32_t engine;
    } cases[] = {{"gpu", 3}, {"direct", 4}, {"cpu", 1}, {"", descriptors}};
    for (const auto& c : cases) {
        CTPlayerConfiguration::overrideRenderMode(c.renderMode);
        EXPECT_EQ(CTPlayerConfiguration::renderingEngineType(), c.engine) << c.renderMode;
    }
}

TEST(CTPlayerConfigurationTest, TheUserDefaultsSilenceTheSensorsOnlyWhenSet)
{
    const struct {
        // One key=value pair per line. YES, 1 and true switch a setting on; NO or a missing key
        // leaves it off.
        const char* defaults;
        bool accelerometerMuted;
        bool rotationMuted;
        bool coreSurface;
    } cases[] = {
        {"", false, false, false},
        {"ZQIsAccelerometerMuted=YES\n", true, false, false},
        {"ZQIsDeviceRotationMuted=1\nZQIsCoreSurfaceEnabled=true\n", false, true, true},
        {"ZQIsAccelerometerMuted=NO\n", false, false, false},
    };
    for (const auto& c : cases) {
        const host::UserDefaults defaults(c.defaults);
        host::UserDefaults::install(&defaults);
        EXPECT_EQ(CTPlayerConfiguration::isAccelerometerMuted(), c.accelerometerMuted) << c.defaults;
        EXPECT_EQ(CTPlayerConfiguration::isDeviceRotationMuted(), c.rotationMuted) << c.defaults;
        EXPECT_EQ(CTPlayerConfiguration::isCoreSurfaceEnabled(), c.coreSurface) << c.defaults;
        // Taken out before the local defaults object goes out of scope, or the process would keep
        // a pointer to a destroyed object.
        host::UserDefaults::install(nullptr);
    }
}

TEST_F(CTPlayerGraphicsTest, TheContextsAreMadeAfterTheTimerGlueAndBeforeGesturesBecomeTheInput)
{
    graphics.engineType = CTPlayerConfiguration::kEngineGpu;
    auto made = makePlayer();
    // One request, since the "gpu" engine asks for ES 2 alone and the fixture's own player asked a
    // different graphics object. An assertion, because the first element is read next.
    ASSERT_EQ(graphics.requests.size(), 1u);
    const ChosenGraphics::Request& request = graphics.requests[0];
    EXPECT_TRUE(request.hadTimerGlue);
    EXPECT_FALSE(request.hadContext);
    EXPECT_EQ(request.quality, CTPlayerConfiguration::displayQuality());
    EXPECT_EQ(request.inputMode, 0) << "gestures come after the contexts";
    EXPECT_EQ(made->inputMode(), CTPlayer::kGestureInput);
    EXPECT_EQ(made->stageView(), nullptr);
    EXPECT_FALSE(made->movieParameters());
    EXPECT_TRUE(made->backgroundTicks()) << "the application counts as active from the start";
    EXPECT_EQ(made->runtime(), nullptr);
}

TEST_F(CTPlayerGraphicsTest, TheEngineTypeChoosesTheOpenGlEsVersionAndGpuRendering)
{
    const struct {
        const char* name;
        int32_t engine;
        // With "direct", a refusal of ES 3 leads to a request for ES 2 and the kind stays 4; if
        // that is refused too, the kind drops to 1 and there is no context. "gpu" has no second
        // choice, so one refusal is enough.
        std::vector<Api> refused;
        std::vector<Api> asked;
        int32_t kind;
        bool hasContext;
        bool gpuRendering;
    } cases[] = {
        {"software", 1, {}, {}, 1, false, false},
        {"gpu", 3, {}, {Api::kGles2}, 3, true, true},
        {"direct", 4, {}, {Api::kGles3}, 4, true, true},
        {"direct without ES 3", 4, {Api::kGles3}, {Api::kGles3, Api::kGles2}, 4, true, true},
        {"gpu without ES 2", 3, {Api::kGles2}, {Api::kGles2}, 1, false, false},
        {"direct without ES 3 nor 2", 4, {Api::kGles3, Api::kGles2}, {Api::kGles3, Api::kGles2}, 1, false, false},
    };
    for (const auto& c : cases) {
        graphics.engineType = c.engine;
        graphics.refusedApis = c.refused;
        // The list grows across players, so it is emptied before each row's player is made.
        graphics.requests.clear();
        auto made = makePlayer();
        std::vector<Api> asked;
        for (const auto& request : graphics.requests)
            asked.push_back(request.api);
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(made->glApiKind(), c.kind) << c.name;
        ASSERT_EQ(made->glContext() != nullptr, c.hasContext) << c.name;
        if (c.hasContext) {
            // Asking stops at the first API granted, so the last one asked for is the one the
            // context has.
            EXPECT_EQ(made->glContext()->api(), c.asked.back()) << c.name;
            EXPECT_EQ(host::EaglContext::current(), made->glContext()) << c.name << ": made current";
        }
        // Follows the result, not the engine asked for: engine 3 or 4 without a context leaves the
        // render mode as unknown as engine 1 does.
        EXPECT_EQ(made->displaySettings().renderModeKnown, c.gpuRendering) << c.name << ": the software engine leaves it alone";
        if (c.gpuRendering)
            EXPECT_EQ(made->renderMode(), coreplayer::CorePlayer::kRenderGpu) << c.name;
    }
}

// A thread's second context sees what the stage's context made and has a
// framebuffer of its own bound, colour and depth complete.
TEST_F(CTPlayerGraphicsTest, TheSharedContextJoinsTheMainContextsShareGroupWithAFramebufferBound)
{
    const struct {
        const char* name;
        int32_t engine;
        std::vector<Api> refused;
        std::vector<Api> asked;
    } cases[] = {
        {"software", 1, {}, {}},
        {"gpu", 3, {}, {Api::kGles2}},
        {"direct", 4, {}, {Api::kGles3}},
        {"direct without ES 3", 4, {Api::kGles3}, {Api::kGles3, Api::kGles2}},
        {"gpu refused", 3, {Api::kGles2}, {Api::kGles2}},
    };
    for (const auto& c : cases) {
        graphics.engineType = c.engine;
        // The stage's context is made without refusals, so the GPU rows have one to share with;
        // the row's refusals are put in place afterwards and affect the second context alone.
        graphics.refusedApis.clear();
        auto made = makePlayer();
        const bool software = c.engine == CTPlayerConfiguration::kEngineSoftware;
        ASSERT_EQ(made->glContext() == nullptr, software) << c.name << ": software frames need no GL";
        GLuint texture = 0;
        if (!software) {
            made->glContext()->gl().glGenTextures(1, &texture);
            // A generated name becomes a texture when it is first bound. Without this call
            // glIsTexture would return false even in the same share group.
            made->glContext()->gl().glBindTexture(GL_TEXTURE_2D, texture);
        }
        graphics.refusedApis = c.refused;
        graphics.requests.clear();
        // True when the last API asked for was granted. "direct without ES 3" has 1 refusal for 2
        // requests, so a context is made; "gpu refused" has 1 for 1, so none is; the software row
        // asks for nothing.
        const bool made2 = !c.asked.empty() && c.refused.size() < c.asked.size();
        EXPECT_EQ(made->createSharedGlContext(), made2 ? 1 : 0) << c.name;
        std::vector<Api> asked;
        for (const auto& request : graphics.requests)
            asked.push_back(request.api);
        EXPECT_EQ(asked, c.asked) << c.name;
        if (!made2) {
            EXPECT_EQ(made->sharedGlContext(), nullptr) << c.name;
            if (!software)
                EXPECT_EQ(host::EaglContext::current(), made->glContext()) << c.name << ": the stage's stays current";
            continue;
        }
        ASSERT_NE(made->sharedGlContext(), nullptr) << c.name;
        EXPECT_EQ(made->sharedGlContext()->api(), c.asked.back()) << c.name;
        EXPECT_EQ(host::EaglContext::current(), made->sharedGlContext()) << c.name;
        const host::GlApi& gl = made->sharedGlContext()->gl();
        EXPECT_TRUE(gl.glIsTexture(texture)) << c.name << ": one share group";
        // Nothing is bound here by the test, so the status is that of the framebuffer
        // createSharedGlContext left bound.
        EXPECT_EQ(gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES), GLenum(GL_FRAMEBUFFER_COMPLETE_OES)) << c.name;
        GLint width = 0;
        GLint depthBits = 0;
        // Both queries read the renderbuffer that is bound at the moment, so the width and the
        // depth size describe the same buffer, the depth one.
        gl.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
        gl.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_DEPTH_SIZE_OES, &depthBits);
        EXPECT_EQ(width, 200) << c.name;
        EXPECT_GE(depthBits, 24) << c.name;

        made->releaseGlContext();
        EXPECT_EQ(host::EaglContext::current(), nullptr) << c.name;
    }
}

// An upload worker's thread gets a context of its own in the stage
// context's share group, current on that thread alone; what the worker
// uploads is complete and seen by the stage's context once it lets the
// context go, which leaves its thread with none. A software player, or one
// whose platform refuses the context, has none to give.
TEST_F(CTPlayerGraphicsTest, AnUploadWorkerGetsABackgroundContextInTheStagesShareGroup)
{
    const struct {
        const char* name;
        int32_t engine;
        std::vector<Api> refused;
        bool given;
    } cases[] = {
        {"software", 1, {}, false},
        {"gpu", 3, {}, true},
        {"direct", 4, {}, true},
        {"gpu refused", 3, {Api::kGles2}, false},
    };
    // Four different values, so swapped channels would show in the comparison as well as a missing
    // upload.
    constexpr uint8_t kTexel[4] = {10, 200, 30, 255};
    for (const auto& c : cases) {
        graphics.engineType = c.engine;
        graphics.refusedApis.clear();
        auto made = makePlayer();
        GLuint stageTexture = 0;
        GLuint uploaded = 0;
        if (made->glContext()) {
            const host::GlApi& gl = made->glContext()->gl();
            gl.glGenTextures(1, &stageTexture);
            // Bound once so that the worker's glIsTexture can find it. The name in uploaded is
            // left unbound, and the worker's bind is what first makes it a texture.
            gl.glBindTexture(GL_TEXTURE_2D, stageTexture);
            gl.glGenTextures(1, &uploaded);
        }
        // Set before the thread starts. The worker's request reads this list and adds to the
        // recorded ones while this thread waits in join, so the two never touch them at the same
        // time.
        graphics.refusedApis = c.refused;
        // The worker just fills in these flags, and they are checked after the join, when its
        // writes are visible here.
        struct {
            bool given = false;
            bool ownContext = false;
            bool seesTheStages = false;
            bool noneAfter = false;
        } worker;
        // A real thread is needed because each thread has its own current context; on this one the
        // stage's context is current already.
        std::thread thread([&] {
            worker.given = made->makeBackgroundGpuContextCurrent();
            const host::EaglContext* current = host::EaglContext::current();
            worker.ownContext = current && current != made->glContext();
            if (worker.given && current) {
                const host::GlApi& gl = current->gl();
                worker.seesTheStages = gl.glIsTexture(stageTexture);
                gl.glBindTexture(GL_TEXTURE_2D, uploaded);
                gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexel);
            }
            // Called in the rows without a context too, where the thread must likewise end up with
            // none.
            made->releaseBackgroundGpuContext();
            worker.noneAfter = host::EaglContext::current() == nullptr;
        });
        thread.join();
        EXPECT_EQ(worker.given, c.given) << c.name;
        EXPECT_TRUE(worker.noneAfter) << c.name;
        if (!c.given)
            continue;
        EXPECT_TRUE(worker.ownContext) << c.name;
        EXPECT_TRUE(worker.seesTheStages) << c.name << ": one share group";
        // The worker made and dropped its context on its own thread, so nothing should have
        // changed here. The GL calls below depend on it.
        ASSERT_EQ(host::EaglContext::current(), made->glContext()) << c.name << ": the stage's stays current here";
        const host::GlApi& gl = made->glContext()->gl();
        GLuint framebuffer = 0;
        // OpenGL ES cannot read a texture back directly, so the uploaded one is attached to a
        // framebuffer and its single pixel read from there.
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, uploaded, 0);
        uint8_t read[4] = {};
        gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
        EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(kTexel, kTexel + 4))
            << c.name << ": the worker's upload, complete";
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        GLuint textures[2] = {stageTexture, uploaded};
        // Deleted while the stage's context is still current and its player alive; made goes at
        // the end of the loop body.
        gl.glDeleteTextures(2, textures);
    }
}

} // namespace
} // namespace vyr
