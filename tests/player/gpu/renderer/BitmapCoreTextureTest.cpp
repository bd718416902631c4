// Bitmap cores as textures of the GL renderer on Mesa's OpenGL ES: a core
// uploads its pixels in its own format and is sampled back with the colours
// it holds, registers with the renderer that asked, and is filled again
// after its pixels change or the renderer's GL objects go.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "player/gpu/renderer/GLRenderer.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapCoreItem.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"
#include "tests/player/gpu/renderer/TexturePixels.h"

namespace coreplayer {
namespace {

using Colours = std::vector<uint32_t>;

// 0xAARRGGBB colour words of the player's 32-bit pixels, premultiplied.
const Colours kColours = {0xff102030, 0xff405060, 0x80402010, 0xffff0000};
// Colours every 16-bit format holds exactly.
const Colours kPrimaries = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};

class BitmapCoreTextureTest : public GlslContextFixture {
protected:
    void SetUp() override
    {
        GlslContextFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        renderer = std::make_unique<GLRenderer>(display, draw);
        draw.renderer = renderer.get();
        ASSERT_TRUE(renderer->initialize());
    }
    void TearDown() override
    {
        renderer.reset();
        GlslContextFixture::TearDown();
    }

    // A 2 x 2 core of the format holding the colours, the first row first;
    // a 32-bit one has alpha unless told otherwise.
    static std::unique_ptr<SBitmapCore> makeCore(uint32_t format, const Colours& colours = kColours,
                                                 bool hasAlpha = true)
    {
        auto core = std::make_unique<SBitmapCore>();
        BitmapPalette palette;
        palette.count = 4;
        std::memcpy(palette.colors, colours.data(), 4 * sizeof(uint32_t));
        EXPECT_TRUE(core->createBits(format, 2, 2, format == bmIndexed8 ? &palette : nullptr, false, false));
        if (format == bmArgb32)
            core->setHasAlpha(hasAlpha);
        core->lockBits(true);
        uint8_t* pixels = core->pixels();
        for (int32_t i = 0; i < 4; ++i) {
            uint8_t* row = pixels + (i / 2) * core->rowBytes();
            const uint32_t c = colours[size_t(i)];
            if (format == bmIndexed8)
                row[i % 2] = uint8_t(i);
            else if (format == bmRgb555) {
                const auto word = uint16_t(((c >> 19) & 0x1f) << 10 | ((c >> 11) & 0x1f) << 5 | ((c >> 3) & 0x1f));
                std::memcpy(row + 2 * (i % 2), &word, 2);
            } else
                std::memcpy(row + 4 * (i % 2), &c, 4);
        }
        core->unlockBits();
        return core;
    }

    // The core's texture as 0xAARRGGBB words, red and blue put back where
    // the renderer says the shader swaps them.
    std::vector<uint32_t> sampled(SBitmapCore& core)
    {
        const std::vector<uint8_t> rgba = readTexturePixels(context->gl(), core.gpuTexture()->name(), 2, 2);
        const bool swapped = (core.textureFlags(renderer.get()) & 0x1) != 0;
        std::vector<uint32_t> words;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            const uint32_t r = rgba[swapped ? i + 2 : i];
            const uint32_t b = rgba[swapped ? i : i + 2];
            words.push_back(uint32_t(rgba[i + 3]) << 24 | r << 16 | uint32_t(rgba[i + 1]) << 8 | b);
        }
        return words;
    }

    std::vector<std::string> log;
    RecordingRendererHost display{*this, log};
    PaintingDrawHalf draw{*this, log};
    std::unique_ptr<GLRenderer> renderer;
};

TEST_F(BitmapCoreTextureTest, ACoreIsUploadedInItsFormatAndSampledBackWithItsColours)
{
    const struct {
        uint32_t format;
        const Colours& colours;
    } cases[] = {
        {bmArgb32, kColours},
        {bmIndexed8, kColours},
        {bmRgb555, kPrimaries},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto core = makeCore(c.format, c.colours);
        ASSERT_TRUE(core->bindTexture(renderer.get(), 0, 0, 1));
        EXPECT_TRUE(renderer->isTextureRegistered(core.get()));
        EXPECT_EQ(core->gpuRenderer(), renderer.get());
        EXPECT_EQ(sampled(*core), c.colours);
    }
}

