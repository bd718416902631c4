// The colour matrix, convolution and blur filters on Mesa, each against
// sums written here with the weights and rules of the filter, and the
// chain's handling of programs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "player/gpu/filters/GpuBlurPlan.h"
#include "player/gpu/filters/GpuBlurFilter.h"
#include "player/gpu/filters/GpuColorMatrixFilter.h"
#include "player/gpu/filters/GpuConvolutionFilter.h"
#include "player/gpu/filters/GpuDisplacementMapFilter.h"
#include "player/gpu/filters/GpuFilterFactory.h"
#include "player/gpu/filters/GpuShadowFilter.h"
#include "tests/player/gpu/filters/FilterFixture.h"

namespace coreplayer {
namespace {

// Runs the colour matrix, convolution and blur filters on small generated pictures and compares
// what the GPU gives with sums done in floats on the CPU. The colour matrix and convolution
// references unpack each premultiplied pixel into a FilterColour, work on the unpremultiplied
// values and pack the result again. Other tests check the blur plan's arithmetic without drawing,
// or count the programs, fragment sources and targets the host records. Those records outlive a
// single run, so tests that look at one run's share clear them first.
struct FilterColour {
    float r, g, b, a;
};

FilterColour unpremultipliedColour(uint32_t argb)
{
    const float a = float(filterChannel(argb, 24)) / 255.0f;
    // Alpha 0 yields black instead of a division by zero. For 0x80400000 the red comes out as 64 /
    // 128 = 0.5.
    const float k = a == 0.0f ? 0.0f : 1.0f / a;
    return {float(filterChannel(argb, 16)) / 255.0f * k, float(filterChannel(argb, 8)) / 255.0f * k,
            float(filterChannel(argb, 0)) / 255.0f * k, a};
}

uint32_t premultipliedWord(FilterColour c)
{
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // Each product is clamped after the multiplication, not the colour before it. A red of 1.5 at
    // alpha 0.5 packs as 0.75, or 191; clamping the red first would give 128.
    return byte(c.a) << 24 | byte(c.r * c.a) << 16 | byte(c.g * c.a) << 8 | byte(c.b * c.a);
}

// A small picture of opaque and translucent colours.
FilterImage filterTestImage(int32_t width, int32_t height, bool opaque)
{
    FilterImage image{width, height, {}};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Translucent alphas run from 80 to 220 in steps of 35, so that none is 0 and the
            // colour survives being unpremultiplied.
            const uint32_t a = opaque ? 255 : uint32_t(80 + 35 * ((x + y) % 5));
            // The remainder is taken before scaling by alpha, which keeps every channel at or
            // below its alpha, as premultiplied pixels must be. At (1, 0) with alpha 115, red is
            // 37 * 115 / 255 = 16, rounded down.
            const uint32_t r = uint32_t(37 * x + 11 * y) % 256 * a / 255;
            const uint32_t g = uint32_t(90 + 23 * y) % 256 * a / 255;
            const uint32_t b = uint32_t(200 - 17 * x + 5 * y) % 256 * a / 255;
            image.pixels.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    }
    return image;
}

class GpuFilterPassesTest : public FilterFixture {};

// Colour matrix

FilterImage colorMatrixReference(const FilterImage& input, const std::array<float, 20>& m)
{
    FilterImage out = input;
    for (uint32_t& pixel : out.pixels) {
        const FilterColour c = unpremultipliedColour(pixel);
        const float v[4] = {c.r, c.g, c.b, c.a};
        float o[4];
        // The matrix is four rows of five: weights for red, green, blue and alpha, then an offset.
        // An offset of 10 adds 10 / 256, about 0.039 of full scale.
        for (int32_t k = 0; k < 4; ++k)
            o[k] = m[size_t(5 * k)] * v[0] + m[size_t(5 * k + 1)] * v[1] + m[size_t(5 * k + 2)] * v[2] +
                   m[size_t(5 * k + 3)] * v[3] + m[size_t(5 * k + 4)] / 256.0f;
        pixel = premultipliedWord({o[0], o[1], o[2], o[3]});
    }
    return out;
}

TEST_F(GpuFilterPassesTest, ColorMatrixMultipliesUnpremultipliedColourAndAddsOffsetsOver256)
{
    const std::array<float, 20> identity{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    std::array<float, 20> redOffset = identity;
    redOffset[4] = 255;
    // Green is taken from blue, and alpha is scaled by 0.8, so mixed-up rows and columns or an
    // untouched alpha would show.
    const std::array<float, 20> mixing{0.5f, 0.25f, 0, 0, 10, 0, 0, 1, 0, -20, 0.3f, 0.3f, 0.3f, 0, 0,
                                       0, 0, 0, 0.8f, 0};
    struct Case {
        const char* name;
        std::array<float, 20> matrix;
        bool opaque;
    };
    const Case cases[] = {{"identity", identity, false}, {"red offset", redOffset, true}, {"mixing", mixing, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterRecord record;
        record.kind = FilterRecord::kColorMatrix;
        record.colorMatrix = c.matrix;
        GpuColorMatrixFilter filter(*host, record);
        const FilterImage input = filterTestImage(5, 4, c.opaque);
        const FilterTestHost::Result result = host->run(filter, input);
        EXPECT_LE(largestDifference(result.image, colorMatrixReference(input, c.matrix)), 1);
    }

    // 255/256 of full red, not all of it.
    FilterRecord record;
    record.kind = FilterRecord::kColorMatrix;
    record.colorMatrix = redOffset;
    GpuColorMatrixFilter filter(*host, record);
    // Over black the offset stands alone: 255 / 256 * 255 rounds to 254, where dividing by 255
    // would give 255. The check is exact because the tolerance of 1 above would let either pass.
    const FilterTestHost::Result result = host->run(filter, FilterImage{1, 1, {0xff000000}});
    EXPECT_EQ(filterChannel(result.image.at(0, 0), 16), 254);
}

// Convolution

struct ConvolutionCase {
    const char* name;
    int32_t matrixX;
    int32_t matrixY;
    // Row by row, matrixX weights to a row and matrixY rows; the reference indexes it as i *
    // matrixX + j, so it needs at least that many entries.
    std::vector<float> matrix;
    // Zero leaves the weights as they are.
    float divisor;
    // Counted in channel steps, so 40 adds 40 / 255 to each sum.
    float bias;
    bool preserveAlpha;
    bool clamp;
    // Read only when clamp is false, and taken as unpremultiplied: 0x80ff0000 is full red at about
    // half alpha.
    uint32_t defaultColor;
};

FilterRecord convolutionRecord(const ConvolutionCase& c)
{
    FilterRecord record;
    record.kind = FilterRecord::kConvolution;
    record.matrixX = c.matrixX;
    record.matrixY = c.matrixY;
    record.matrix = c.matrix;
    record.divisor = c.divisor;
    record.bias = c.bias;
    record.preserveAlpha = c.preserveAlpha;
    record.clamp = c.clamp;
    record.defaultColor = c.defaultColor;
    return record;
}

// Rows of the matrix run down the image; the result covers the image grown
// by the half sizes, as the software's does, reading the edge pixels
// beyond the image when clamping, else the default colour.
FilterImage convolutionReference(const FilterImage& input, const ConvolutionCase& c)
{
    // Equals matrixX / 2 rounded down: a size of 3 grows the result by 1 on each side, a size of 1
    // not at all.
    const int32_t hx = (c.matrixX - 1 + 1) / 2;
    const int32_t hy = (c.matrixY - 1 + 1) / 2;
    FilterImage out{input.width + 2 * hx, input.height + 2 * hy, {}};
    const float factor = c.divisor == 0.0f ? 1.0f : 1.0f / c.divisor;
    const FilterColour outside{float(filterChannel(c.defaultColor, 16)) / 255.0f, float(filterChannel(c.defaultColor, 8)) / 255.0f,
                       float(filterChannel(c.defaultColor, 0)) / 255.0f, float(filterChannel(c.defaultColor, 24)) / 255.0f};
    // Positions may lie outside the input. Clamping pulls them to the nearest edge pixel;
    // otherwise they give the default colour.
    auto read = [&](int32_t x, int32_t y) {
        if (c.clamp)
            return unpremultipliedColour(input.at(std::clamp(x, 0, input.width - 1), std::clamp(y, 0, input.height - 1)));
        if (x < 0 || y < 0 || x >= input.width || y >= input.height)
            return outside;
        return unpremultipliedColour(input.at(x, y));
    };
    for (int32_t oy = 0; oy < out.height; ++oy) {
        for (int32_t ox = 0; ox < out.width; ++ox) {
            // Output positions are turned into input positions; with hx of 1 the first output
            // column is input column -1.
            const int32_t x = ox - hx;
            const int32_t y = oy - hy;
            FilterColour sum{0, 0, 0, 0};
            for (int32_t i = 0; i < c.matrixY; ++i) {
                for (int32_t j = 0; j < c.matrixX; ++j) {
                    const float w = c.matrix[size_t(i * c.matrixX + j)] * factor;
                    // The kernel is not turned round: the first weight of a row falls on the pixel
                    // hx to the left, so {1, 0, 0} copies the left neighbour.
                    const FilterColour s = read(x + j - hx, y + i - hy);
                    sum = {sum.r + w * s.r, sum.g + w * s.g, sum.b + w * s.b, sum.a + w * s.a};
                }
            }
            const float bias = c.bias / 255.0f;
            // Alpha takes the bias as well, unless the next step replaces it.
            sum = {sum.r + bias, sum.g + bias, sum.b + bias, sum.a + bias};
            // The kept alpha goes through read too, so in the grown ring it is the edge pixel's or
            // the default colour's.
            if (c.preserveAlpha)
                sum.a = read(x, y).a;
            out.pixels.push_back(premultipliedWord(sum));
        }
    }
    return out;
}

TEST_F(GpuFilterPassesTest, ConvolutionSumsNeighboursWithTheMatrixWeights)
{
    // Equal weights cannot reveal a flipped or transposed kernel; the 3 x 1 and 1 x 3 cases, with
    // their single weight at one end, do that.
    const std::vector<float> ones(9, 1.0f);
    const std::vector<float> halfCentre{0, 0, 0, 0, 0.5f, 0, 0, 0, 0};
    const ConvolutionCase cases[] = {
        {"ones over 9, clamped", 3, 3, ones, 9, 0, false, true, 0},
        {"ones over 9, padded with blue", 3, 3, ones, 9, 0, false, false, 0xff0000ff},
        {"divisor 0 takes raw weights", 3, 3, halfCentre, 0, 0, true, true, 0},
        {"bias", 3, 3, halfCentre, 0, 40, true, true, 0},
        {"left neighbour", 3, 1, {1, 0, 0}, 1, 0, false, true, 0},
        {"neighbour above", 1, 3, {1, 0, 0}, 1, 0, false, true, 0},
        {"alpha convolved too", 3, 3, halfCentre, 0, 0, false, false, 0x80ff0000},
    };
    for (const ConvolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        FilterRecord record = convolutionRecord(c);
        GpuConvolutionFilter filter(*host, record);
        const FilterImage input = filterTestImage(6, 5, true);
        const FilterTestHost::Result result = host->run(filter, input);
        const FilterImage expected = convolutionReference(input, c);
        EXPECT_LE(largestDifference(result.image, expected), 2);
        // A size of 1 gives -0.0f here, which compares equal to 0.0f.
        EXPECT_EQ(result.output.x0, -float(c.matrixX / 2)) << "the result reaches past the object";
        EXPECT_EQ(result.output.y0, -float(c.matrixY / 2));
    }
}

TEST_F(GpuFilterPassesTest, ConvolutionDeclaresTheBiasOnlyWhenThereIsOne)
{
    for (float bias : {0.0f, 12.0f}) {
        FilterRecord record = convolutionRecord({"", 3, 3, std::vector<float>(9, 1.0f), 9, bias, false, true, 0});
        GpuConvolutionFilter filter(*host, record);
        // Clearing first makes the last source belong to this run. The assertion below also guards
        // back(), which must not be called on an empty list.
        host->fragments.clear();
        host->run(filter, filterTestImage(4, 4, true));
        ASSERT_FALSE(host->fragments.empty());
        EXPECT_EQ(host->fragments.back().find("u_bias") != std::string::npos, bias != 0.0f) << bias;
    }
}

TEST_F(GpuFilterPassesTest, ConvolutionOf36ElementsOrMoreLeavesTheImage)
{
    for (int32_t size : {6, 7}) {
        // With weights of 1 and divisor 1 an applied kernel would add up to 36 or 49 pixels and
        // brighten the picture strongly, so a match with the input shows that it was left out.
        FilterRecord record = convolutionRecord(
            {"", size, size, std::vector<float>(size_t(size * size), 1.0f), 1, 0, false, true, 0});
        GpuConvolutionFilter filter(*host, record);
        const FilterImage input = filterTestImage(5, 4, false);
        EXPECT_LE(largestDifference(host->run(filter, input).image, input), 1) << size;
    }
}

// Blur

TEST_F(GpuFilterPassesTest, GpuBlurPlanHalvesUntilTheRadiusIsAtMost4)
{
    struct Case {
        double blur;
        int32_t quality;
        // The image's extent along the axis, which affects the scale because a halved size is a
        // whole number.
        int32_t size;
        float radius;
        // Halvings needed to bring the radius to 4 or less: 20 goes to 10, 5 and 2.5 in three, and
        // 8.4 goes to 4.2 and 2.1 in two.
        int32_t steps;
        // The full size over the reduced one. This is a power of two for 64, but a size of 5
        // halves to 3 and gives 5 / 3.
        float scale;
    };
    // Quality 1: the radius is half the blur.
    const Case cases[] = {
        {1, 1, 64, 0, 0, 1},      {8, 1, 64, 4, 0, 1},      {9, 1, 64, 4.5f, 1, 2},
        {9, 1, 5, 4.5f, 1, 5.0f / 3}, {40, 1, 64, 20, 3, 8}, {8, 2, 64, 8.4f, 2, 4},
    };
    for (const Case& c : cases) {
        const BlurAxis axis = GpuBlurPlan::planAxis(c.blur, c.quality, 1.0f, c.size);
        EXPECT_FLOAT_EQ(axis.radius, c.radius) << c.blur;
        EXPECT_EQ(axis.steps, c.steps) << c.blur;
        EXPECT_FLOAT_EQ(axis.scale, c.scale) << c.blur;
    }
}

TEST_F(GpuFilterPassesTest, TapCountsFollowTheRadiusRatio)
{
    // The bounds are inclusive, so 2, 4 and 6 keep the lower count and a ratio just above them
    // takes two more taps, one for each side.
    const std::pair<float, int32_t> cases[] = {{0.0f, 0}, {1.0f, 3}, {2.0f, 3}, {2.001f, 5}, {4.0f, 5},
                                               {4.001f, 7}, {6.0f, 7}, {6.001f, 9}};
    for (auto [ratio, taps] : cases)
        EXPECT_EQ(GpuBlurPlan::tapCount(ratio), taps) << ratio;
}

TEST_F(GpuFilterPassesTest, GaussianWeightsAtRadius3MergeIntoTwoPairFetches)
{
    // Five taps make a centre fetch and two fetches on each side, so weights needs three entries
    // and offsets two.
    const BlurAxis axis{3.0f, 0, 1.0f, 5};
    float weights[3];
    float offsets[2];
    GpuBlurPlan::pairWeights(axis, 2, weights, offsets);
    // The curve is exp(-i * i / 2), a standard deviation of 1 at radius 3, for texels 0 to 4 from
    // the centre.
    const double raw[5] = {1, std::exp(-0.5), std::exp(-2.0), std::exp(-4.5), std::exp(-8.0)};
    // Texels 1 to 4 count twice, once per side, so the centre weight plus twice the two pair
    // weights comes to 1.
    const double total = raw[0] + 2 * (raw[1] + raw[2] + raw[3] + raw[4]);
    EXPECT_NEAR(weights[0], raw[0] / total, 1e-6);
    EXPECT_NEAR(weights[1], (raw[1] + raw[2]) / total, 1e-6);
    EXPECT_NEAR(weights[2], (raw[3] + raw[4]) / total, 1e-6);
    // One linear fetch placed between two texels reads both in the ratio of their weights. For
    // texels 1 and 2 that is 1 + 0.135 / 0.742, about 1.18.
    EXPECT_NEAR(offsets[0], 1 + raw[2] / (raw[1] + raw[2]), 1e-5);
    EXPECT_NEAR(offsets[1], 3 + raw[4] / (raw[3] + raw[4]), 1e-5);
}

FilterRecord blurRecord(double blurX, double blurY, int32_t quality)
{
    FilterRecord record;
    record.kind = FilterRecord::kBlur;
    record.blurX = blurX;
    record.blurY = blurY;
    record.quality = quality;
    return record;
}

TEST_F(GpuFilterPassesTest, BlurWithoutRadiusOrQualityGivesTheInput)
{
    struct Case {
        const char* name;
        FilterRecord record;
        int32_t passes;
    };
    // A blur of 1 has radius 0 in the plan, yet still runs the copy, both separable passes and the
    // upscale; only quality 0 cuts the chain to a single pass.
    Case cases[] = {{"quality 0: one copy", blurRecord(10, 10, 0), 1}, {"blur 1 x 1", blurRecord(1, 1, 1), 4}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuBlurFilter filter(*host, c.record);
        // The count carries over from the previous case unless it is reset.
        host->targetsDrawn = 0;
        const FilterImage input = filterTestImage(7, 5, false);
        const FilterTestHost::Result result = host->run(filter, input);
        EXPECT_EQ(host->targetsDrawn, c.passes);
        // Linear fetches at texel centres, within their rounding.
        EXPECT_LE(largestDifference(result.image, input), 2);
        // The output spans exactly the 7 input columns, so a blur without reach adds no margin.
        EXPECT_EQ(result.output.x0, 0.0f);
        EXPECT_EQ(result.output.x1, 7.0f);
    }
}

TEST_F(GpuFilterPassesTest, BoxBlurMatchesTheSeparableSums)
{
    // Radius 2.5: five fetches, two pairs of box taps a side, grown by 3.
    FilterRecord record = blurRecord(5, 5, 1);
    GpuBlurFilter filter(*host, record);
    FilterImage input{6, 6, std::vector<uint32_t>(36, 0)};
    // An opaque block four wide and two high on transparency, near enough to every side for the
    // blur to spill into the margin.
    for (int32_t y = 2; y < 4; ++y)
        for (int32_t x = 1; x < 5; ++x)
            input.pixels[size_t(y * 6 + x)] = 0xffc08040;
    const FilterTestHost::Result result = host->run(filter, input);
    EXPECT_EQ(filter.axisX().taps, 5);
    EXPECT_EQ(result.output.x0, -3.0f);
    EXPECT_LE(largestDifference(result.image, filterSeparableBlur(input, filterBoxWeights(2.5f), 3)), 3);
}

// Programs

TEST_F(GpuFilterPassesTest, ProgramsAreLinkedOncePerDistinctPassProgram)
{
    FilterRecord matrix;
    matrix.kind = FilterRecord::kColorMatrix;
    // Indices 0, 6, 12 and 18 are the diagonal of the four rows of five, which makes the matrix
    // the identity.
    matrix.colorMatrix[0] = matrix.colorMatrix[6] = matrix.colorMatrix[12] = matrix.colorMatrix[18] = 1;
    GpuColorMatrixFilter colours(*host, matrix);
    FilterRecord blurred = blurRecord(5, 5, 1);
    GpuBlurFilter blur(*host, blurred);
    const FilterImage input = filterTestImage(4, 4, true);
    // The second round repeats the same passes and must link nothing new.
    for (int32_t round = 0; round < 2; ++round) {
        host->run(colours, input);
        host->run(blur, input);
    }
    // The matrix; the blur's copy, two separable passes of one tap count, upscale.
    EXPECT_EQ(host->programsLinked(), 1 + 3);
    // One fragment source per linked program: four in all for the five passes of a round, since
    // the blur's two directions share one.
    EXPECT_EQ(host->fragments.size(), 4u);
}

TEST_F(GpuFilterPassesTest, APassWhoseProgramDoesNotLinkIsLeftOut)
{
    // Set before the first run, while no program has been linked that could be reused.
    host->failLinks = true;
    FilterRecord record;
    record.kind = FilterRecord::kColorMatrix;
    GpuColorMatrixFilter filter(*host, record);
    const FilterImage input = filterTestImage(3, 3, true);
    const FilterTestHost::Result result = host->run(filter, input);
    EXPECT_EQ(host->targetsDrawn, 0);
    EXPECT_EQ(host->programsLinked(), 0);
    EXPECT_EQ(result.pixels.xmax, 3) << "the input stays the result";
}

TEST_F(GpuFilterPassesTest, EachKindGetsItsObjectAndKindsPast8None)
{
    // The passes each object runs, by their program keys' low half.
    const std::vector<std::set<uint32_t>> expected{
        {267, 268, 270, 271}, {261, 263, 264}, {267, 268, 270, 271}, {267, 268, 270, 271}, {267, 268, 270, 271},
        {258},                {257},           {267, 268, 270, 271}, {272},                {},
        {}};
    for (int32_t kind = 0; kind <= 10; ++kind) {
        FilterRecord record;
        record.kind = kind;
        record.blurX = record.blurY = 1;
        // Without this the keys of earlier kinds would still be in the set collected below.
        host->programs.clear();
        std::unique_ptr<GpuFilter> filter = GpuFilterFactory::create(*host, record);
        EXPECT_EQ(filter != nullptr, kind <= FilterRecord::kDisplacementMap) << kind;
        if (filter)
            host->run(*filter, filterTestImage(4, 4, true));
        // A set holds each key once, so the blur's four passes appear as three entries.
        std::set<uint32_t> passes;
        for (uint32_t key : host->programs.passKeys())
            passes.insert(key & 0xffff);
        EXPECT_EQ(passes, expected[size_t(kind)]) << kind;
    }
}

} // namespace
} // namespace coreplayer
