// The displacement map filter in software: channels, scales and the four
// edge modes over small sources whose pixels name their own position, with
// maps built as bitmap data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/filters/DisplacementMapFilter.h"
#include "player/render/filters/FilterRecord.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/SurfaceLock.h"
#include "tests/player/render/raster/InstalledWorkerPool.h"

namespace coreplayer {
namespace displacement_map_test {

// Runs the displacement map filter over a small source in which no two pixels are alike, so that
// an output pixel tells where it was read from. A test builds a map, describes the filter in a
// record and has the fixture draw it between two heap surfaces; the result is then compared, pixel
// by pixel, with a function giving the column expected at x and y. Extents, mode names and
// equality are checked on the filter class directly, without drawing. Maps are kept by the fixture
// until tear down, since records hold them as plain pointers.
constexpr int32_t kWide = 130;
// With 130 columns a move of 127 leaves columns 0 to 2 inside the source and sends the rest past
// its edge, so one row shows both outcomes. A column number also stays below 256 and fits the blue
// byte alone.
constexpr int32_t kHigh = 3;

// Opaque, with the column in green and blue and the row in red.
uint32_t sourcePixel(int32_t x, int32_t y)
{
    // Alpha is 255, so the word is the same straight or premultiplied and can be compared without
    // conversion. Column 5 of row 2 is 0xff020005.
    return 0xff000000 | uint32_t(y) << 16 | uint32_t(x);
}

// Holds what the drawing tests share: map creation, a record with common defaults and the round
// trip through source and destination surfaces.
class DisplacementMapFilterTest : public PlayerFixture {
protected:
    void TearDown() override
    {
        // The maps were built on *player, so their bindings are dropped before the base class
        // tears down; the reverse order would leave maps behind that refer to a player already
        // gone.
        for (BitmapDataCore* core : maps)
            core->removeBinding(nullptr);
        PlayerFixture::TearDown();
    }

    BitmapDataCore* mapOf(int32_t width, int32_t height, uint32_t colour)
    {
        // Stored at once so that TearDown reaches the map even when an assertion ends the test
        // early.
        maps.push_back(new BitmapDataCore(*player, width, height, false, colour, true));
        return maps.back();
    }

    FilterRecord recordFor(BitmapDataCore* map, int32_t componentX, float scaleX, int32_t mode)
    {
        // The vertical channel is blue here. A map coloured in red alone has blue 0, which is 128
        // below the neutral value, so tests about horizontal moves set componentY to 0 afterwards.
        FilterRecord record;
        record.kind = FilterRecord::kDisplacementMap;
        record.map = map;
        record.componentX = componentX;
        record.componentY = FilterRecord::kBlue;
        record.scaleX = scaleX;
        record.mode = mode;
        // Straight half-transparent red, used where a kColor read falls outside the source. The
        // expected pixel has to be premultiplied before comparing.
        record.color = 0x80ff0000;
        return record;
    }

    // The source of kWide x kHigh filtered onto a destination of the same
    // size at stage scale; the destination's pixels afterwards.
    std::vector<uint32_t> filtered(FilterRecord& record, double stageScale = 1.0)
    {
        // Source and destination are new on each call, so one record can be drawn twice and the
        // results compared, with nothing carried over from the first drawing.
        HeapBitmapSurface source(sharedSurfaceLock(), kWide, kHigh, kPlatformPremultiplied32, 0x100);
        HeapBitmapSurface destination(sharedSurfaceLock(), kWide, kHigh, kPlatformPremultiplied32, 0x100);
        EXPECT_TRUE(source.createContext());
        EXPECT_TRUE(destination.createContext());
        EXPECT_TRUE(source.lock(nullptr));
        for (int32_t y = 0; y < kHigh; ++y)
            for (int32_t x = 0; x < kWide; ++x)
                *reinterpret_cast<uint32_t*>(source.mappedAddress(x, y)) = sourcePixel(x, y);
        // The source is unlocked before the filter runs, and the destination is locked just for
        // the read afterwards; the mapped addresses are used between lock and unlock.
        source.unlock();
        const SRECT whole{0, kWide, 0, kHigh};
        // The same rectangle serves as source and destination area, so pixel x, y of the output
        // corresponds to x, y of the input before any displacement.
        EXPECT_TRUE(DisplacementMapFilter(record).apply(source, whole, destination, whole, whole, stageScale,
                                                        stageScale));
        std::vector<uint32_t> out;
        EXPECT_TRUE(destination.lock(nullptr));
        for (int32_t y = 0; y < kHigh; ++y)
            for (int32_t x = 0; x < kWide; ++x)
                out.push_back(*reinterpret_cast<uint32_t*>(destination.mappedAddress(x, y)));
        destination.unlock(true);
        return out;
    }

