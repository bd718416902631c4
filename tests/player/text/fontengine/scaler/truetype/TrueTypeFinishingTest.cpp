#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/truetype/ScalerFrameFonts.h"

namespace fontengine::test {
namespace truetype_finishing_test {

constexpr int32_t kOne = 0x10000;

struct FinishingScaler {
    FinishingScaler(std::vector<uint8_t> bytes, int32_t mode, int32_t flags) : face(std::move(bytes))
    {
        scaler = createGlyphScaler(&memory, &error, face.font, &output, mode, flags);
    }
    ~FinishingScaler()
    {
        destroyGlyphScaler(scaler);
        output.free(&output, outline.words);
        output.free(&output, bitmap.pixels);
    }
    std::vector<int32_t> words(uint32_t glyph, const GlyphTransform& t)
    {
        renderGlyphOutline(scaler, &error, glyph, t, &outline);
        return {outline.words, outline.words + outline.wordCount};
    }

    OpenedFont face;
    TestClient memory, output;
    int32_t error = 0;
    GlyphScaler* scaler = nullptr;
    GlyphOutline outline;
    GlyphBitmap bitmap;
};

// A contour of off-curve points only starts at the midpoint of its first
// and last points and curves back there.
TEST(TrueTypeFinishing, OffCurveContourStartsAtAMidpoint)
{
    FrameFont font;
    font.unitsPerEm = 1000;
    font.glyphs = {simpleGlyph({{{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}}})};
    FinishingScaler run(font.build(), GlyphScaler::kGrey, 0);
    ASSERT_NE(run.scaler, nullptr);
    setCurveMode(run.scaler, &run.error, OutlineCollector::kQuadratic);
    const std::vector<int32_t> w = run.words(0, {1000 * kOne, 0, 0, 1000 * kOne, 0, 0});
    ASSERT_EQ(run.error, 0);
    // move (50, 0), then four curves, the last ending at the start.
    ASSERT_EQ(w.size(), 3u + 4 * 5);
    EXPECT_EQ(w[0], PathElement::kMove);
    EXPECT_EQ(w[1], 50 * kOne);
    EXPECT_EQ(w[2], 0);
    for (size_t i = 3; i < w.size(); i += 5)
        EXPECT_EQ(w[i], PathElement::kQuadratic) << i;
    EXPECT_EQ(w[w.size() - 2], 50 * kOne);
    EXPECT_EQ(w[w.size() - 1], 0);
}

// Upright hinted glyphs start on a whole pixel; a turned one keeps its
// fractional origin, since the hinting grid does not follow it.
TEST(TrueTypeFinishing, ATurnedGlyphKeepsItsOrigin)
{
    FinishingScaler run(readFile(FONTENGINE_DEJAVU_SANS), GlyphScaler::kMono, GlyphScaler::kHinting);
    ASSERT_NE(run.scaler, nullptr);
    const int32_t cosine = int32_t(std::lround(12 * kOne * std::cos(M_PI / 6)));
    const int32_t sine = int32_t(std::lround(12 * kOne * std::sin(M_PI / 6)));
    for (bool turned : {false, true}) {
        const int32_t a = turned ? cosine : 12 * kOne, b = turned ? sine : 0;
        const std::vector<int32_t> atZero = run.words(36, {a, b, -b, a, 0, 0});
        const std::vector<int32_t> shifted = run.words(36, {a, b, -b, a, kOne / 4, 0});
        ASSERT_EQ(run.error, 0);
        ASSERT_EQ(atZero.size(), shifted.size());
        EXPECT_EQ(shifted[1] - atZero[1], turned ? kOne / 4 : 0) << turned;
    }
}

// The density check of the oversampled modes stops above 32 pixels.
TEST(TrueTypeFinishing, DensityIsMeasuredUpTo32Pixels)
{
    FinishingScaler run(readFile(FONTENGINE_DEJAVU_SANS), GlyphScaler::kGrey, GlyphScaler::kHinting);
    ASSERT_NE(run.scaler, nullptr);
    for (int32_t ppem : {32, 33}) {
        run.scaler->truetype.resultFlags = 0;
        renderGlyphBitmap(run.scaler, &run.error, 36, {ppem * kOne, 0, 0, -ppem * kOne, 0, 0}, &run.bitmap);
        ASSERT_EQ(run.error, 0);
        EXPECT_EQ((run.scaler->truetype.resultFlags & 0xFF) != 0, ppem <= 32) << ppem;
    }
}

// In the oversampled modes the advance lands on the subpixel grid.
TEST(TrueTypeFinishing, OversampledAdvancesAreEighthsOfAPixel)
{
    FinishingScaler run(readFile(FONTENGINE_DEJAVU_SANS), GlyphScaler::kGrey, GlyphScaler::kHinting);
    ASSERT_NE(run.scaler, nullptr);
    for (uint32_t glyph : {36u, 68u, 72u, 85u}) {
        renderGlyphBitmap(run.scaler, &run.error, glyph, {13 * kOne, 0, 0, -13 * kOne, 0, 0}, &run.bitmap);
        ASSERT_EQ(run.error, 0);
        EXPECT_EQ(run.bitmap.penX % (kOne / 8), 0) << glyph;
    }
}

} // namespace truetype_finishing_test
} // namespace fontengine::test

namespace fontengine::test {
namespace truetype_emboldening_test {

// Synthetic emboldening of a square of 100 units at one unit a pixel: the
// vertical edges move out by half the strength, the top by all of it, the
// bottom stays; a square drawn the other way round comes out the same.
TEST(TrueTypeEmboldening, ASquareGrowsOutwardWhicheverWayItWinds)
{
    const std::vector<GlyphPoint> clockwise = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    const std::vector<GlyphPoint> counterClockwise = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (const auto* contour : {&clockwise, &counterClockwise}) {
        FrameFont font;
        font.glyphs = {simpleGlyph({*contour})};
        OpenedFont face(font.build());
        TestClient memory, output;
        int32_t error = 0;
        GlyphScaler* scaler = createGlyphScaler(&memory, &error, face.font, &output, GlyphScaler::kGrey, 0);
        ASSERT_NE(scaler, nullptr);
        scaler->emboldenX = scaler->emboldenY = 10 << 16;
        GlyphOutline outline;
        renderGlyphOutline(scaler, &error, 0, {1000 << 16, 0, 0, 1000 << 16, 0, 0}, &outline);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(outline.xMin, -5 << 16);
        EXPECT_EQ(outline.xMax, 105 << 16);
        EXPECT_EQ(outline.yMin, 0);
        EXPECT_EQ(outline.yMax, 110 << 16);
        output.free(&output, outline.words);
        destroyGlyphScaler(scaler);
    }
}

} // namespace truetype_emboldening_test
} // namespace fontengine::test
