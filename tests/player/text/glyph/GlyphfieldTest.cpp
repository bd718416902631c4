// The process's glyph renderer: images shared across pens that differ by
// whole pixels and across movies embedding the same font, uncached rotated
// glyphs, glyphs too tall to draw, expiry after 30 s without use, wild
// requests, players on two threads sharing the caches, and the process's
// one renderer made once however many players ask at once.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "player/text/glyph/Glyphfield.h"
#include "vm/gc/TMutex.h"

namespace coreplayer::test {
namespace {

// A square glyph of the 1024 em, counting its builds.
class SquareSource final : public GlyphOutlineSource {
public:
    explicit SquareSource(bool keeps = true) : m_keeps(keeps) {}

    std::unique_ptr<GlyphOutline> buildOutline() override
    {
        ++builds;
        auto outline = std::make_unique<GlyphOutline>();
        outline->xmin = 100;
        outline->ymin = -700;
        outline->xmax = 600;
        outline->ymax = 0;
        const float corners[5][2] = {{100, -700}, {600, -700}, {600, 0}, {100, 0}, {100, -700}};
        for (int32_t i = 0; i < 5; ++i)
            outline->points.push_back({i == 0 ? GlyphPoint::kMove : GlyphPoint::kLine, corners[i][0], corners[i][1], 0, 0});
        return outline;
    }
    bool keepsOutline() const override { return m_keeps; }

    std::atomic<int32_t> builds{0};

private:
    bool m_keeps;
};

GlyphImageOrder order(float penX, float penY, float size = 24, uint32_t glyph = 65, float angle = 0)
{
    GlyphImageOrder o;
    o.request.penX = o.request.centreX = penX;
    o.request.penY = o.request.centreY = penY;
    o.request.fontSize = size;
    o.request.angle = angle;
    o.request.outsideCutoff = -0.56f;
    o.request.insideCutoff = 0.5f;
    o.fontIdentity = 0x1234;
    o.glyphCode = glyph;
    o.currentSwfVersion = 10;
    o.movieSwfVersion = 10;
    o.useImageCache = angle == 0;
    return o;
}

int64_t inkOf(const GlyphImage& image)
{
    int64_t sum = 0;
    for (size_t i = 0; i < image.pixelBytes(); ++i)
        sum += image.pixels[i];
    return sum;
}

class GlyphfieldTest : public ::testing::Test {
protected:
    void SetUp() override { renderer = Glyphfield::create(lock, 10); }

