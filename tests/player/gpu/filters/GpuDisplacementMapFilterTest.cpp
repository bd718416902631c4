// The displacement map on Mesa: each pixel reads the input moved by the
// map's red channel, and what happens where that leaves the image, by
// mode; a map without a usable channel copies.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/gpu/filters/GpuDisplacementMapFilter.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "tests/player/gpu/filters/FilterFixture.h"

namespace coreplayer {
namespace {

// Displaces a small opaque picture through a map of three red values on the GPU and holds the
// result against a reference worked out pixel by pixel on the CPU. SetUp paints the map from
// kMapReds along its diagonals, and displacementAt repeats the same (x + y) % 3 pattern for the
// reference, so the two have to change together. Each test points a record at the map, builds a
// filter on that record and runs it through the host.
constexpr int32_t kMapWidth = 6;
constexpr int32_t kMapHeight = 5;
// Red 255 moves two pixels right, 0 two left, 128 (nearly) none.
constexpr float kScale = 4.0f;
constexpr uint8_t kMapReds[3] = {255, 0, 128};
constexpr uint32_t kFilterColour = 0x80ff0000;

int32_t displacementAt(int32_t x, int32_t y)
{
    // Moves are whole pixels, so the reference picks one input pixel and never blends. At (1, 0)
    // the index is 1, the red is 0 and the move is -2.
    const uint8_t red = kMapReds[(x + y) % 3];
    return red == 128 ? 0 : red == 255 ? 2 : -2;
}

// Red rises by 40 a column and green by 50 a row, so a pixel read from the wrong place differs by
// far more than the tolerance of 2. The largest values, 40 * 5 and 50 * 4, are both 200 and fit
// their bytes.
FilterImage displacementInput()
{
    FilterImage image{kMapWidth, kMapHeight, {}};
    for (int32_t y = 0; y < kMapHeight; ++y)
        for (int32_t x = 0; x < kMapWidth; ++x)
            image.pixels.push_back(0xff000000 | uint32_t(40 * x) << 16 | uint32_t(50 * y) << 8 | 0x20);
    return image;
}

// Reads past the image by mode; the margin is the colour mode's growth.
FilterImage displacementReference(const FilterImage& input, int32_t mode, int32_t margin)
{
    FilterImage out{input.width + 2 * margin, input.height, {}};
    // This is kFilterColour premultiplied: red 0xff at alpha 0x80 becomes 0x80. Changing one means
    // changing the other.
    const uint32_t colour = 0x80800000;
    for (int32_t y = 0; y < out.height; ++y) {
        for (int32_t ox = 0; ox < out.width; ++ox) {
            const int32_t x = ox - margin;
            const bool onMap = x >= 0 && x < kMapWidth;
            // Margin columns have no map pixel and stay unmoved, so in colour mode they fall
            // outside the input and take the colour.
            int32_t source = x + (onMap ? displacementAt(x, y) : 0);
            const bool inside = source >= 0 && source < input.width;
            uint32_t pixel;
            switch (mode) {
            case FilterRecord::kWrap:
                // The remainder of a negative number is negative in C++, hence the second step:
                // for -2 and width 6, -2 + 6 gives column 4.
                pixel = input.at((source % input.width + input.width) % input.width, y);
                break;
            case FilterRecord::kClamp:
                pixel = input.at(std::clamp(source, 0, input.width - 1), y);
                break;
            case FilterRecord::kIgnore:
                // The fallback reads x itself, which lies inside the input only because this mode
                // is run with margin 0.
                pixel = input.at(inside ? source : x, y);
                break;
            default:
                pixel = inside ? input.at(source, y) : colour;
                break;
            }
            out.pixels.push_back(pixel);
        }
    }
    return out;
}

class GpuDisplacementMapFilterTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        host = FilterTestHost::make();
        // TearDown still runs after a skip, with map null, which is why it tests the pointer.
        if (!host)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
        map = new BitmapDataCore(*player, kMapWidth, kMapHeight, true, 0, true);
        for (int32_t y = 0; y < kMapHeight; ++y)
            for (int32_t x = 0; x < kMapWidth; ++x)
                map->rowAddress(y)[x] = 0xff008080 | uint32_t(kMapReds[(x + y) % 3]) << 16;
    }
    void TearDown() override
    {
        host.reset();
        if (map)
            map->removeBinding(nullptr);
        PlayerFixture::TearDown();
    }

    FilterRecord record(int32_t mode, int32_t componentX) const
    {
        FilterRecord r;
        r.kind = FilterRecord::kDisplacementMap;
        r.map = map;
        // Only the horizontal component is set; the reference accordingly reads from the same row
        // y.
        r.componentX = componentX;
        r.scaleX = kScale;
        r.scaleY = kScale;
        r.mode = mode;
        r.color = kFilterColour;
        return r;
    }

    std::unique_ptr<FilterTestHost> host;
    BitmapDataCore* map = nullptr;
};

TEST_F(GpuDisplacementMapFilterTest, PixelsReadTheInputMovedByTheMap)
{
    struct Case {
        const char* name;
        int32_t mode;
        int32_t margin;
    };
    const Case cases[] = {{"wrap", FilterRecord::kWrap, 0},
                          {"clamp", FilterRecord::kClamp, 0},
                          {"ignore keeps the pixel", FilterRecord::kIgnore, 0},
                          {"color fills and grows", FilterRecord::kColor, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterRecord r = record(c.mode, FilterRecord::kRed);
        GpuDisplacementMapFilter filter(*host, r);
        const FilterImage input = displacementInput();
        const FilterTestHost::Result result = host->run(filter, input);
        EXPECT_EQ(filter.marginX(), float(c.margin));
        EXPECT_EQ(result.output.x0, float(-c.margin));
        // The map's farthest red from the neutral 128 is 0, at a distance of 128; 255 lies only
        // 127 away.
        EXPECT_EQ(r.maxDisplacementX, 128);
        EXPECT_LE(largestDifference(result.image, displacementReference(input, c.mode, c.margin)), 2);
    }
}

TEST_F(GpuDisplacementMapFilterTest, WithoutAUsableChannelOrMapTheInputIsCopied)
{
    FilterRecord noChannel = record(FilterRecord::kColor, 3);
    // Both records use the colour mode, which grows the result by 2 when the map works; here the
    // output is compared with the ungrown input.
    FilterRecord noMap = record(FilterRecord::kColor, FilterRecord::kRed);
    noMap.map = nullptr;
    for (FilterRecord* r : {&noChannel, &noMap}) {
        GpuDisplacementMapFilter filter(*host, *r);
        const FilterImage input = displacementInput();
        const FilterTestHost::Result result = host->run(filter, input);
        EXPECT_TRUE(filter.skips());
        EXPECT_EQ(host->targetsDrawn, 1);
        EXPECT_LE(largestDifference(result.image, input), 1);
    }
}

} // namespace
} // namespace coreplayer
