// Gradient spans: the spread of ramp indices, and the span generators
// against the single-pixel forms over random matrices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "player/render/raster/GradientSpans.h"
#include "tests/player/render/raster/GradientTestContext.h"

namespace coreplayer {
namespace {

constexpr uint8_t kPad = 0;
constexpr uint8_t kReflect = 4;
constexpr uint8_t kRepeat = 8;

// Black to white: entry i holds i in every colour byte (256 holds 255).
const GradientStops kGrey = gradientStops({{0, 0xff000000}, {255, 0xffffffff}});

// Entry i of the byte ramp made to hold i itself, 256 included, in its
// blue and green bytes.
void numberRampEntries(RColor& fill)
{
    uint32_t* ramp = fill.gradient()->cachedRamp->ramp;
    for (uint32_t i = 0; i < uint32_t(RampEntry::kSize); ++i)
        ramp[i] = 0xff000000 | i;
}

int32_t entryNumber(const WidePixel& pixel)
{
    return pixel.green * 256 + pixel.blue;
}

TEST(GradientSpansTest, SpreadsMapRampPositionsToEntries)
{
    struct Case {
        int32_t t;
        uint8_t mode;
        int32_t index;
    };
    const Case cases[] = {
        {256, kPad, 256},     {256, kReflect, 255}, {256, kRepeat, 0},    {0x1ff, kReflect, 0},
        {0x100, kReflect, 255}, {300, kRepeat, 44},  {-1, kPad, 0},       {-1, kRepeat, 255},
        {-1, kReflect, 0},    {1000, kPad, 256},    {12, kPad | 1, 12},   {0x2ff, kReflect | 1, 0xff},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spreadGradientIndex(c.t, c.mode), c.index) << "t " << c.t << " mode " << int(c.mode);
    EXPECT_DOUBLE_EQ(gradientSpreadFloat(kPad, 1.5), 1.0);
    EXPECT_DOUBLE_EQ(gradientSpreadFloat(kPad, -0.5), 0.0);
    EXPECT_DOUBLE_EQ(gradientSpreadFloat(kRepeat, 1.25), 0.25);
    EXPECT_DOUBLE_EQ(gradientSpreadFloat(kRepeat, -0.25), 0.75);
    EXPECT_DOUBLE_EQ(gradientSpreadFloat(kReflect, 1.25), 0.75);
    EXPECT_DOUBLE_EQ(gradientSpreadFloat(kReflect, -0.25), 0.25);
    EXPECT_DOUBLE_EQ(gradientSpreadFloat(kReflect, 2.25), 0.25);
}

TEST(GradientSpansTest, PadLinearSpansReachTheLastEntryAtTheSquaresEdge)
{
    struct Case {
        int32_t tx;
        int32_t a;
        int32_t firstEntry;
    };
    // a below 256 never moves along the row: one lookup for the span.
    const Case cases[] = {{0x408000, 0, 256}, {0x3f8000, 100, 255}, {-0x400001, 0, 0}, {-0x800000, 0, 0},
                          {0, 0x10000, 128}};
    for (const Case& c : cases) {
        GradientTestContext test(4);
        MATRIX m;
        m.a = c.a;
        m.tx = c.tx;
        RColor fill;
        test.setUp(fill, GradientFill::kLinear, kPad, 0, m, kGrey);
        numberRampEntries(fill);
        std::vector<WidePixel> out(4);
        linearGradientSpan(fill, 0, 4, out.data());
        EXPECT_EQ(entryNumber(out[0]), c.firstEntry) << "tx " << c.tx;
        if (c.a < 256)
            EXPECT_EQ(entryNumber(out[3]), c.firstEntry);
    }
}

TEST(GradientSpansTest, FocalPointsLimitToTwoHundredFiftyOf256)
{
    RColor fill;
    MATRIX identity;
    fill.setGradient(nullptr, false, 0, 0x100, identity, kGrey);
    EXPECT_EQ(fill.gradient()->focalPoint, -256) << "a signed nine-bit field";
    EXPECT_EQ(fill.gradient()->type, GradientFill::kFocalRadial);
    EXPECT_DOUBLE_EQ(gradientFocus(*fill.gradient()), -0.9765625);
    fill.gradient()->focalPoint = 300;
    EXPECT_DOUBLE_EQ(gradientFocus(*fill.gradient()), 250 / 256.0);
    fill.gradient()->type = GradientFill::kRadial;
    EXPECT_DOUBLE_EQ(gradientFocus(*fill.gradient()), 0) << "a radial fill has its focus at the centre";
}

TEST(GradientSpansTest, TheByteRadialSpanIgnoresTheSpread)
{
    GradientTestContext test(4);
    MATRIX m;
    m.a = 0x1000000;
    m.tx = -0x600000;
    RColor repeat;
    test.setUp(repeat, GradientFill::kRadial, kRepeat, 0, m, kGrey);
    numberRampEntries(repeat);
    test.context().setRow(0);
    std::vector<WidePixel> out(128);
    radialGradientSpan(repeat, 0, 128, out.data());
    // Four ramp steps per pixel, from one and a half radii out through the
    // centre.
    EXPECT_EQ(entryNumber(out[0]), 255) << "beyond the circle: capped as if padded";
    EXPECT_EQ(entryNumber(out[64]), 128);
    EXPECT_EQ(entryNumber(out[96]), 0);
    EXPECT_EQ(entryNumber(out[127]), 124);
    repeat.pixelColor(0);
    EXPECT_EQ(entryNumber(repeat.color()), 128) << "the single pixel repeats";
}

// Random matrices whose row steps are whole gradient units, so that stepping
// and mapping each pixel agree, over rows longer than a ramp.
class RandomGradients {
public:
    explicit RandomGradients(uint32_t seed) : m_random(seed) {}

