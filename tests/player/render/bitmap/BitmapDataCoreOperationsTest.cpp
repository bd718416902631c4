// Pixel operations of bitmap data with a second surface (threshold,
// palette map, merge, channel copy, dissolve) and the colour-bounds search:
// the rectangles they clip, the words they compute and the area they say
// they changed.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {
namespace {

class BitmapDataCoreOperationsTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        movie.version = 13;
    }
    void TearDown() override
    {
        for (BitmapDataCore* core : held)
            core->removeBinding(nullptr);
        held.clear();
        PlayerFixture::TearDown();
    }

    BitmapDataCore& bitmap(int32_t width, int32_t height, bool transparent, uint32_t colour)
    {
        held.push_back(new BitmapDataCore(*player, width, height, transparent, colour, true));
        return *held.back();
    }

    static uint32_t& word(BitmapDataCore& core, int32_t x, int32_t y) { return core.rowAddress(y)[x]; }

    static std::string text(const SRECT& r)
    {
        if (r.isEmpty())
            return "empty";
        return std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) + ","
               + std::to_string(r.ymax);
    }

    std::vector<BitmapDataCore*> held;
};

TEST_F(BitmapDataCoreOperationsTest, ThresholdCountsAndWritesThePassingPixels)
{
    BitmapDataCore& source = bitmap(3, 2, true, 0);
    BitmapDataCore& target = bitmap(4, 4, true, 0x11111111);
    word(source, 0, 0) = 0xff00ff00;
    word(source, 1, 0) = 0xff80ff80;
    word(source, 2, 0) = 0x8000ff00;
    word(source, 0, 1) = 0xff00fe00;
    const uint32_t untouched = word(target, 3, 2);
    SRECT changed;
    // Alpha and green both 0xff, whatever red and blue hold.
    EXPECT_EQ(target.threshold(*source.surface(), {0, 3, 0, 2}, {1, 2}, 0xff00ff00, 0xffff0000, 0xff00ff00, 2, false,
                               changed),
              2);
    EXPECT_EQ(text(changed), "1,4,2,4");
    EXPECT_EQ(word(target, 1, 2), 0xffff0000u);
    EXPECT_EQ(word(target, 2, 2), 0xffff0000u);
    EXPECT_EQ(word(target, 3, 2), untouched) << "a failing pixel is left alone";
    EXPECT_EQ(target.threshold(*source.surface(), {0, 3, 0, 2}, {1, 2}, 0, 0, 0, 3, true, changed), 0);
    EXPECT_EQ(word(target, 3, 2), 0x8000ff00u) << "copySource copies the failing ones";
    EXPECT_EQ(target.threshold(*source.surface(), {0, 3, 0, 2}, {1, 2}, 0, 0, 0, 6, true, changed), 0)
        << "no such operation";
    EXPECT_EQ(target.threshold(*source.surface(), {0, 3, 0, 2}, {4, 0}, 0, 0, 0, 4, true, changed), 0);
    EXPECT_EQ(text(changed), "empty") << "clipped away";
}

TEST_F(BitmapDataCoreOperationsTest, MergeMixesStraightChannelsByTheirMultipliers)
{
    BitmapDataCore& source = bitmap(2, 1, false, 0xff204060);
    BitmapDataCore& target = bitmap(2, 1, true, 0x80ff0000);
    SRECT changed;
    target.merge(*source.surface(), {0, 2, 0, 1}, {0, 0}, 256, 0, 128, 256, changed);
    EXPECT_EQ(text(changed), "0,2,0,1");
    EXPECT_EQ(target.getPixel32(0, 0), 0xff200030u) << "red copied, green kept, blue halfway, alpha copied";

    BitmapDataCore& opaque = bitmap(1, 1, false, 0xff000000);
    opaque.merge(*source.surface(), {0, 1, 0, 1}, {0, 0}, 0, 0, 0, 256, changed);
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xff000000u) << "multipliers of 0 keep the destination";
}

TEST_F(BitmapDataCoreOperationsTest, CopyChannelMovesOneStraightByte)
{
    BitmapDataCore& source = bitmap(1, 1, false, 0xff123456);
    BitmapDataCore& target = bitmap(1, 1, false, 0xff000000);
    SRECT changed;
    target.copyChannel(*source.surface(), {0, 1, 0, 1}, {0, 0}, 1, 4, changed);
    EXPECT_EQ(target.getPixel32(0, 0), 0xff000012u);
    target.copyChannel(*source.surface(), {0, 1, 0, 1}, {0, 0}, 2, 8, changed);
    EXPECT_EQ(target.getPixel32(0, 0), 0xff000012u) << "an opaque bitmap's alpha stays";
    target.copyChannel(*source.surface(), {0, 1, 0, 1}, {0, 0}, 3, 4, changed);
    EXPECT_EQ(target.getPixel32(0, 0), 0xff000000u) << "no such source channel reads 0";
}