    // Plain pointers in order of creation; records borrow from here.
    std::vector<BitmapDataCore*> maps;
};

using Expected = std::function<uint32_t(int32_t x, int32_t y)>;

void expectPixels(const std::vector<uint32_t>& pixels, const Expected& expected, const char* name)
{
    // ASSERT_EQ returns from this helper at the first wrong pixel, which avoids hundreds of
    // messages for one fault. The calling test goes on with its next case, hence the name in the
    // message.
    for (int32_t y = 0; y < kHigh; ++y)
        for (int32_t x = 0; x < kWide; ++x)
            ASSERT_EQ(pixels[size_t(y * kWide + x)], expected(x, y)) << name << " at " << x << ", " << y;
}

// The pixel read from column x of row y. Passed by itself as the expectation it means that nothing
// moved; the lambdas call it with a shifted column.
uint32_t column(int32_t x, int32_t y)
{
    return sourcePixel(x, y);
}

TEST_F(DisplacementMapFilterTest, ChannelsScalesAndModesMoveThePixels)
{
    const uint32_t colour = premultiplyArgb(0xffff0000, 0x80);
    struct Case {
        const char* name;
        uint32_t mapColour;
        int32_t componentX;
        float scaleX;
        int32_t mode;
        Expected expected;
    };
    // A channel value v moves the read by (v − 128) × scale / 256 pixels, so 255 at scale 256
    // gives 127. At x = 3 that is column 130: wrapping reads column 0, clamping 129, ignoring
    // keeps 3, and colour mode paints. For value 0 at x = 0 the sum is −128 + 260 = 132, which
    // wraps to column 2; the added widths keep the operand of % positive, as C++ would otherwise
    // give a negative remainder.
    const Case cases[] = {
        {"two channels name none", 0xffffffff, 3, 256.0f, FilterRecord::kWrap, column},
        {"128 stays", 0xff800000, FilterRecord::kRed, 256.0f, FilterRecord::kWrap, column},
        {"255 moves 127, wrapping", 0xffff0000, FilterRecord::kRed, 256.0f, FilterRecord::kWrap,
         [](int32_t x, int32_t y) { return column((x + 127) % kWide, y); }},
        {"0 moves -128, from the far end", 0xff000000, FilterRecord::kRed, 256.0f, FilterRecord::kWrap,
         [](int32_t x, int32_t y) { return column((x - 128 + 2 * kWide) % kWide, y); }},
        {"clamp repeats the edge", 0xffff0000, FilterRecord::kRed, 256.0f, FilterRecord::kClamp,
         [](int32_t x, int32_t y) { return column(std::min(x + 127, kWide - 1), y); }},
        {"ignore keeps the pixel", 0xffff0000, FilterRecord::kRed, 256.0f, FilterRecord::kIgnore,
         [](int32_t x, int32_t y) { return column(x + 127 < kWide ? x + 127 : x, y); }},
        {"color beyond the source", 0xffff0000, FilterRecord::kRed, 256.0f, FilterRecord::kColor,
         [colour](int32_t x, int32_t y) { return x + 127 < kWide ? column(x + 127, y) : colour; }},
        // An opaque map's alpha reads 255: 127 × 512 / 256 moves 254 pixels.
        {"alpha channel", 0x00800000, FilterRecord::kAlpha, 512.0f, FilterRecord::kClamp,
         [](int32_t, int32_t y) { return column(kWide - 1, y); }},
    };
    for (const Case& c : cases) {
        FilterRecord record = recordFor(mapOf(kWide, kHigh, c.mapColour), c.componentX, c.scaleX, c.mode);
        // Component 0 names no channel, so the rows stay in place and the expectations can pass y
        // through.
        record.componentY = 0;
        expectPixels(filtered(record), c.expected, c.name);
    }
}

TEST_F(DisplacementMapFilterTest, HalfPixelShiftsBlendNeighbours)
{
    // 129 at scale 128: half a pixel right, each pair weighed 128 and 128.
    FilterRecord record = recordFor(mapOf(kWide, kHigh, 0xff810000), FilterRecord::kRed, 128.0f, FilterRecord::kClamp);
    record.componentY = 0;
    expectPixels(
        filtered(record),
        [](int32_t x, int32_t y) {
            const uint32_t a = column(x, y);
            const uint32_t b = column(std::min(x + 1, kWide - 1), y);
            // Each channel is masked before adding, so a sum up to 510 cannot spill into its
            // neighbour, and the halving rounds down: columns 4 and 5 give 9 / 2 = 4. In the last
            // column both reads are column 129, which gives 129 again.
            const auto half = [](uint32_t p, uint32_t q, int shift) { return ((p >> shift & 0xff) + (q >> shift & 0xff)) / 2; };
            return half(a, b, 24) << 24 | half(a, b, 16) << 16 | half(a, b, 8) << 8 | half(a, b, 0);
        },
        "half pixel");
}

TEST_F(DisplacementMapFilterTest, OnlyPixelsUnderTheMapMove)
{
    struct Case {
        const char* name;
        int32_t mapX;
        Expected expected;
    };
    // The map is three columns wide. Placed at 2 it covers columns 2, 3 and 4, so column 4 reads
    // column 5 while column 5, outside the map, still shows itself.
    const Case cases[] = {
        {"map beyond the object", 1000, column},
        {"map over columns 2 to 4", 2,
         [](int32_t x, int32_t y) { return x >= 2 && x < 5 ? column(x + 1, y) : column(x, y); }},
    };
    for (const Case& c : cases) {
        // 130 at scale 128: one pixel right.
        FilterRecord record = recordFor(mapOf(3, kHigh, 0xff820000), FilterRecord::kRed, 128.0f, FilterRecord::kClamp);
        record.componentY = 0;
        // Moves the map over the object; the source and destination rectangles are unchanged.
        record.mapPointX = c.mapX;
        expectPixels(filtered(record), c.expected, c.name);
    }
}

TEST_F(DisplacementMapFilterTest, BandsOnWorkersDrawWhatOneBandDraws)
{
    BitmapDataCore* map = mapOf(kWide, kHigh, 0xff808080);
    // A fixed seed gives the same map on each run, so a mismatch can be reproduced. Alpha is
    // forced to 255 and the other channels vary freely.
    std::mt19937 random(3);
    for (int32_t y = 0; y < kHigh; ++y)
        for (int32_t x = 0; x < kWide; ++x)
            map->setPixel32(x, y, 0xff000000 | (random() & 0xffffff));
    FilterRecord record = recordFor(map, FilterRecord::kRed, 37.5f, FilterRecord::kWrap);
    // Neither scale is a multiple of 256, so most moves end between pixels on both axes, and the
    // negative one reverses the vertical direction.
    record.scaleY = -12.25f;
    // Drawn before the pool is installed; swapping these two lines would compare the workers with
    // themselves.
    const std::vector<uint32_t> alone = filtered(record);
    InstalledWorkerPool pool(4);
    EXPECT_EQ(filtered(record), alone);
}

TEST_F(DisplacementMapFilterTest, LargeScalesAtLargeStageScalesDoNotOverflow)
{
    // (0 − 128) × trunc(65535 × 4 × 256) is about −8.6e9: beyond 32 bits,
    // it must still move every pixel far left, and 255 far right.
    struct Case {
        uint32_t mapColour;
        int32_t expectedColumn;
    };
    // Cut to 32 bits, −8,589,803,520 would become +131,072, which at 65,536 to the pixel is a move
    // of two pixels right instead of far left. The product for 255 would likewise turn negative,
    // so each case fails if the sum is done too narrowly.
    for (const Case& c : {Case{0xff000000, 0}, Case{0xffff0000, kWide - 1}}) {
        FilterRecord record =
            recordFor(mapOf(kWide, kHigh, c.mapColour), FilterRecord::kRed, 65535.0f, FilterRecord::kClamp);
        record.componentY = 0;
        const int32_t expectedColumn = c.expectedColumn;
        expectPixels(filtered(record, 4.0), [expectedColumn](int32_t, int32_t y) { return column(expectedColumn, y); },
                     "far");
    }
}

// At stage scale 2 a map of half the source's size covers all of it, as a
// resampled copy at the size it covers: red 130 at scale 128 moves every
// pixel two to the right, the last columns held at the edge.
TEST_F(DisplacementMapFilterTest, AMapIsResampledToTheStageScale)
{
    // The map is 65 x 2, which at stage scale 2 covers 130 x 4 and so reaches past the third row.
    // The move scales too: 2 × 128 / 256 is one pixel, doubled to two.
    FilterRecord record = recordFor(mapOf(kWide / 2, 2, 0xff820000), FilterRecord::kRed, 128.0f, FilterRecord::kClamp);
    record.componentY = 0;
    expectPixels(filtered(record, 2.0), [](int32_t x, int32_t y) { return column(std::min(x + 2, kWide - 1), y); },
                 "two right");
}

TEST_F(DisplacementMapFilterTest, MeasuredExtentsGrowTheBounds)
{
    BitmapDataCore* map = mapOf(4, 4, 0xff808080);
    // One pixel differs from the neutral grey, so the extents asserted below depend on the map's
    // pixels being measured and not on the scales alone.
    map->setPixel32(1, 1, 0xffc80000 | 0x0000a0);
    FilterRecord record = recordFor(map, FilterRecord::kRed, 512.0f, FilterRecord::kWrap);
    // A negative scale grows the bounds by its magnitude, on both sides alike.
    record.scaleY = -256.0f;
    const SRECT source{0, 10, 0, 10};
    const SRECT limit{-500, 500, -500, 500};
    // Red 200 reaches 72 × 512 / 256 = 144, blue 160 reaches 32.
    const SRECT grown = DisplacementMapFilter(record).growBounds(limit, source, 1, 1.0, 1.0);
    EXPECT_EQ(grown.xmin, -144);
    EXPECT_EQ(grown.xmax, 154);
    EXPECT_EQ(grown.ymin, -32);
    EXPECT_EQ(grown.ymax, 42);
    // Within the limit unless the colour is painted beyond it; a limit equal
    // to the source keeps the source.
    const SRECT tight{-20, 30, -20, 30};
    // Growth of 144 and 32 would pass this limit on each side, so the limit's own edges come back.
    const SRECT clipped = DisplacementMapFilter(record).growBounds(tight, source, 1, 1.0, 1.0);
    EXPECT_EQ(clipped.xmin, -20);
    EXPECT_EQ(clipped.xmax, 30);
    const SRECT same = DisplacementMapFilter(record).growBounds(source, source, 1, 1.0, 1.0);
    EXPECT_EQ(same.xmin, 0);
    EXPECT_EQ(same.xmax, 10);
    record.mode = FilterRecord::kColor;
    // Colour mode ignores the tight limit, and a third argument of 2 doubles the growth: 0 − 2 ×
    // 144 = −288 and 10 + 2 × 32 = 74.
    const SRECT painted = DisplacementMapFilter(record).growBounds(tight, source, 2, 1.0, 1.0);
    EXPECT_EQ(painted.xmin, -288);
    EXPECT_EQ(painted.ymax, 74);
}

TEST_F(DisplacementMapFilterTest, ModesNamesAndEquality)
{
    // Names match by exact case: "Clamp" is not recognised and reads as 0, the same value as wrap.
    const std::pair<const char*, int32_t> modes[] = {
        {"wrap", 0}, {"clamp", 1}, {"ignore", 2}, {"color", 3}, {"Clamp", 0}, {"", 0}};
    for (const auto& [text, mode] : modes)
        EXPECT_EQ(DisplacementMapFilter::parseMode(text), mode) << text;
    // Name and number must convert back to each other for the four modes, while numbers on either
    // side of that range get a name of their own.
    for (int32_t mode = 0; mode < 4; ++mode)
        EXPECT_EQ(DisplacementMapFilter::parseMode(DisplacementMapFilter::modeName(mode)), mode);
    EXPECT_STREQ(DisplacementMapFilter::modeName(7), "unknown");
    EXPECT_STREQ(DisplacementMapFilter::modeName(-1), "unknown");

    BitmapDataCore* map = mapOf(2, 2, 0xff808080);
    const FilterRecord a = recordFor(map, FilterRecord::kRed, 10.0f, FilterRecord::kWrap);
    FilterRecord b = recordFor(map, FilterRecord::kRed, 10.0f, FilterRecord::kWrap);
    EXPECT_TRUE(DisplacementMapFilter::equals(a, b));
    b.scaleY = 1.0f;
    EXPECT_FALSE(DisplacementMapFilter::equals(a, b));
    // This map has the same size and colour as the first but is another object, so equality goes
    // by the map's identity and not by its pixels.
    FilterRecord c = recordFor(mapOf(2, 2, 0xff808080), FilterRecord::kRed, 10.0f, FilterRecord::kWrap);
    EXPECT_FALSE(DisplacementMapFilter::equals(a, c));
}

} // namespace displacement_map_test
} // namespace coreplayer
