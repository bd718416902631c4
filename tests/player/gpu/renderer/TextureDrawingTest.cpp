// Textures drawn into by the renderer that made them, on Mesa's OpenGL ES:
// a colour over a rectangle, or a source's rectangle over another, through
// a target of the renderer's texture pool pushed over whatever the
// renderer draws, read back from the texture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GLTexture.h"
#include "player/gpu/renderer/GpuDrawState.h"
#include "player/gpu/renderer/TextureFormatTable.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"
#include "tests/player/gpu/renderer/TexturePixels.h"

namespace coreplayer {
namespace {

// Four texels a side keeps the whole texture comparable texel by texel, and still lets a rectangle
// such as x 1 to 3 leave a column untouched on both sides.
constexpr int32_t kSize = 4;
constexpr uint32_t kBlack = 0xff000000;

// A texture's owner answering the flags it is given.
class FlaggedSource : public GPUTextureSource {
public:
    explicit FlaggedSource(uint32_t flags) : m_flags(flags) {}
    bool bindTexture(IGPURenderInterface*, int32_t, int32_t, int32_t) override { return true; }
    void unbindTexture(IGPURenderInterface*, int32_t) override {}
    void releaseTexture(IGPURenderInterface*, bool) override {}
    int32_t textureWidth() const override { return kSize; }
    int32_t textureHeight() const override { return kSize; }
    uint32_t textureFlags(IGPURenderInterface*) const override { return m_flags; }

private:
    uint32_t m_flags;
};

class TextureDrawingTest : public GlslContextFixture {
protected:
    // The texture was built on the renderer as its host, so it goes first, then the renderer, and
    // the base fixture's own teardown last.
    void TearDown() override
    {
        texture.reset();
        renderer.reset();
        GlslContextFixture::TearDown();
    }

    // Can be called once per case within a test: each call replaces the renderer. The old texture
    // is dropped first because it refers to the old renderer, and the capability is set before the
    // new one is constructed and initialized from it.
    GLRenderer& make(bool bgraTextures = false)
    {
        texture.reset();
        display.capabilities.bgraTextures = bgraTextures;
        renderer = std::make_unique<GLRenderer>(display, draw);
        // The draw double and the renderer refer to each other. The double exists first and is
        // handed to the constructor, so its pointer back can only be set here, again for each new
        // renderer.
        draw.renderer = renderer.get();
        EXPECT_TRUE(renderer->initialize());
        renderer->setSuperSampling(1);
        return *renderer;
    }
    // An opaque black texture of the renderer's, kSize square.
    GLTexture& makeTexture(GPUTextureSource* owner = nullptr)
    {
        texture = std::make_unique<GLTexture>(static_cast<GLTextureHost&>(*renderer), owner);
        // Black has equal red and blue, so the background reads the same whether or not a test
        // swaps the two, and texels a draw missed have a known value.
        const std::vector<uint32_t> black(kSize * kSize, 0xff000000);
        EXPECT_TRUE(texture->allocate(*renderer, kSize, kSize, TextureFormatTable::kRgba8888));
        EXPECT_TRUE(texture->upload(*renderer, 0, 0, kSize, kSize, reinterpret_cast<const uint8_t*>(black.data()),
                                    kSize * 4, TextureFormatTable::kRgba8888));
        return *texture;
    }
    // The texels as 0xAARRGGBB, rows as the renderer counts them: from the
    // top under flipY, GL's first otherwise.
    std::vector<uint32_t> texels()
    {
        const std::vector<uint8_t> rgba = readTexturePixels(gl(), texture->name(), kSize, kSize);
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < kSize; ++y) {
            // The pixels arrive with GL's first row first. Under flipY the renderer's row 0 is
            // GL's last: with four rows, y = 0 reads glRow 3 and y = 3 reads glRow 0.
            const int32_t glRow = renderer->flipY() ? kSize - 1 - y : y;
            for (int32_t x = 0; x < kSize; ++x) {
                const uint8_t* p = &rgba[size_t(glRow * kSize + x) * 4];
                // The bytes come as R, G, B, A, so 255, 0, 0, 255 becomes 0xffff0000.
                words.push_back(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        }
        return words;
    }
    // Black with the colour over the rectangle, rows from the first.
    static std::vector<uint32_t> painted(const SRECT& rect, uint32_t argb)
    {
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < kSize; ++y) {
            for (int32_t x = 0; x < kSize; ++x) {
                // The far edges are exclusive. SRECT{1, 3, 0, 2} lists both x edges before the y
                // edges and covers x 1 and 2 in rows 0 and 1, four texels.
                const bool inside = x >= rect.xmin && x < rect.xmax && y >= rect.ymin && y < rect.ymax;
                words.push_back(inside ? argb : kBlack);
            }
        }
        return words;
    }
    // Counts creations logged since the log was last cleared, so a target taken from the pool
    // again adds nothing.
    size_t targetsMade() const { return size_t(std::count(log.begin(), log.end(), "makeTextureTarget")); }

