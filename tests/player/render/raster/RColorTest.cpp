// Fill records: solid colours and their premultiplication, preparation
// against a context (once, or not at all without a destination), the
// solid fill's pattern and runs, the clear kind and the way back from it.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/geom/ColorTransform.h"
#include "player/render/raster/BlendModes.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/RasterTables.h"

namespace coreplayer {
namespace {

// Every byte starts as 0x5a, so a pixel no draw has touched reads 0x5a5a5a5a and differs from a
// cleared one.
struct FillTarget {
    FillTarget(int32_t width, int32_t height, int32_t kind, int32_t bytesPerPixel)
        : memory(size_t(width * height * bytesPerPixel), 0x5a)
    {
        context.attachDestination(memory.data(), width * bytesPerPixel, height, kind);
    }
    // Rows are packed without padding, so the width passed must be the one the target was built
    // with.
    uint32_t word(int32_t x, int32_t y, int32_t width) const
    {
        uint32_t value;
        std::memcpy(&value, memory.data() + (y * width + x) * 4, 4);
        return value;
    }
    uint16_t half(int32_t x, int32_t y, int32_t width) const
    {
        uint16_t value;
        std::memcpy(&value, memory.data() + (y * width + x) * 2, 2);
        return value;
    }
    // Declared before context, so the buffer is destroyed after the context attached to it.
    std::vector<uint8_t> memory;
    RasterContext context;
};

// Below full alpha a channel is multiplied by alpha + 1 and shifted right by 8: 200 becomes 199 at
// alpha 254, 100 at 128 and 0 at 0. At 255 the colour is left alone and the fill counts as opaque.
TEST(RColorTest, SolidColoursArePremultipliedBelowFullAlpha)
{
    struct Case {
        int32_t alpha;
        uint8_t blend;
        uint16_t red;
    } const cases[] = {{255, RColor::kOpaque, 200}, {254, RColor::kTransparent, 255 * 200 >> 8},
                       {0, RColor::kTransparent, 0}, {128, RColor::kTransparent, 129 * 200 >> 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        RColor fill;
        fill.setSolid(nullptr, 200, 100, 50, c.alpha);
        EXPECT_EQ(fill.blend(), c.blend);
        EXPECT_EQ(fill.color().red, c.red);
        EXPECT_EQ(fill.color().alpha, c.alpha);
    }
    // The order of steps shows in the result: alpha is 255 * 128 >> 8 = 127, red 230 + 40 = 270 is
    // clamped to 255, then 128 * 255 >> 8 gives 127. Premultiplying 270 unclamped would give 135,
    // more than the alpha.
    ColorTransform halfAlpha;
    halfAlpha.alpha = {128, 0};
    halfAlpha.red = {256, 40};
    RColor transformed;
    transformed.setSolid(&halfAlpha, 230, 0, 0, 255);
    EXPECT_EQ(transformed.blend(), RColor::kTransparent);
    EXPECT_EQ(transformed.color().alpha, 127);
    EXPECT_EQ(transformed.color().red, 128 * 255 >> 8) << "clamped to 255, then premultiplied";
}

TEST(RColorTest, PreparationNeedsADestinationAndHappensOnce)
{
    RColor fill;
    fill.setSolid(nullptr, 1, 2, 3, 255);
    // A context without a destination and a null one both leave the fill unprepared, and a later
    // call with a real target still succeeds.
    RasterContext detached;
    fill.prepare(&detached);
    EXPECT_FALSE(fill.prepared());
    fill.prepare(nullptr);
    EXPECT_FALSE(fill.prepared());

    FillTarget target(4, 1, kDestinationAlpha32, 4);
    fill.prepare(&target.context);
    ASSERT_TRUE(fill.prepared());
    EXPECT_EQ(fill.positionKey(), RColor::kNoPosition);
    const SolidColor* pattern = fill.solidPattern();
    fill.prepare(&target.context);
    EXPECT_EQ(fill.solidPattern(), pattern) << "preparing twice changes nothing";
    // Releasing also drops the link to the context, so the fill has to be prepared again before it
    // draws.
    fill.releasePrepared();
    EXPECT_FALSE(fill.prepared());
    EXPECT_EQ(fill.context(), nullptr);
}

TEST(RColorTest, SolidRunsWriteThePatternAndBlendOverBuffers)
{
    FillTarget wide(4, 1, kDestinationAlpha32, 4);
    RColor fill;
    fill.setSolid(nullptr, 0x80, 0x40, 0x20, 255);
    fill.prepare(&wide.context);
    // The end of a run is exclusive: 1 to 3 covers pixels 1 and 2.
    fill.drawRun(1, 3, 0);
    EXPECT_EQ(wide.word(0, 0, 4), 0x5a5a5a5au);
    EXPECT_EQ(wide.word(1, 0, 4), 0xff804020u);
    EXPECT_EQ(wide.word(2, 0, 4), 0xff804020u);
    EXPECT_EQ(wide.word(3, 0, 4), 0x5a5a5a5au);

    // A 16-bit destination gets the dithered pattern whatever the context's
    // dither flag.
    FillTarget narrow(8, 4, kDestination555, 2);
    narrow.context.row().ditherFlag = false;
    RColor grey;
    grey.setSolid(nullptr, 100, 100, 100, 255);
    grey.prepare(&narrow.context);
    const RasterTables& t = rasterTables();
    for (int32_t y = 0; y < 4; ++y) {
        // The fill draws into whichever row its context is set to, so moving the row after prepare
        // is enough to reach the next line.
        narrow.context.row().setRow(y);
        grey.drawRun(0, 8, 0);
        for (int32_t x = 0; x < 8; ++x) {
            // Eight pixels cross the four-column matrix twice, hence the masks.
            const uint32_t level = (100u + t.ditherMatrix4x4[(y & 3) * 4 + (x & 3)]) >> 3;
            EXPECT_EQ(narrow.half(x, y, 8), level << 10 | level << 5 | level) << x << "," << y;
        }
    }

    RColor half;
    half.setSolid(nullptr, 0, 0, 255, 127);
    half.prepare(&wide.context);
    std::vector<WidePixel> buffer(3, WidePixel{0, 0, 200, 255});
    // The blend changes the caller's buffer. Blue 255 was premultiplied to 128 * 255 >> 8 = 127,
    // red falls to 200 * 129 >> 8 = 100, and alpha is 127 + 128 = 255.
    half.blendRun(0, 3, buffer.data());
    EXPECT_EQ(buffer[2].blue, 127);
    EXPECT_EQ(buffer[2].red, (200 * (256 - 127)) >> 8);
    EXPECT_EQ(buffer[2].alpha, 127 + ((255 * 129) >> 8));

    RColor multiply;
    multiply.setSolid(nullptr, 128, 128, 128, 255);
    multiply.setBlend(kBlendMultiply);
    multiply.prepare(&wide.context);
    std::vector<WidePixel> below(2, WidePixel{200, 200, 200, 255});
    multiply.blendRun(0, 2, below.data());
    // blendPixelWithMode changes its second argument in place, so this starts as a copy of the
    // pixel below.
    WidePixel expected{200, 200, 200, 255};
    blendPixelWithMode(multiply.color(), expected, kBlendMultiply);
    EXPECT_EQ(below[1].red, expected.red);
    // Equality alone would also hold if both paths left the pixel unchanged.
    EXPECT_LT(below[1].red, 200);
}

TEST(RColorTest, TheClearKindZeroesAndRemembersTheKindBefore)
{
    FillTarget target(3, 1, kDestinationOpaque32, 4);
    RColor fill;
    fill.setSolid(nullptr, 9, 9, 9, 255);
    fill.setKind(RColor::kClear);
    EXPECT_EQ(fill.savedKind(), RColor::kSolid);
    fill.prepare(&target.context);
    ASSERT_TRUE(fill.prepared());
    // Clearing zeroes alpha too, even on an opaque kind. Pixel 2 is left for the solid run at the
    // end.
    fill.drawRun(0, 2, 0);
    EXPECT_EQ(target.word(0, 0, 3), 0u);
    EXPECT_EQ(target.word(1, 0, 3), 0u);
    EXPECT_EQ(target.word(2, 0, 3), 0x5a5a5a5au);
    std::vector<WidePixel> buffer(2, WidePixel{1, 2, 3, 4});
    // The buffer is zeroed, not blended: a source-over with a fully transparent colour would have
    // kept alpha 4.
    fill.blendRun(0, 2, buffer.data());
    EXPECT_EQ(buffer[1].alpha, 0);
    fill.pixelColor(0);
    EXPECT_EQ(fill.color().red, 0);

    // A prepared fill ignores further prepare calls, so the state made for clearing is released
    // before the solid kind is prepared below.
    fill.releasePrepared();
    fill.restoreKind();
    EXPECT_EQ(fill.kind(), RColor::kSolid);
    // The colour read as zero after pixelColor, so it is set again before the fill is used as a
    // solid.
    fill.setSolid(nullptr, 9, 9, 9, 255);
    fill.prepare(&target.context);
    fill.drawRun(2, 3, 0);
    EXPECT_EQ(target.word(2, 0, 3), 0xff090909u);
}

TEST(RColorTest, BoundsStartEmpty)
{
    RColor fill;
    RColor::Bounds& bounds = fill.bounds();
    EXPECT_TRUE(bounds.fill.isEmpty());
    EXPECT_TRUE(bounds.stroke.isEmpty());
    // Repeated calls return the same object, so changes made through one reference are seen
    // through the next.
    EXPECT_EQ(&fill.bounds(), &bounds);
}

} // namespace
} // namespace coreplayer