    MATRIX matrix()
    {
        MATRIX m;
        m.a = step();
        m.b = step();
        m.c = int32_t(uniform(-0x1000000, 0x1000000));
        m.d = int32_t(uniform(-0x1000000, 0x1000000));
        m.tx = int32_t(uniform(-0x800000, 0x800000));
        m.ty = int32_t(uniform(-0x800000, 0x800000));
        return m;
    }
    int32_t uniform(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(m_random); }

private:
    int32_t step() { return uniform(-0x10000, 0x10000) * 256; }

    std::mt19937 m_random;
};

struct SpanRun {
    int32_t y;
    int32_t x0;
    int32_t x1;
};

SpanRun randomRun(RandomGradients& random)
{
    const int32_t x0 = random.uniform(-200, 200);
    return SpanRun{random.uniform(0, GradientTestContext::kSide - 1), x0, x0 + random.uniform(257, 700)};
}

std::vector<WidePixel> pixelsOf(RColor& fill, const SpanRun& run)
{
    std::vector<WidePixel> out;
    for (int32_t x = run.x0; x < run.x1; ++x) {
        fill.pixelColor(x);
        out.push_back(fill.color());
    }
    return out;
}

using SpanGenerator = void (*)(RColor&, int32_t, int32_t, WidePixel*);

struct SpanCase {
    const char* name;
    int32_t type;
    SpanGenerator generator;
    int32_t factor;
    uint8_t mode;
    // How far a channel may stray from the single-pixel form.
    int32_t tolerance;
};

// The incremental forms (forward differences and Newton steps) may land one
// step from the exact ones, the byte radial span two: it squares positions
// truncated to whole ramp steps where the single pixel measures an
// approximate length. The linear forms are exact.
TEST(GradientSpansTest, SpansMatchTheSinglePixelForms)
{
    const SpanCase cases[] = {
        {"byte linear pad", GradientFill::kLinear, linearGradientSpan, 4, kPad, 0},
        {"byte linear reflect", GradientFill::kLinear, linearGradientSpan, 4, kReflect, 0},
        {"byte linear repeat", GradientFill::kLinear, linearGradientSpan, 4, kRepeat, 0},
        {"byte radial", GradientFill::kRadial, radialGradientSpan, 4, kPad, 2},
        {"byte focal pad", GradientFill::kFocalRadial, focalGradientSpan, 4, kPad, 1},
        {"byte focal reflect", GradientFill::kFocalRadial, focalGradientSpan, 2, kReflect, 1},
        {"float linear pad", GradientFill::kLinear, linearGradientSpanFloat, 8, kPad, 0},
        {"float linear reflect", GradientFill::kLinear, linearGradientSpanFloat, 8, kReflect, 0},
        {"float linear repeat, linear RGB", GradientFill::kLinear, linearGradientSpanFloat, 16, kRepeat | 1, 0},
        {"float radial", GradientFill::kRadial, radialGradientSpanFloat, 8, kPad, 1},
        {"float focal reflect", GradientFill::kFocalRadial, radialGradientSpanFloat, 16, kReflect, 1},
    };
    RandomGradients random(48);
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t trial = 0; trial < 40; ++trial) {
            GradientTestContext test(c.factor);
            RColor fill;
            const int32_t focal = c.type == GradientFill::kFocalRadial ? random.uniform(-256, 256) : 0;
            test.setUp(fill, c.type, c.mode, focal, random.matrix(), kGrey);
            const SpanRun run = randomRun(random);
            test.context().setRow(run.y);
            std::vector<WidePixel> span(size_t(run.x1 - run.x0));
            c.generator(fill, run.x0, run.x1, span.data());
            const std::vector<WidePixel> pixels = pixelsOf(fill, run);
            int32_t worst = 0;
            for (size_t i = 0; i < span.size(); ++i) {
                worst = std::max({worst, std::abs(span[i].red - pixels[i].red),
                                  std::abs(span[i].alpha - pixels[i].alpha)});
            }
            EXPECT_LE(worst, c.tolerance) << "trial " << trial << " row " << run.y << " from " << run.x0;
        }
    }
}

