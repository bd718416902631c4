// The convolution filter judged by a numpy reference of its arithmetic:
// weighted sums of straight neighbours in single precision, divisor and
// bias, edges clamped or read as the filter's colour, alpha kept or summed,
// premultiplied out, over the source and the ring of half sizes its bounds
// grow by; and the named cases beside it.

#include <gtest/gtest.h>

#include <vector>

#include "player/geom/ArgbColor.h"
#include "player/render/filters/ConvolutionFilter.h"
#include "player/render/filters/FilterRecord.h"
#include "tests/player/render/filters/FilterJudge.h"
#include "tests/player/render/raster/InstalledWorkerPool.h"

namespace coreplayer {
namespace {

std::vector<uint32_t> convolutionReference(uint32_t sourceFormat, uint32_t destinationFormat, int32_t width,
                                           int32_t height, const FilterRecord& p, const std::vector<uint32_t>& source)
{
    ReferenceRequest request;
    request.add(int32_t(sourceFormat)).add(int32_t(destinationFormat)).add(width).add(height);
    request.add(p.matrixX).add(p.matrixY).add(p.divisor).add(p.bias);
    request.add(int32_t(p.preserveAlpha)).add(int32_t(p.clamp)).add(p.defaultColor).addAll(p.matrix).addAll(source);
    const size_t grownCount = size_t(width + 2 * (p.matrixX >> 1)) * size_t(height + 2 * (p.matrixY >> 1));
    return request.answer("convolution_reference.py", grownCount);
}

// The source filtered into a surface of its grown bounds, the source's
// pixels at their place inside the ring.
std::vector<uint32_t> convolved(const FilterRecord& p, uint32_t sourceFormat, uint32_t destinationFormat,
                                const std::vector<uint32_t>& source, int32_t width, int32_t height)
{
    const int32_t hx = p.matrixX >> 1;
    const int32_t hy = p.matrixY >> 1;
    FilterSurface from(width, height, sourceFormat);
    from.setWords(source);
    FilterSurface to(width + 2 * hx, height + 2 * hy, destinationFormat);
    EXPECT_TRUE(ConvolutionFilter(p).apply(from.surface, SRECT{0, width, 0, height}, to.surface,
                                           SRECT{hx, hx + width, hy, hy + height}));
    return to.words();
}

FilterRecord convolution(int32_t x, int32_t y, std::vector<float> matrix, float divisor = 1.0f, float bias = 0.0f)
{
    FilterRecord p;
    p.kind = FilterRecord::kConvolution;
    p.matrixX = x;
    p.matrixY = y;
    p.matrix = std::move(matrix);
    p.divisor = divisor;
    p.bias = bias;
    return p;
}

TEST(ConvolutionFilterTest, EveryPixelMatchesTheReference)
{
    struct Case {
        const char* name;
        uint32_t sourceFormat;
        uint32_t destinationFormat;
        FilterRecord p;
    };
    FilterRecord blueEdges = convolution(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9);
    blueEdges.clamp = false;
    blueEdges.defaultColor = 0xff0000ff;
    FilterRecord summedAlpha = convolution(3, 1, {0.25f, 0.5f, 0.25f});
    summedAlpha.preserveAlpha = false;
    FilterRecord transparentEdges = convolution(2, 4, {1, -2, 0.5f, 3, 0, 1, -1, 0.75f}, 3.5f, 7);
    transparentEdges.clamp = false;
    transparentEdges.preserveAlpha = false;
    const Case cases[] = {
        {"box blur", kPlatformPremultiplied32, kPlatformPremultiplied32, convolution(3, 3, std::vector<float>(9, 1), 9)},
        {"sharpen with bias", kPlatformPremultiplied32, kPlatformPremultiplied32,
         convolution(3, 3, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 20)},
        {"divisor 0 acts as 1", kPlatformPremultiplied32, kPlatformPremultiplied32,
         convolution(3, 3, {0, 0, 0, 0, 0.5f, 0, 0, 0, 0.25f}, 0)},
        {"even sides", kPlatformOpaque32, kPlatformOpaque32, convolution(4, 2, {1, 2, 3, 4, -1, -2, 0, 1}, 8)},
        {"onto opaque", kPlatformPremultiplied32, kPlatformOpaque32, convolution(1, 3, {0.3f, 0.3f, 0.4f})},
        {"blue beyond the edges", kPlatformPremultiplied32, kPlatformPremultiplied32, std::move(blueEdges)},
        {"alpha summed", kPlatformPremultiplied32, kPlatformPremultiplied32, std::move(summedAlpha)},
        {"colour 0 beyond the edges", kPlatformOpaque32, kPlatformPremultiplied32, std::move(transparentEdges)},
    };
    constexpr int32_t kWidth = 19;
    constexpr int32_t kHeight = 13;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> source = fixturePixels(kWidth * kHeight, c.sourceFormat);
        const std::vector<uint32_t> out = convolved(c.p, c.sourceFormat, c.destinationFormat, source, kWidth, kHeight);
        const std::vector<uint32_t> expected =
            convolutionReference(c.sourceFormat, c.destinationFormat, kWidth, kHeight, c.p, source);
        int32_t wrong = 0;
        for (size_t i = 0; i < out.size(); ++i)
            wrong += out[i] != expected[i];
        EXPECT_EQ(wrong, 0);
    }
}

// A white opaque square: with clamp off the blue colour beyond the edges
// pulls the border pixels toward blue and leaves the middle white; the
// ring around the square is bluer still. Clamped, the ring repeats the
// white edge.
TEST(ConvolutionFilterTest, TheColourBeyondTheEdgesPullsTheBorder)
{
    FilterRecord p = convolution(3, 3, std::vector<float>(9, 1), 9);
    p.clamp = false;
    p.defaultColor = 0xff0000ff;
    const std::vector<uint32_t> white(25, 0xffffffff);
    const std::vector<uint32_t> out = convolved(p, kPlatformOpaque32, kPlatformPremultiplied32, white, 5, 5);
    const auto at = [&out](int32_t x, int32_t y) { return out[size_t(y * 7 + x)]; };
    EXPECT_EQ(at(3, 3), 0xffffffffu);
    // The square's corner has five of nine neighbours outside: red and
    // green keep 4/9.
    EXPECT_EQ(at(1, 1), 0xff7171ffu) << std::hex << at(1, 1);
    EXPECT_EQ(at(3, 1), 0xffaaaaffu) << std::hex << at(3, 1);
    // Beside the square's edge three of nine, diagonally off its corner one.
    EXPECT_EQ(at(3, 0), 0xff5555ffu) << std::hex << at(3, 0);
    EXPECT_EQ(at(0, 0), 0xff1c1cffu) << std::hex << at(0, 0);
    p.clamp = true;
    EXPECT_EQ(convolved(p, kPlatformOpaque32, kPlatformPremultiplied32, white, 5, 5), std::vector<uint32_t>(49, 0xffffffff));
}

TEST(ConvolutionFilterTest, AnEmptyMatrixCopiesAndOtherFormatsOrShortMatricesAreRefused)
{
    const std::vector<uint32_t> source = fixturePixels(12, kPlatformPremultiplied32);
    const FilterRecord empty = convolution(0, 3, {});
    FilterSurface copied(4, 3, kPlatformPremultiplied32);
    FilterSurface original(4, 3, kPlatformPremultiplied32);
    original.setWords(source);
    EXPECT_TRUE(ConvolutionFilter(empty).apply(original.surface, SRECT{0, 4, 0, 3}, copied.surface, SRECT{0, 4, 0, 3}));
    EXPECT_EQ(copied.words(), source);
    FilterSurface from(2, 2, kPlatform555);
    FilterSurface to(2, 2, kPlatformPremultiplied32);
    const FilterRecord single = convolution(1, 1, {1});
    EXPECT_FALSE(ConvolutionFilter(single).apply(from.surface, SRECT{0, 2, 0, 2}, to.surface, SRECT{0, 2, 0, 2}));
    FilterSurface opaque(2, 2, kPlatformOpaque32);
    const FilterRecord short3x3 = convolution(3, 3, {1, 1});
    EXPECT_FALSE(ConvolutionFilter(short3x3).apply(opaque.surface, SRECT{0, 2, 0, 2}, to.surface, SRECT{0, 2, 0, 2}));
}

// The filter reads a copy when it writes the surface it reads; the ring
// falls outside the surface.
TEST(ConvolutionFilterTest, FilteringASurfaceIntoItselfReadsTheOriginal)
{
    const FilterRecord p = convolution(3, 1, {1, 0, 1}, 2);
    const std::vector<uint32_t> source = fixturePixels(8 * 6, kPlatformPremultiplied32);
    FilterSurface both(8, 6, kPlatformPremultiplied32);
    both.setWords(source);
    EXPECT_TRUE(ConvolutionFilter(p).apply(both.surface, SRECT{0, 8, 0, 6}, both.surface, SRECT{0, 8, 0, 6}));
    const std::vector<uint32_t> grown =
        convolutionReference(kPlatformPremultiplied32, kPlatformPremultiplied32, 8, 6, p, source);
    std::vector<uint32_t> inside;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 1; x < 9; ++x)
            inside.push_back(grown[size_t(y * 10 + x)]);
    EXPECT_EQ(both.words(), inside);
}

TEST(ConvolutionFilterTest, BandsOnTheWorkersMatchTheReference)
{
    InstalledWorkerPool pool(3);
    overrideCpuCount(4);
    const FilterRecord p = convolution(5, 3, {1, 2, 3, 2, 1, 0, 1, 4, 1, 0, 1, 2, 3, 2, 1}, 27, -3);
    const std::vector<uint32_t> source = fixturePixels(83 * 71, kPlatformPremultiplied32);
    const std::vector<uint32_t> out = convolved(p, kPlatformPremultiplied32, kPlatformPremultiplied32, source, 83, 71);
    overrideCpuCount(0);
    EXPECT_TRUE(out == convolutionReference(kPlatformPremultiplied32, kPlatformPremultiplied32, 83, 71, p, source));
}

} // namespace
} // namespace coreplayer