// A lossless tag without alpha leaves a 0 byte where alpha would lie: the
// texture is opaque all the same, as the software draws the bitmap.
TEST_F(BitmapCoreTextureTest, A32BitCoreWithoutAlphaIsSampledOpaqueWhateverItsUnusedByteHolds)
{
    const Colours stored = {0x00e03020, 0x002040d0, 0x80402010, 0xff102030};
    auto core = makeCore(bmArgb32, stored, false);
    ASSERT_TRUE(core->bindTexture(renderer.get(), 0, 0, 1));
    EXPECT_EQ(core->textureFlags(renderer.get()) & 0x4, 0u) << "no transparency";
    EXPECT_EQ(sampled(*core), (Colours{0xffe03020, 0xff2040d0, 0xff402010, 0xff102030}));
}

TEST_F(BitmapCoreTextureTest, ChangedPixelsAndLostGlObjectsAreUploadedAgainAtTheNextBind)
{
    auto core = makeCore(bmArgb32);
    ASSERT_TRUE(core->bindTexture(renderer.get(), 0, 0, 1));
    const uint32_t name = core->gpuTexture()->name();
    core->lockBits(true);
    std::memset(core->pixels(), 0xff, 4);
    core->unlockBits();
    EXPECT_FALSE(core->gpuTexture()->hasTexture()) << "a lock for upload drops the texture's content";
    EXPECT_FALSE(context->gl().glIsTexture(name)) << "and its GL name, through the core's renderer";
    ASSERT_TRUE(core->bindTexture(renderer.get(), 0, 0, 1));
    EXPECT_EQ(sampled(*core)[0], 0xffffffffu);

    core->refreshTextureAllLevels();
    EXPECT_FALSE(core->gpuTexture()->hasTexture());
    ASSERT_TRUE(core->bindTexture(renderer.get(), 0, 0, 1));

    renderer->releaseResources();
    EXPECT_FALSE(core->gpuTexture()->hasTexture());
    EXPECT_TRUE(renderer->isTextureRegistered(core.get())) << "the renderer keeps its sources";
    ASSERT_TRUE(core->bindTexture(renderer.get(), 0, 0, 1));
    EXPECT_EQ(sampled(*core)[1], kColours[1]);
}

TEST_F(BitmapCoreTextureTest, CoreAndRendererLetEachOtherGo)
{
    auto kept = makeCore(bmArgb32);
    auto gone = makeCore(bmArgb32);
    ASSERT_TRUE(kept->bindTexture(renderer.get(), 0, 0, 1));
    ASSERT_TRUE(gone->bindTexture(renderer.get(), 0, 0, 1));
    const SBitmapCore* goneAddress = gone.get();
    gone.reset();
    EXPECT_FALSE(renderer->isTextureRegistered(goneAddress));

    renderer.reset();
    EXPECT_EQ(kept->gpuRenderer(), nullptr);
    EXPECT_FALSE(kept->hasGpuTexture()) << "the texture of a renderer that went goes with it";
}

TEST_F(BitmapCoreTextureTest, ATextureIsMadeAgainByAnotherRendererThatBindsIt)
{
    GLRenderer other(display, draw);
    ASSERT_TRUE(other.initialize());
    auto core = makeCore(bmArgb32);
    ASSERT_TRUE(core->bindTexture(renderer.get(), 0, 0, 1));
    ASSERT_TRUE(core->bindTexture(&other, 0, 0, 1));
    EXPECT_EQ(core->gpuRenderer(), &other);
    EXPECT_FALSE(renderer->isTextureRegistered(core.get())) << "the first renderer's texture went";
    EXPECT_TRUE(other.isTextureRegistered(core.get()));
    EXPECT_EQ(sampled(*core), kColours);
}

