// A GL display context over the phone's platform object on Mesa: it chooses
// and applies a framebuffer configuration, draws the screen through its
// target into the window's renderbuffer and presents it, and follows the
// drawable's size.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "platform/ios/GLDisplayContext.h"
#include "platform/ios/gl/EAGLPlatform.h"
#include "tests/platform/ios/GLStageDoubles.h"
#include "tests/player/core/PlayerFixture.h"

namespace vyr::eagl_display_test {
namespace {

using coreplayer::GLDrawableConfig;
using gl_stage::StageHost;
using gl_stage::StagePlayer;

// Keeps the first pixel and the size of the latest frame. The pixel is copied out during the call,
// and a later present overwrites the three fields, so a test reads them before it presents again.
class Frames : public host::EaglFrameSink {
public:
    void frameReady(const uint32_t* pixels, int32_t width, int32_t height) override
    {
        first = pixels[0];
        this->width = width;
        this->height = height;
    }

    uint32_t first = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Answers the questions the base leaves open with the drawable's own size, so bitmap, view and
// drawable agree and no scaling enters the expected pixels. The two swap hooks do nothing.
class GpuDisplayContext : public GLDisplayContext {
public:
    using GLDisplayContext::GLDisplayContext;
    int32_t engineKind() const override { return 2; }

protected:
    void beforeSwap() override {}
    void drawBeforeSwap() override {}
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

class GLDisplayContextOnEaglTest : public coreplayer::PlayerFixture {
protected:
    // The same pointer is kept as stage, through which the tests change the drawable's description
    // after the player is made.
    coreplayer::CorePlayer* makePlayer() override { return stage = new StagePlayer(globals.get(), gc, nullptr); }
    void SetUp() override
    {
        PlayerFixture::SetUp();
        host.background = 0x336699;
        host::GraphicsError error;
        surfaces.context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        // The skip returns from SetUp with display still null, and TearDown runs all the same.
        if (!surfaces.context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
        surfaces.layer.setFrameSink(&frames);
        GLDrawableConfig& surface = stage->surface;
        surface.width = 48;
        surface.height = 32;
        surface.visible = true;
        surface.redBits = surface.greenBits = surface.blueBits = surface.alphaBits = 8;
        surface.depthWanted = surface.stencilWanted = true;
        // The display context takes ownership of the platform. The raw pointer taken before the
        // move stays good until display is reset.
        auto made = std::make_unique<EAGLPlatform>(player, surfaces);
        platform = made.get();
        display = std::make_unique<GpuDisplayContext>(host, std::move(made), 48, 32);
    }
    void TearDown() override
    {
        // The display goes while its context may still be current, then the context is made
        // uncurrent, and the player goes last because the platform was built on it.
        display.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
        PlayerFixture::TearDown();
    }

    StagePlayer* stage = nullptr;
    StageHost host;
    Frames frames;
    gl_stage::StageSurfaces surfaces{48, 32};
    EAGLPlatform* platform = nullptr;
    std::unique_ptr<GpuDisplayContext> display;
};

TEST_F(GLDisplayContextOnEaglTest, TheScreenIsDrawnThroughItsTargetAndPresented)
{
    ASSERT_TRUE(display->initializeGL());
    const FramebufferConfigChoice& choice = display->framebufferChoice();
    EXPECT_TRUE(choice.targetActive());
    EXPECT_EQ(choice.appliedLevel(), 0);
    EXPECT_EQ(choice.configuration(), 27) << "retained, 8 bits a channel, no depth: the gpu drawable allows retaining";
    EXPECT_EQ(platform->drawableCode(0), 27);
    EXPECT_TRUE(surfaces.layer.drawableProperties().retainedBacking);
    EXPECT_GT(platform->samples(), 1) << "the window multisamples the level its target cannot serve";
    EXPECT_FALSE(display->retainedBacking()) << "a multisampled window keeps nothing after its present";
    ASSERT_NE(display->screenTarget(), nullptr);
    EXPECT_EQ(display->width(), 48);

    ASSERT_TRUE(platform->present());
    // The background 0x336699 has no alpha of its own; the presented pixel carries 0xff in the top
    // byte.
    EXPECT_EQ(frames.first, 0xff336699u) << "the stage's background";
    EXPECT_EQ(frames.width, 48);

    // The stage's description and the layer both take the new width before the resize, which reads
    // the drawable again. The height stays 32.
    stage->surface.width = 64;
    surfaces.layer.setSize(64, 32);
    ASSERT_TRUE(display->resizeDrawable(64, 32));
    EXPECT_EQ(display->width(), 64);
    display->clearBackground();
    ASSERT_TRUE(platform->present());
    EXPECT_EQ(frames.width, 64);
    EXPECT_EQ(frames.height, 32);
    EXPECT_EQ(frames.first, 0xff336699u);
}

TEST_F(GLDisplayContextOnEaglTest, ThePresentShowsEachFrameDrawnThroughTheTarget)
{
    ASSERT_TRUE(display->initializeGL());
    // Nothing has been drawn since the initialisation, so this frame shows that the initialisation
    // itself leaves the background in the target.
    display->presentFrame();
    EXPECT_EQ(frames.first, 0xff336699u) << "the stage's background";
    EXPECT_EQ(frames.width, 48);

    ASSERT_TRUE(display->bindScreenFramebuffer(false, nullptr, true, 0));
    // Depth and stencil are left alone. The colour is red 1, green 0, blue 0, alpha 1, which
    // arrives at the sink as 0xffff0000.
    display->clearBuffers(false, false, 0, 1, 0, 0, 1, 1);
    display->presentFrame();
    EXPECT_EQ(frames.first, 0xffff0000u);
}

} // namespace
} // namespace vyr::eagl_display_test
