// Off-screen targets on Mesa's OpenGL ES: a target draws into a texture of
// its own, the size the renderer gave its framebuffer set (its viewport
// too), only inside its top clip, and hands that texture to the renderer as
// a source.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "player/gpu/renderer/OffscreenTarget.h"
#include "tests/host/GlApiWrapper.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/MesaTextureHost.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"
#include "tests/player/gpu/renderer/TexturePixels.h"

namespace coreplayer {
namespace {

class OffscreenTargetTest : public GlslContextFixture {
protected:
    void SetUp() override
    {
        GlslContextFixture::SetUp();
        if (!context)
            return;
        auto made = std::make_unique<TextureFramebuffer>(*this);
        framebuffer = made.get();
        target = std::make_unique<OffscreenTarget>(host, std::move(made), 0);
    }
    void TearDown() override
    {
        target.reset();
        GlslContextFixture::TearDown();
    }

    // The target cleared to opaque red, as far as it lets GL draw.
    void clearRed()
    {
        const host::GlApi& gl = context->gl();
        gl.glClearColor(1, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glDisable(GL_SCISSOR_TEST);
    }
    // Red pixels of the target's texture, a row of '#' and '.' each.
    std::vector<std::string> redPixels()
    {
        const int32_t w = target->textureWidth();
        const int32_t h = target->textureHeight();
        const std::vector<uint8_t> bytes = readTexturePixels(context->gl(), target->texture().name(), w, h);
        std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (bytes[size_t(y * w + x) * 4] == 0xff)
                    rows[size_t(y)][size_t(x)] = '#';
        return rows;
    }

    MesaTextureHost host{*this};
    TextureFramebuffer* framebuffer = nullptr;
    std::unique_ptr<OffscreenTarget> target;
};

TEST_F(OffscreenTargetTest, DrawingReachesItsOwnTextureOnlyInsideTheTopClip)
{
    framebuffer->setSize(6, 4);
    ASSERT_TRUE(target->attach(1));
    EXPECT_EQ(framebuffer->kind(), 1) << "the pool kind is the set's";
    EXPECT_EQ(framebuffer->texture, target->texture().name());
    EXPECT_EQ((std::vector{target->width(), target->height(), target->textureWidth(), target->textureHeight()}),
              (std::vector{6, 4, 6, 4}));

    target->clips.push_back(SRECT{1, 4, 1, 3});
    target->clipKinds.push_back(RenderLayer::kScissorClip);
    ASSERT_TRUE(target->bind());
    // A set may allocate its buffers larger than asked: the renderer's
    // drawing maps onto the size it asked for.
    ASSERT_EQ(framebuffer->viewports.size(), 1u);
    const SRECT& viewport = framebuffer->viewports[0];
    EXPECT_EQ((std::vector{viewport.xmin, viewport.xmax, viewport.ymin, viewport.ymax}), (std::vector{0, 6, 0, 4}));
    clearRed();
    ASSERT_TRUE(target->finish());
    ASSERT_EQ(framebuffer->resolved.size(), 1u);
    EXPECT_EQ(framebuffer->resolved[0].xmax, 4) << "the top clip is resolved";
    EXPECT_EQ(redPixels(), (std::vector<std::string>{"......", ".###..", ".###..", "......"}));
}

TEST_F(OffscreenTargetTest, AttachingAgainEmptiesTheClipsAndFollowsTheSetsSize)
{
    framebuffer->setSize(4, 4);
    ASSERT_TRUE(target->attach(0));
    target->clips.push_back(SRECT{0, 1, 0, 1});
    target->clipKinds.push_back(RenderLayer::kScissorClip);

    framebuffer->setSize(3, 2);
    ASSERT_TRUE(target->attach(0));
    EXPECT_TRUE(target->clips.empty());
    EXPECT_EQ((std::vector{target->bounds.xmax, target->bounds.ymax, target->textureWidth()}), (std::vector{3, 2, 3}));
    ASSERT_TRUE(target->bindAsTarget());
    clearRed();
    EXPECT_EQ(redPixels(), (std::vector<std::string>{"###", "###"}));

    framebuffer->setSize(0, 2);
    EXPECT_FALSE(target->attach(0)) << "an empty set gets no texture";
    EXPECT_FALSE(target->bindAsTarget());
}

TEST_F(OffscreenTargetTest, ItsTextureIsASourceWithTransparency)
{
    framebuffer->setSize(2, 2);
    ASSERT_TRUE(target->attach(0));
    EXPECT_EQ(target->textureFlags(nullptr), OffscreenTarget::kTextureFlags);

    host::GlApiWrapper wrapper(*context);
    ASSERT_TRUE(target->bindTexture(nullptr, 3, 0, GpuTexture::kLinearFilter));
    GLint bound = 0;
    context->gl().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(uint32_t(bound), target->texture().name());
    target->unbindTexture(nullptr, 3);
    context->gl().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);

    // The renderer's teardown: its context's objects go with it.
    const uint32_t name = target->texture().name();
    target->releaseTexture(nullptr, false);
    EXPECT_EQ(wrapper.calls("glDeleteTextures"), 0);
    EXPECT_FALSE(target->texture().hasTexture());
    EXPECT_EQ(framebuffer->texture, 0u) << "the set lets the texture go";
    context->gl().glDeleteTextures(1, &name);
}

} // namespace
} // namespace coreplayer
