// The seed fill of platform surfaces: the four-connected region of the
// seed's word, the changed area it reports, and its stop when the pending
// segments outgrow the fill's stack.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/render/surface/HeapBitmapSurface.h"

namespace coreplayer {
namespace {

// All surfaces of these tests are built on this one lock, so it is a global that outlives them.
TVgc::SpinLock g_floodSurfaceLock;

class FloodSurface : public HeapBitmapSurface {
public:
    // One character a pixel: '#' walls, anything else open.
    FloodSurface(const std::vector<std::string>& picture, uint32_t format = kPlatformPremultiplied32)
        : HeapBitmapSurface(g_floodSurfaceLock, int32_t(picture[0].size()), int32_t(picture.size()), format,
                            kSurfaceCpuAddressable)
    {
        // The context has to exist before the first set, which locks the surface to find its
        // pixels. The width comes from the first row of the picture, so the other rows must be at
        // least that long.
        createContext();
        for (int32_t y = 0; y < height(); ++y)
            for (int32_t x = 0; x < width(); ++x)
                set(x, y, picture[size_t(y)][size_t(x)] == '#' ? kWall : kOpen);
    }

    // Sets no pixels, so the test has to write every one before it fills.
    FloodSurface(int32_t width, int32_t height)
        : HeapBitmapSurface(g_floodSurfaceLock, width, height, kPlatformPremultiplied32, kSurfaceCpuAddressable)
    {
        createContext();
    }

    // The address is used after the unlock, so this relies on pixels that stay in place while the
    // surface is unlocked.
    uint32_t* word(int32_t x, int32_t y)
    {
        lock(nullptr);
        auto* row = reinterpret_cast<uint32_t*>(getBits() + int64_t(y) * getRowBytes());
        unlock(false);
        return row + x;
    }
    void set(int32_t x, int32_t y, uint32_t value) { *word(x, y) = value; }
    uint32_t at(int32_t x, int32_t y) { return *word(x, y); }

    // Any word that is neither the wall nor the exact fill colour prints as '.', so a fill with
    // the wrong alpha looks unfilled.
    std::vector<std::string> picture()
    {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < height(); ++y) {
            std::string row;
            for (int32_t x = 0; x < width(); ++x)
                row += at(x, y) == kWall ? '#' : at(x, y) == kFill ? '*' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    static constexpr uint32_t kWall = 0xff000000;
    static constexpr uint32_t kOpen = 0xffffffff;
    static constexpr uint32_t kFill = 0xff00ff00;
};

TEST(PlatformBitmapFloodFillTest, FillsTheFourConnectedRegionAndReportsItsArea)
{
    // From the seed at (2, 2) the right half is reached only over the top row, and the lower right
    // corner only through the gap at (6, 3). The open pixel at (4, 4) has walls on its left, on
    // its right and above, so it must stay open.
    FloodSurface surface({
        "...#....",
        ".#.#.##.",
        ".#...#..",
        "##.###.#",
        "...#.#..",
    });
    SRECT changed;
    EXPECT_TRUE(PlatformBitmap::floodFill(&surface, {0, 8, 0, 5}, 2, 2, FloodSurface::kFill, changed));
    const std::vector<std::string> expected{
        "***#****",
        "*#*#*##*",
        "*#***#**",
        "##*###*#",
        "***#.#**",
    };
    EXPECT_EQ(surface.picture(), expected);
    // The area bounds all filled pixels, so it takes in the walls and the unfilled pixel between
    // them.
    EXPECT_EQ(changed.xmin, 0);
    EXPECT_EQ(changed.xmax, 8);
    EXPECT_EQ(changed.ymin, 0);
    EXPECT_EQ(changed.ymax, 5);
}

TEST(PlatformBitmapFloodFillTest, StaysInsideTheRectangleAndForcesOpaqueAlpha)
{
    FloodSurface surface({"......", "......"}, kPlatformOpaque32);
    SRECT changed;
    // The fill colour comes without alpha, yet the pixels must equal kFill, whose alpha is 0xff.
    // The rectangle covers columns 1 to 3 of row 0, so open neighbours on both sides and in row 1
    // stay.
    EXPECT_TRUE(PlatformBitmap::floodFill(&surface, {1, 4, 0, 1}, 2, 0, 0x0000ff00, changed));
    const std::vector<std::string> expected{".***..", "......"};
    EXPECT_EQ(surface.picture(), expected);
    EXPECT_FALSE(PlatformBitmap::floodFill(&surface, {1, 4, 0, 1}, 5, 0, FloodSurface::kFill, changed))
        << "a seed outside the rectangle fills nothing";
}

TEST(PlatformBitmapFloodFillTest, ASeedAlreadyOfTheFillColourChangesNothing)
{
    FloodSurface surface({"..", ".."});
    SRECT changed;
    // Filled pixels would still carry the seed's word, so filling could not be told from not
    // filling; the call returns false with an empty area.
    EXPECT_FALSE(PlatformBitmap::floodFill(&surface, {0, 2, 0, 2}, 0, 0, FloodSurface::kOpen, changed));
    EXPECT_TRUE(changed.isEmpty());
}

TEST(PlatformBitmapFloodFillTest, TooManyPendingSegmentsEndTheFillEarly)
{
    // A comb: an open top row over 20,000 open columns, each a segment of
    // its own waiting below the second row.
    const int32_t width = 40000;
    FloodSurface surface(width, 4);
    // Odd columns are open only in the top row, so every even column is a tooth three pixels deep.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < width; ++x)
            surface.set(x, y, y > 0 && x % 2 ? FloodSurface::kWall : FloodSurface::kOpen);
    SRECT changed;
    // True here does not mean that the region is complete, only that pixels were changed: the same
    // call leaves the ends of teeth open.
    EXPECT_TRUE(PlatformBitmap::floodFill(&surface, {0, width, 0, 4}, 0, 0, FloodSurface::kFill, changed));
    EXPECT_EQ(surface.at(width - 1, 0), FloodSurface::kFill);
    EXPECT_EQ(surface.at(width - 2, 1), FloodSurface::kFill);
    EXPECT_EQ(surface.at(width - 2, 3), FloodSurface::kOpen) << "the fill stopped before the teeth's ends";

    // A comb of fewer teeth fills whole.
    FloodSurface small(2000, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 2000; ++x)
            small.set(x, y, y > 0 && x % 2 ? FloodSurface::kWall : FloodSurface::kOpen);
    // 1,000 teeth still fit, so a change to the stack's size has to stay between these two cases
    // for both checks to hold.
    EXPECT_TRUE(PlatformBitmap::floodFill(&small, {0, 2000, 0, 4}, 0, 0, FloodSurface::kFill, changed));
    EXPECT_EQ(small.at(1998, 3), FloodSurface::kFill);
}

} // namespace
} // namespace coreplayer