// A float ramp premultiplies by (alpha + 1) / 256 and the dither lifts
// colour and alpha alike, so a colour channel can come out a level above its
// alpha: over white it would then sum past 255 and wrap to black. White from
// alpha 0 to 255 across the row, over all eight dither rows.
TEST(GradientSpansTest, FloatSpansKeepEveryColourChannelWithinItsAlpha)
{
    const GradientStops fading = gradientStops({{0, 0x00ffffff}, {255, 0xffffffff}});
    MATRIX m;
    m.a = 1 << 25;
    m.d = 1 << 25;
    m.tx = -(1 << 22);
    m.ty = -(1 << 22);
    const struct {
        const char* name;
        int32_t type;
        SpanGenerator generator;
    } cases[] = {
        {"linear", GradientFill::kLinear, linearGradientSpanFloat},
        {"radial", GradientFill::kRadial, radialGradientSpanFloat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GradientTestContext test(8);
        RColor fill;
        test.setUp(fill, c.type, kPad, 0, m, fading);
        for (int32_t y = 0; y < 8; ++y) {
            test.context().setRow(y);
            std::vector<WidePixel> span(GradientTestContext::kSide);
            c.generator(fill, 0, GradientTestContext::kSide, span.data());
            const std::vector<WidePixel> pixels = pixelsOf(fill, SpanRun{y, 0, GradientTestContext::kSide});
            for (int32_t x = 0; x < GradientTestContext::kSide; ++x) {
                for (const WidePixel& p : {span[size_t(x)], pixels[size_t(x)]}) {
                    ASSERT_LE(std::max({p.red, p.green, p.blue}), p.alpha) << "pixel " << x << " row " << y;
                    WidePixel white = WidePixel::fromWord(0xffffffff);
                    blendOverRow(&p, &white, 1);
                    EXPECT_GE(white.red, 254) << "over white, pixel " << x << " row " << y;
                }
            }
        }
    }
}

// The exact root of a span that meets the focal point is 0, from which no
// Newton step can start.
TEST(GradientSpansTest, AFocalSpanThroughItsFocalPointStaysOnTheRamp)
{
    GradientTestContext test(4);
    MATRIX m;
    m.a = 0x1000000;
    m.tx = -32 * 0x10000;
    RColor fill;
    // Pixel 32 is the focus, with an exact root; Newton steps follow it.
    test.setUp(fill, GradientFill::kFocalRadial, kPad, 0, m, kGrey);
    const SpanRun run{0, 0, 48};
    test.context().setRow(0);
    std::vector<WidePixel> span(48);
    focalGradientSpan(fill, 0, 48, span.data());
    const std::vector<WidePixel> pixels = pixelsOf(fill, run);
    for (size_t i = 0; i < span.size(); ++i)
        EXPECT_NEAR(span[i].red, pixels[i].red, 1) << "pixel " << i;
}

} // namespace
} // namespace coreplayer
