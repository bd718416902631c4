// The drop shadow and glow in software over a small opaque square: the
// move, the strength, and where inner, knockout and hide-object effects
// draw.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/geom/ArgbColor.h"
#include "player/render/filters/DropShadowFilter.h"
#include "player/render/filters/FilterRecord.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/SurfaceLock.h"

namespace coreplayer {
namespace drop_shadow_test {

// Draws drop shadows and glows of an 8 x 8 square in the middle of a 24 x 24 surface and probes
// single pixels of the result. A record describes the effect, the fixture fills both surfaces and
// applies the filter, and the tests read points chosen to lie on the square, on its shadow, on
// both or on neither. The conversion of distance and angle into a pixel offset is tested alone,
// without surfaces.
constexpr int32_t kSide = 24;
constexpr uint32_t kGrey = 0xff808080;
// Its red, 0x34, exceeds its alpha, 0x12, which no valid premultiplied pixel does. A pixel still
// holding it was therefore not written by the filter.
constexpr uint32_t kUntouched = 0x12345678;

// Supplies the player the filter's constructor takes and the one drawing routine used by the
// surface tests.
class DropShadowFilterTest : public PlayerFixture {
protected:
    // The square 8..16 of colour `fill` on a transparent source, filtered
    // into a destination whose pixels start as kUntouched.
    std::vector<uint32_t> filtered(const FilterRecord& record, uint32_t fill = kGrey, double scale = 1.0,
                                   bool* drawn = nullptr)
    {
        HeapBitmapSurface source(sharedSurfaceLock(), kSide, kSide, kPlatformPremultiplied32, 0x100);
        HeapBitmapSurface destination(sharedSurfaceLock(), kSide, kSide, kPlatformPremultiplied32, 0x100);
        EXPECT_TRUE(source.createContext());
        EXPECT_TRUE(destination.createContext());
        const SRECT whole{0, kSide, 0, kSide};
        PlatformBitmap::fillRect(&source, whole, 0);
        PlatformBitmap::fillRect(&source, SRECT{8, 16, 8, 16}, fill);
        PlatformBitmap::fillRect(&destination, whole, kUntouched);
        const bool ok = DropShadowFilter(record, *player).apply(source, whole, destination, whole, whole, scale, scale);
        // A caller that passes drawn judges the result itself, which lets a test expect failure;
        // otherwise failure to draw is reported here.
        if (drawn)
            *drawn = ok;
        else
            EXPECT_TRUE(ok);
        std::vector<uint32_t> out;
        EXPECT_TRUE(destination.lock(nullptr));
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                out.push_back(*reinterpret_cast<uint32_t*>(destination.mappedAddress(x, y)));
        destination.unlock(true);
        return out;
    }
};

uint32_t at(const std::vector<uint32_t>& pixels, int32_t x, int32_t y)
{
    return pixels[size_t(y * kSide + x)];
}

// A black shadow without blur, moved 4 pixels right.
FilterRecord sharpShadow()
{
    // With the square at columns 8 to 15 the shadow covers 12 to 19, in the same rows. No blur
    // means hard edges, so single pixels have exact expected values.
    FilterRecord record;
    record.kind = FilterRecord::kDropShadow;
    record.color = 0xff000000;
    record.blurX = 0.0;
    record.blurY = 0.0;
    record.distance = 4.0;
    record.angle = 0.0;
    return record;
}

TEST(DropShadowOffsetTest, DistanceAndAngleBecomeWholePixelsAndFractions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double distance, angle, scale;
        int32_t ix, iy, fx, fy;
    };
    // Fractions count in 256ths. A distance of 4 at 45 degrees is 2.828 on each axis: 2 whole and
    // 0.828 × 256 = 212. At scale 2 it is 5.657, giving 5 and 168. For −1.061 the whole part is −2
    // and the remainder 0.939 gives 240. A distance or angle that is not a number yields no offset
    // at all.
    const Case cases[] = {
        // About 2.83 pixels right and down.
        {4.0, 0.785398163, 1.0, 2, 2, 212, 212},
        {4.0, 0.0, 1.0, 4, 0, 0, 0},
        {4.0, 0.785398163, 2.0, 5, 5, 168, 168},
        {nan, 0.785398163, 1.0, 0, 0, 0, 0},
        {0.0, nan, 1.0, 0, 0, 0, 0},
        // Up and left: the whole parts round down, the fractions stay positive.
        {1.5, 3.926990817, 1.0, -2, -2, 240, 240},
    };
    for (const Case& c : cases) {
        const ShadowOffset o = ShadowOffset::of(c.distance, c.angle, c.scale, c.scale);
        EXPECT_EQ(o.ix, c.ix) << c.distance << " " << c.angle;
        EXPECT_EQ(o.iy, c.iy) << c.distance << " " << c.angle;
        EXPECT_EQ(o.fx, c.fx) << c.distance << " " << c.angle;
        EXPECT_EQ(o.fy, c.fy) << c.distance << " " << c.angle;
    }
}

TEST_F(DropShadowFilterTest, StrengthScalesTheEffectAlpha)
{
    FilterRecord record = sharpShadow();
    // Without a move the shadow lies exactly on the square, and with the source left out the pixel
    // shows the shadow's alpha alone.
    record.distance = 0.0;
    record.compositeSource = false;
    // Strength counts 256 as one, so 512 doubles: alpha 100 becomes 200, and 200 would become 400
    // but is held at 255.
    record.strength = 512;
    for (const auto& [alpha, expected] : {std::pair{100u, 200u}, std::pair{200u, 255u}}) {
        const std::vector<uint32_t> out = filtered(record, alpha << 24);
        EXPECT_EQ(at(out, 12, 12), expected << 24) << alpha;
        EXPECT_EQ(at(out, 4, 4), 0u);
    }
}

TEST_F(DropShadowFilterTest, OuterShadowCases)
{
    struct Case {
        const char* name;
        bool composite;
        bool knockout;
        // Inside the square left of the shadow, inside over the shadow, the
        // shadow beyond the square.
        uint32_t left, overlap, beyond;
    };
    const Case cases[] = {
        {"below the source", true, false, kGrey, kGrey, 0xff000000},
        {"hide object draws only the shadow", false, false, 0, 0xff000000, 0xff000000},
        {"knockout leaves nothing on the source", true, true, 0, 0, 0xff000000},
    };
    for (const Case& c : cases) {
        FilterRecord record = sharpShadow();
        record.compositeSource = c.composite;
        record.knockout = c.knockout;
        const std::vector<uint32_t> out = filtered(record);
        // In row 10, column 9 is on the square alone, 13 on square and shadow, 18 on the shadow
        // alone and 2 on neither, where the destination is cleared to 0 and does not keep its old
        // value.
        EXPECT_EQ(at(out, 9, 10), c.left) << c.name;
        EXPECT_EQ(at(out, 13, 10), c.overlap) << c.name;
        EXPECT_EQ(at(out, 18, 10), c.beyond) << c.name;
        EXPECT_EQ(at(out, 2, 10), 0u) << c.name;
    }
}

TEST_F(DropShadowFilterTest, InnerGlowLiesAlongTheInsideEdges)
{
    FilterRecord record;
    record.kind = FilterRecord::kGlow;
    record.color = 0xffff0000;
    record.blurX = 4.0;
    record.blurY = 4.0;
    record.inner = true;
    const std::vector<uint32_t> out = filtered(record);
    // The centre is four pixels from the nearest edges, out of reach of this blur, and keeps the
    // plain grey.
    EXPECT_EQ(at(out, 12, 12), kGrey);
    const uint32_t edge = at(out, 8, 12);
    // Grey has equal red and green, so more red than green can come from the glow alone. Alpha
    // stays full because an inner effect colours the square without changing its coverage.
    EXPECT_GT(edge >> 16 & 0xff, edge >> 8 & 0xff);
    EXPECT_EQ(edge >> 24, 0xffu);
    EXPECT_EQ(at(out, 4, 12), 0u);
    EXPECT_EQ(at(out, 18, 12), 0u);
}

TEST_F(DropShadowFilterTest, ARefusedPlaneFailsAndDrawsNothing)
{
    FilterRecord record = sharpShadow();
    record.blurX = 255.0;
    record.blurY = 255.0;
    record.quality = 3;
    // Starts as true so that false can come from the filter alone.
    bool drawn = true;
    const std::vector<uint32_t> out = filtered(record, kGrey, 100.0, &drawn);
    EXPECT_FALSE(drawn);
    // Failure has to be found before the first write: not one destination pixel may have changed.
    for (uint32_t p : out)
        ASSERT_EQ(p, kUntouched);
}

} // namespace drop_shadow_test
} // namespace coreplayer