    TVgc::TMutex lock;
    std::unique_ptr<Glyphfield> renderer;
};

TEST_F(GlyphfieldTest, PensOfOneFractionAndFontsOfOneIdentityShareImages)
{
    SquareSource movieOne;
    SquareSource movieTwo;
    const GlyphImageResult first = renderer->renderGlyphImage(order(10.25f, 30.5f), movieOne);
    ASSERT_TRUE(first.image);
    EXPECT_GT(inkOf(*first.image), 0);
    // Another movie's copy of the same font, at a pen 7 and 3 pixels on.
    const GlyphImageResult second = renderer->renderGlyphImage(order(17.25f, 33.5f), movieTwo);
    EXPECT_EQ(second.image, first.image);
    EXPECT_EQ(second.left, first.left + 7);
    EXPECT_EQ(second.top, first.top - 3);
    EXPECT_EQ(second.right - second.left, first.right - first.left);
    EXPECT_EQ(movieOne.builds + movieTwo.builds, 1);
    EXPECT_EQ(first.image->referenceCount, 3) << "the cache's and two renderers'";
    // Another fraction is another image, from the same outline.
    const GlyphImageResult third = renderer->renderGlyphImage(order(10.5f, 30.5f), movieTwo);
    EXPECT_NE(third.image, first.image);
    EXPECT_EQ(movieOne.builds + movieTwo.builds, 1);
    EXPECT_EQ(renderer->cachedImages(), 2u);
    EXPECT_EQ(renderer->cachedOutlines(), 1u);
    for (const GlyphImageResult& result : {first, second, third})
        renderer->releaseGlyphImage(result.image);
}

TEST_F(GlyphfieldTest, RotatedTallAndUnkeptGlyphs)
{
    SquareSource source;
    // Rotated without the GPU: rendered each time, never cached.
    const GlyphImageResult a = renderer->renderGlyphImage(order(10, 10, 24, 65, 0.3f), source);
    const GlyphImageResult b = renderer->renderGlyphImage(order(10, 10, 24, 65, 0.3f), source);
    ASSERT_TRUE(a.image && b.image);
    EXPECT_NE(a.image, b.image);
    EXPECT_EQ(a.image->referenceCount, 1);
    EXPECT_EQ(renderer->cachedImages(), 0u);
    renderer->releaseGlyphImage(a.image);
    renderer->releaseGlyphImage(b.image);

    // The unit square of an image 1024 pixels tall is too large to draw; 1023 is not.
    const float emPerSquare = 1024 / (1.4f * 700);
    const GlyphImageResult tall = renderer->renderGlyphImage(order(0, 0, 1023.25f * emPerSquare, 66), source);
    EXPECT_FALSE(tall.image);
    const GlyphImageResult largest = renderer->renderGlyphImage(order(0, 0, 1022.5f * emPerSquare, 66), source);
    ASSERT_TRUE(largest.image);
    EXPECT_EQ(largest.image->height, 1023);
    renderer->releaseGlyphImage(largest.image);

    // Engine outlines fetched for one size are used once.
    SquareSource engine(false);
    const GlyphImageResult once = renderer->renderGlyphImage(order(3, 3, 24, 67), engine);
    ASSERT_TRUE(once.image);
    renderer->releaseGlyphImage(once.image);
    EXPECT_EQ(renderer->cachedOutlines(), 2u) << "glyphs 65 and 66";
}

TEST_F(GlyphfieldTest, GlyphsNotDrawnFor30SecondsAreReleased)
{
    SquareSource source;
    int32_t releasedAt = -1;
    for (int32_t frame = 0; frame <= 3000; ++frame) {
        const int32_t now = frame * 16;
        renderer->advanceFrame(now);
        const GlyphImageResult every = renderer->renderGlyphImage(order(5, 5, 24, 1), source);
        renderer->releaseGlyphImage(every.image);
        if (frame == 0)
            renderer->releaseGlyphImage(renderer->renderGlyphImage(order(5, 5, 24, 2), source).image);
        if (releasedAt < 0 && renderer->cachedImages() == 1)
            releasedAt = now;
    }
    // The first frame more than 30 s after its one use.
    EXPECT_GE(releasedAt, 30000);
    EXPECT_LE(releasedAt, 30032);
    EXPECT_EQ(renderer->cachedImages(), 1u);
}

TEST_F(GlyphfieldTest, WildRequestsStayDefined)
{
    SquareSource source;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float value : {nan, inf, -inf, 1e30f}) {
        GlyphImageOrder wild = order(value, value, 24);
        wild.request.insideCutoff = value;
        wild.request.xScale = value;
        const GlyphImageResult result = renderer->renderGlyphImage(wild, source);
        if (result.image)
            renderer->releaseGlyphImage(result.image);
        const GlyphImageResult sized = renderer->renderGlyphImage(order(1, 1, value), source);
        if (sized.image)
            renderer->releaseGlyphImage(sized.image);
    }
}

// Two players' threads draw the same font's glyphs through one renderer while
// a third advances frames: every cache touch is under the renderer lock.
TEST_F(GlyphfieldTest, ThreadsShareTheCaches)
{
    std::atomic<bool> stop{false};
    std::thread frames([&] {
        for (int32_t now = 40000; !stop; now += 1000)
            renderer->advanceFrame(now);
    });
    auto draw = [&](float offset) {
        SquareSource source;
        for (int32_t round = 0; round < 60; ++round) {
            for (uint32_t glyph = 0; glyph < 8; ++glyph) {
                const GlyphImageResult result =
                    renderer->renderGlyphImage(order(offset + float(round), 4.25f, 12, glyph), source);
                ASSERT_TRUE(result.image);
                EXPECT_GT(inkOf(*result.image), 0);
                renderer->releaseGlyphImage(result.image);
            }
        }
    };
    std::thread one(draw, 0.25f);
    std::thread two(draw, 0.5f);
    one.join();
    two.join();
    stop = true;
    frames.join();
    EXPECT_LE(renderer->cachedImages(), 16u);
}

TEST(GlyphfieldInstanceTest, PlayersAskingAtOnceGetOneRenderer)
{
    std::vector<Glyphfield*> seen(4, nullptr);
    std::vector<std::thread> players;
    for (size_t i = 0; i < seen.size(); ++i)
        players.emplace_back([&seen, i] { seen[i] = Glyphfield::instance(int32_t(8 + i)); });
    for (std::thread& player : players)
        player.join();
    ASSERT_NE(seen[0], nullptr);
    for (Glyphfield* renderer : seen)
        EXPECT_EQ(renderer, seen[0]);
    EXPECT_EQ(Glyphfield::instance(10), seen[0]) << "and the same one later";
}

} // namespace
} // namespace coreplayer::test