    // Shared by both doubles and declared before them, so it outlives them. The renderer and
    // texture come last and would be destroyed first.
    std::vector<std::string> log;
    RecordingRendererHost display{*this, log};
    PaintingDrawHalf draw{*this, log};
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<GLTexture> texture;
};

TEST_F(TextureDrawingTest, AFillColoursOnlyItsRectangleInTheRenderersRowsThroughAPooledTarget)
{
    // The rectangle lies in the first two rows only: a fill that counted rows from the wrong end
    // would land in rows 2 and 3 and fail the comparison.
    const SRECT rect{1, 3, 0, 2};
    for (const bool flipY : {true, false}) {
        SCOPED_TRACE(flipY ? "rows from the top" : "GL's rows");
        // Each pass builds a new renderer with an empty pool, so the count of targets must start
        // over as well.
        log.clear();
        make().setFlipY(flipY);
        GLTexture& target = makeTexture();
        ASSERT_TRUE(target.fillRect(rect, kRedArgb));
        EXPECT_EQ(texels(), painted(rect, kRedArgb));
        ASSERT_TRUE(target.fillRect(SRECT{0, 1, 3, 4}, kBlueArgb));
        EXPECT_EQ(targetsMade(), 1u) << "the second fill takes the first one's target";
        // Back in the pool after both fills, and in the texture pool rather than the one for
        // layers.
        EXPECT_EQ(renderer->pooledTargets(GLRenderer::kTexturePool), 1u);
        EXPECT_EQ(renderer->pooledTargets(GLRenderer::kLayerPool), 0u);
    }
}

TEST_F(TextureDrawingTest, AFillSwapsRedAndBlueWhereTheOwnersPixelsAreSampledSwapped)
{
    const SRECT whole{0, kSize, 0, kSize};
    // Red is filled in each time; stored is the colour then found in the texture. Blue is expected
    // only where the owner's flags ask for a swap and the driver has no BGRA textures, so that
    // sampling with the swap gives red again.
    const struct {
        const char* what;
        uint32_t ownerFlags;
        bool bgraTextures;
        uint32_t stored;
    } cases[] = {
        {"swapped in the shader", 0x1, false, kBlueArgb},
        {"driver keeps blue first", 0x1, true, kRedArgb},
        {"no swap asked", 0x4, false, kRedArgb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.bgraTextures);
        FlaggedSource owner(c.ownerFlags);
        ASSERT_TRUE(makeTexture(&owner).fillRect(whole, kRedArgb));
        EXPECT_EQ(texels(), painted(whole, c.stored));
    }
}

TEST_F(TextureDrawingTest, ACopyDrawsTheSourcesRectangleIntoTheTexture)
{
    make();
    FlaggedSource source(0x4);
    // FlaggedSource has no pixels, so the blue can only come from the draw double. The test
    // therefore covers where the copy lands and which arguments reach the draw half, not the
    // sampling.
    draw.textureRectArgb = kBlueArgb;
    const SRECT from{0, 2, 0, 2};
    const SRECT to{2, 4, 1, 3};
    ASSERT_TRUE(makeTexture().copyFrom(source, from, to, 1));
    EXPECT_EQ(texels(), painted(to, kBlueArgb));
    // The logged numbers are the four edges of from, the four of to, and the last argument of
    // copyFrom().
    EXPECT_NE(std::find(log.begin(), log.end(), "drawTextureRect 0 2 0 2 / 2 4 1 3 1"), log.end());
    EXPECT_EQ(renderer->pooledTargets(GLRenderer::kTexturePool), 1u);
}

TEST_F(TextureDrawingTest, TheRenderersOwnDrawHalfCopiesABitmapCoresTexels)
{
    // Blue first in the texture as in the core: no swap in the shader.
    display.capabilities.bgraTextures = true;
    // Not made through make(), which would pass the draw double: here the renderer is constructed
    // from the host alone and real texels are sampled.
    renderer = std::make_unique<GLRenderer>(display);
    ASSERT_TRUE(renderer->initialize());
    SBitmapCore source;
    ASSERT_TRUE(source.createBits(bmArgb32, 2, 2, nullptr, false, true));
    source.lockBits(true);
    for (int32_t y = 0; y < 2; ++y) {
        const uint32_t row[2] = {kBlueArgb, kBlueArgb};
        // Rows are stepped by rowBytes(), since the stride need not equal the eight bytes of two
        // pixels.
        std::memcpy(source.pixels() + y * source.rowBytes(), row, sizeof row);
    }
    source.unlockBits();
    const SRECT to{2, 4, 1, 3};
    ASSERT_TRUE(makeTexture().copyFrom(source, SRECT{0, 2, 0, 2}, to, kBlendNormal));
    EXPECT_EQ(texels(), painted(to, kBlueArgb));
}

TEST_F(TextureDrawingTest, WithinAFrameTheScreenIsDrawnOnAgainAfterAFill)
{
    make();
    ScreenLayer screen(gl(), 8, 8);
    display.layer = &screen;
    GLTexture& target = makeTexture();
    ASSERT_TRUE(renderer->beginFrame(SRECT{0, 8, 0, 8}, false));
    // The fill redirects drawing to the texture's target in the middle of an open frame; the paint
    // that follows names no target and relies on the screen's having been restored.
    ASSERT_TRUE(target.fillRect(SRECT{0, kSize, 0, kSize}, kRedArgb));
    ASSERT_TRUE(draw.paint(SRECT{0, 8, 0, 8}, MATRIX{}, kBlueArgb));
    renderer->endFrame();
    // Pixel (7, 7) lies outside a 4 by 4 area, so it would also stay unpainted if the screen were
    // bound again but the texture's viewport were kept. The word reads red, green, blue, alpha
    // from the high byte.
    EXPECT_EQ(screen.pixel(7, 7), 0x0000ffffu) << "the screen is the target again";
    // Still red throughout: the blue paint did not reach the texture.
    EXPECT_EQ(texels(), painted(SRECT{0, kSize, 0, kSize}, kRedArgb));
}

TEST_F(TextureDrawingTest, ATextureWithoutStorageIsNotDrawnInto)
{
    make();
    FlaggedSource source(0x4);
    // Never allocated, unlike the textures from makeTexture().
    GLTexture empty(static_cast<GLTextureHost&>(*renderer), nullptr);
    EXPECT_FALSE(empty.fillRect(SRECT{0, 1, 0, 1}, kRedArgb));
    EXPECT_FALSE(empty.copyFrom(source, SRECT{0, 1, 0, 1}, SRECT{0, 1, 0, 1}, 1));
    // Both calls give up before a target is made, so a refused draw costs the pool nothing.
    EXPECT_EQ(targetsMade(), 0u);
}

} // namespace
} // namespace coreplayer