TEST_F(BitmapCoreTextureTest, WhileADecodeRunsOnlyTheRenderersTeardownReleasesAtOnce)
{
    auto core = makeCore(bmArgb32);
    ASSERT_TRUE(core->bindTexture(renderer.get(), 0, 0, 1));
    core->setDecodeRunning(true);
    core->releaseTexture(renderer.get(), false);
    EXPECT_TRUE(core->gpuTexture()->hasTexture()) << "a renderer's release waits for the decode";
    core->signalDecodeDone();
    core->finishPendingReleases();
    EXPECT_FALSE(core->gpuTexture()->hasTexture());

    ASSERT_TRUE(core->bindTexture(renderer.get(), 0, 0, 1));
    core->setDecodeRunning(true);
    core->releaseTexture(nullptr, false);
    EXPECT_FALSE(core->hasGpuTexture()) << "the teardown cannot wait";
    EXPECT_EQ(core->gpuRenderer(), nullptr);
    core->signalDecodeDone();
}

// The item of a core whose pixels are made by the test.
class HeldPixels final : public BitmapCoreItem {
public:
    using BitmapCoreItem::BitmapCoreItem;
    int32_t category() const override { return 1; }
    bool canPurge() const override { return false; }

protected:
    void buildPixels() override {}
};

// Levels to skip are made as the upload asks for them, accounted in the
// cache of the core's item, and the level's own pixels are what is bound.
TEST_F(BitmapCoreTextureTest, SkippedLevelsAreMadeForTheUpload)
{
    BitmapCache cache;
    auto core = makeCore(bmArgb32);
    core->setCacheItem(new HeldPixels(&cache, *core));
    ASSERT_EQ(core->halfLevel(), nullptr);
    ASSERT_TRUE(core->bindTexture(renderer.get(), 0, 1, 1));
    SBitmapCore* level = core->halfLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->width(), 1);
    ASSERT_NE(level->gpuTexture(), nullptr);
    EXPECT_EQ(core->gpuTexture(), nullptr);
    EXPECT_EQ(cache.count(2), 1u);
    // The channels' truncated means of the four colours.
    const std::vector<uint8_t> rgba = readTexturePixels(context->gl(), level->gpuTexture()->name(), 1, 1);
    const bool swapped = (level->textureFlags(renderer.get()) & 0x1) != 0;
    const uint32_t r = rgba[swapped ? 2 : 0];
    const uint32_t b = rgba[swapped ? 0 : 2];
    EXPECT_EQ(uint32_t(rgba[3]) << 24 | r << 16 | uint32_t(rgba[1]) << 8 | b, 0xdf632428u);

    // No level below 1 x 1: the skip stops at the smallest there is.
    auto single = makeCore(bmArgb32);
    single->setCacheItem(new HeldPixels(&cache, *single));
    ASSERT_TRUE(single->bindTexture(renderer.get(), 0, 3, 1));
    ASSERT_NE(single->halfLevel(), nullptr);
    EXPECT_EQ(single->halfLevel()->halfLevel(), nullptr);
    EXPECT_NE(single->halfLevel()->gpuTexture(), nullptr);

    // A core without an item gets no level: its own pixels are bound.
    auto plain = makeCore(bmArgb32);
    ASSERT_TRUE(plain->bindTexture(renderer.get(), 0, 1, 1));
    EXPECT_EQ(plain->halfLevel(), nullptr);
    EXPECT_NE(plain->gpuTexture(), nullptr);
}

TEST_F(BitmapCoreTextureTest, FlagsFollowAlphaAndHalvableSizes)
{
    const struct {
        int32_t width, height;
        bool noMipLevels;
        bool alpha;
        uint32_t flags;
    } cases[] = {
        {2, 2, false, false, 0x20},
        {2, 3, false, true, 0x4},
        {4, 2, true, true, 0x4},
    };
    for (const auto& c : cases) {
        SBitmapCore core;
        ASSERT_TRUE(core.createBits(bmArgb32, c.width, c.height, nullptr, false, c.noMipLevels));
        core.setHasAlpha(c.alpha);
        EXPECT_EQ(core.textureFlags(nullptr), c.flags) << c.width << " x " << c.height;
    }
}

} // namespace
} // namespace coreplayer