TEST_F(BitmapDataCoreOperationsTest, PaletteMapSumsTheTablesWords)
{
    BitmapDataCore& source = bitmap(1, 1, false, 0xff010203);
    BitmapDataCore& target = bitmap(1, 1, false, 0xff000000);
    std::vector<uint32_t> red(256, 0), blue(256, 0);
    red[1] = 0x00400000;
    blue[3] = 0x00000101; // spills into green
    SRECT changed;
    source.paletteMap(*target.surface(), {0, 1, 0, 1}, {0, 0}, red.data(), nullptr, blue.data(), nullptr, changed);
    EXPECT_EQ(target.getPixel32(0, 0), 0xff400301u);
}

TEST_F(BitmapDataCoreOperationsTest, ColourBoundsEncloseTheMatchingPixels)
{
    BitmapDataCore& core = bitmap(5, 4, true, 0);
    SRECT bounds;
    ASSERT_TRUE(PlatformBitmap::getColorBoundsRect(*core.surface(), {0, 5, 0, 4}, 0xffffffff, 0xffff0000, true,
                                                   bounds));
    EXPECT_EQ(text(bounds), "0,0,0,0") << "no match";
    word(core, 0, 0) = 0xffff0000;
    PlatformBitmap::getColorBoundsRect(*core.surface(), {0, 5, 0, 4}, 0xffffffff, 0xffff0000, true, bounds);
    EXPECT_EQ(text(bounds), "0,1,0,1");
    word(core, 3, 2) = 0xffff0000;
    PlatformBitmap::getColorBoundsRect(*core.surface(), {1, 5, 1, 4}, 0xffffffff, 0xffff0000, true, bounds);
    EXPECT_EQ(text(bounds), "2,3,1,2") << "relative to the searched rectangle";
    PlatformBitmap::getColorBoundsRect(*core.surface(), {0, 5, 0, 4}, 0xffffffff, 0, false, bounds);
    EXPECT_EQ(text(bounds), "0,4,0,3") << "pixels other than the colour";
}

TEST_F(BitmapDataCoreOperationsTest, DissolveVisitsEveryPixelOnceAcrossCalls)
{
    BitmapDataCore& source = bitmap(5, 3, false, 0xff00ff00);
    BitmapDataCore& target = bitmap(5, 3, false, 0xff000000);
    SRECT changed;
    // Count 0 still takes the origin.
    uint32_t seed = PlatformBitmap::pixelDissolve(*source.surface(), {0, 5, 0, 3}, *target.surface(), {0, 0}, 0, 0, 0,
                                                  changed);
    EXPECT_EQ(word(target, 0, 0), 0xff00ff00u);
    EXPECT_EQ(word(target, 1, 0), 0xff000000u);
    EXPECT_EQ(text(changed), "0,5,0,3");
    // The rest in two calls, each going on from the seed the last answered.
    seed = PlatformBitmap::pixelDissolve(*source.surface(), {0, 5, 0, 3}, *target.surface(), {0, 0}, seed, 7, 0,
                                         changed);
    int32_t copied = 0;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            copied += word(target, x, y) == 0xff00ff00u;
    EXPECT_EQ(copied, 8);
    PlatformBitmap::pixelDissolve(*source.surface(), {0, 5, 0, 3}, *target.surface(), {0, 0}, seed, 7, 0, changed);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(word(target, x, y), 0xff00ff00u) << x << "," << y;

    // Within one bitmap the colour is written; a rectangle one pixel wide is
    // left alone and keeps its seed.
    PlatformBitmap::pixelDissolve(*target.surface(), {0, 5, 0, 3}, *target.surface(), {0, 0}, 9, 3, 0x00ff0000,
                                  changed);
    EXPECT_EQ(word(target, 0, 0), 0xffff0000u);
    EXPECT_EQ(PlatformBitmap::pixelDissolve(*source.surface(), {0, 1, 0, 3}, *target.surface(), {0, 0}, 77, 5, 0,
                                            changed),
              77u);
    EXPECT_EQ(text(changed), "empty");
}

} // namespace
} // namespace coreplayer
