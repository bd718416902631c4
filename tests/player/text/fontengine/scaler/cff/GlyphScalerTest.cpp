/*
 * Exercises the glyph scaler through its public calls and then its parts: transform decomposition,
 * the darkening curve, stem width estimates and blue zones. Most tests share a fixture that opens
 * FreeSans, creates a grey scaler with no flags and keeps one outline and one bitmap, which
 * successive renders overwrite. Scaler memory and rendered output come from two separate clients,
 * so a leak in the scaler shows up apart from buffers the caller owns. Several tests reach into
 * the scaler's CFF state, either to read what a render left there or to change the font's values
 * before the next set-up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/font/BuiltinFont.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/cff/CffGlyphRun.h"

namespace fontengine {
namespace glyph_scaler_test {

// 1.0 in 16.16, the format of transforms, pens and outline bounds.
constexpr int32_t kOne = 0x10000;

// FreeSans with a scaler over it and the caller's buffers.
class ScalerFixture : public ::testing::Test {
protected:
    // The face is already open here, from its member initializer. A failed ASSERT in SetUp keeps
    // the test body from running, so the tests can use scaler without checking it.
    void SetUp() override
    {
        ASSERT_NE(face.font, nullptr);
        scaler = createGlyphScaler(&memory, &error, face.font, &output, GlyphScaler::kGrey, 0);
        ASSERT_NE(scaler, nullptr) << std::hex << error;
    }
    void TearDown() override
    {
        // The scaler goes first, since its own blocks come from memory and the count below has to
        // reach zero. The outline and bitmap buffers belong to output and are returned separately.
        destroyGlyphScaler(scaler);
        output.free(&output, outline.words);
        output.free(&output, bitmap.pixels);
        EXPECT_EQ(memory.liveBlocks(), 0u);
    }

    // The y scale is negative because font units run upward and bitmap rows downward. ppem is in
    // whole pixels, but tx and ty are already 16.16.
    static GlyphTransform scaleBy(int32_t ppem, int32_t tx = 0, int32_t ty = 0)
    {
        return {ppem * kOne, 0, 0, -ppem * kOne, tx, ty};
    }
    // A copy, because the next render reuses outline; comparing two glyphs needs both sets of
    // words at once.
    std::vector<int32_t> words() const { return {outline.words, outline.words + outline.wordCount}; }

    test::OpenedFont face{test::readFile(FONTENGINE_FREESANS)};
    test::TestClient memory;
    test::TestClient output;
    int32_t error = 0;
    GlyphScaler* scaler = nullptr;
    GlyphOutline outline;
    GlyphBitmap bitmap;
};

TEST_F(ScalerFixture, TransformLimits)
{
    // A coefficient may reach 2000 (0x07D00000) and a translation 24000 (0x5DC00000), both
    // inclusive and in either direction. The first row sits on the limits, and each later row
    // exceeds one of them by a single 1/65536.
    const struct {
        GlyphTransform transform;
        int32_t error;
    } cases[] = {
        {{0x07D00000, 0, 0, 0x07D00000, 0x5DC00000, -0x5DC00000}, 0},
        {{0x07D00001, 0, 0, 16 * kOne, 0, 0}, 0x01203111},
        {{16 * kOne, 0, -0x07D00001, 16 * kOne, 0, 0}, 0x01203111},
        {{16 * kOne, 0, 0, 16 * kOne, 0x5DC00001, 0}, 0x01203111},
        {{16 * kOne, 0, 0, 16 * kOne, 0, -0x5DC00001}, 0x01203111},
    };
    for (const auto& c : cases) {
        error = 0;
        renderGlyphOutline(scaler, &error, 36, c.transform, &outline);
        EXPECT_EQ(uint32_t(error), uint32_t(c.error));
        error = 0;
        renderGlyphBitmap(scaler, &error, 36, c.transform, &bitmap);
        EXPECT_EQ(uint32_t(error), uint32_t(c.error));
        // A refused transform clears the counts, bounds and sizes left by the row before it, while
        // the pen is set to the translation, as though the glyph had no advance.
        if (c.error) {
            EXPECT_EQ(outline.wordCount, 0);
            EXPECT_EQ(outline.moveCount + outline.lineCount + outline.cubicCount, 0);
            EXPECT_EQ(outline.xMax, 0);
            EXPECT_EQ(outline.penX, c.transform.tx);
            EXPECT_EQ(outline.penY, c.transform.ty);
            EXPECT_EQ(bitmap.width + bitmap.height + bitmap.rowBytes, 0);
            EXPECT_EQ(bitmap.penX, c.transform.tx);
        }
    }
    // The scaler still works after the failures.
    error = 0;
    renderGlyphOutline(scaler, &error, 36, scaleBy(16), &outline);
    EXPECT_EQ(error, 0);
    EXPECT_GT(outline.wordCount, 0);
}

TEST_F(ScalerFixture, SettingsAboveRangeChangeNothing)
{
    setRenderMode(scaler, &error, 3);
    EXPECT_EQ(uint32_t(error), 0x034E3103u);
    error = 0;
    setRenderFlags(scaler, &error, 16);
    EXPECT_EQ(uint32_t(error), 0x03703103u);
    error = 0;
    setCurveMode(scaler, &error, 4);
    EXPECT_EQ(uint32_t(error), 0x03613103u);
    // The values given at creation are still in force after the three refusals.
    EXPECT_EQ(scaler->renderMode, GlyphScaler::kGrey);
    EXPECT_EQ(scaler->renderFlags, 0);
    EXPECT_EQ(scaler->curveMode, 0);
}

TEST_F(ScalerFixture, GlyphIdsUseSixteenBitsAndFallBackToNotdef)
{
    // Returns a copy of the words, so two calls can stand in one comparison.
    auto outlineOf = [&](uint32_t id) {
        renderGlyphOutline(scaler, &error, id, scaleBy(20), &outline);
        return words();
    };
    // Only the low 16 bits count: 0x10005 is glyph 5. The glyph count is the first id past the end
    // and draws glyph 0; the last comparison shows that glyphs 5 and 0 do differ.
    EXPECT_EQ(outlineOf(0x10005), outlineOf(5));
    EXPECT_EQ(outlineOf(getGlyphCount(scaler)), outlineOf(0));
    EXPECT_NE(outlineOf(5), outlineOf(0));
    EXPECT_EQ(error, 0);
}

TEST_F(ScalerFixture, ASpaceHasNoPointsButAnAdvance)
{
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face ftFace;
    ASSERT_EQ(FT_New_Face(library, FONTENGINE_FREESANS, 0, &ftFace), 0);
    // FreeType is used only to look up the glyph id of the space and is closed before the scaler
    // runs.
    const uint32_t space = FT_Get_Char_Index(ftFace, ' ');
    FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
    ASSERT_NE(space, 0u);
    renderGlyphOutline(scaler, &error, space, scaleBy(10, 5 * kOne, 7 * kOne), &outline);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(outline.wordCount, 0);
    // The OR is zero only when all four bounds are, so the translation must not leak into the box
    // of an empty glyph.
    EXPECT_EQ(outline.xMin | outline.yMin | outline.xMax | outline.yMax, 0);
    EXPECT_GT(outline.penX, 5 * kOne);
    EXPECT_EQ(outline.penY, 7 * kOne);
    renderGlyphBitmap(scaler, &error, space, scaleBy(10, 5 * kOne, 7 * kOne), &bitmap);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(bitmap.width, 0);
    EXPECT_EQ(bitmap.height, 0);
    EXPECT_EQ(bitmap.penX, outline.penX);
}

TEST_F(ScalerFixture, LcdBitmapsCountWholePixels)
{
    setRenderMode(scaler, &error, GlyphScaler::kLcd);
    // Whole, third and half pixel positions, and one just past a whole pixel, move the glyph
    // across the subpixel grid. Whatever the shift, a row must hold three bytes for each whole
    // pixel.
    for (int32_t tx : {0, kOne / 3, kOne / 2, 7 * kOne + 100}) {
        renderGlyphBitmap(scaler, &error, 36, scaleBy(13, tx, 20 * kOne), &bitmap);
        ASSERT_EQ(error, 0);
        EXPECT_GT(bitmap.width, 0);
        EXPECT_EQ(bitmap.rowBytes, 3 * bitmap.width);
        EXPECT_LE(bitmap.left, tx >> 16);
    }
}

TEST_F(ScalerFixture, MonoBitmapsPackEightPixelsABytes)
{
    setRenderMode(scaler, &error, GlyphScaler::kMono);
    renderGlyphBitmap(scaler, &error, 36, scaleBy(24), &bitmap);
    ASSERT_EQ(error, 0);
    // Rows are rounded up to whole bytes and padded no further: 17 pixels take 3 bytes.
    EXPECT_EQ(bitmap.rowBytes, (bitmap.width + 7) / 8);
}

TEST_F(ScalerFixture, TheGlyphCachesVectorSettingsGiveQuadraticOutlines)
{
    setRenderMode(scaler, &error, GlyphScaler::kLcd);
    setRenderFlags(scaler, &error, GlyphScaler::kHinting);
    setCurveMode(scaler, &error, OutlineCollector::kQuadratic);
    // The third coefficient, 3 against a scale of 20, makes the outline slanted.
    const GlyphTransform glyphMatrix{20 * kOne, 0, 3 * kOne, -20 * kOne, 0, 0};
    renderGlyphOutline(scaler, &error, 36, glyphMatrix, &outline);
    ASSERT_EQ(error, 0);
    EXPECT_GT(outline.quadCount, 0);
    EXPECT_EQ(outline.cubicCount, 0);
    // Each element is a type word followed by its x, y pairs: 3 words for a move or a line, 5 for
    // a quadratic. A wrong length would land the walk on a coordinate, which the range check is
    // there to catch.
    for (int32_t i = 0; i < outline.wordCount;) {
        const int32_t type = outline.words[i];
        ASSERT_TRUE(type >= PathElement::kMove && type <= PathElement::kQuadratic) << i;
        i += 1 + 2 * (type == PathElement::kQuadratic ? 2 : 1);
    }
}

TEST(BuiltinFontNotdef, IsABoxOf500By700Units)
{
    test::OpenedFont face(std::vector<uint8_t>(kBuiltinFontData, kBuiltinFontData + kBuiltinFontLength));
    ASSERT_NE(face.font, nullptr);
    test::TestClient memory, output;
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(&memory, &error, face.font, &output, GlyphScaler::kGrey, 0);
    ASSERT_NE(scaler, nullptr);
    GlyphOutline outline;
    // At 1000 ppem a font unit is a pixel.
    renderGlyphOutline(scaler, &error, 0, {1000 * kOne, 0, 0, 1000 * kOne, 0, 0}, &outline);
    EXPECT_EQ(error, 0);
    // 64 in 16.16 is about a thousandth of a pixel.
    EXPECT_NEAR(outline.xMax - outline.xMin, 500 * kOne, 64);
    EXPECT_NEAR(outline.yMax - outline.yMin, 700 * kOne, 64);
    EXPECT_EQ(outline.moveCount, 5); // the box and its four triangles
    output.free(&output, outline.words);
    destroyGlyphScaler(scaler);
}

TEST(TransformDecomposition, QuarterTurnsAreExact)
{
    // The matrix splits into an upright scale with skew, S, and a turn, R. Here both scales are 12
    // and the signs move into R: 12 × r10 gives back the 12 and 12 × r01 the -12.
    const DecomposedTransform t = decomposeTransform(0, 12 * kOne, -12 * kOne, 0, 1);
    EXPECT_EQ(t.sx, 12 * kOne);
    EXPECT_EQ(t.sy, 12 * kOne);
    EXPECT_EQ(t.kx, 0);
    EXPECT_EQ(t.r00, 0);
    EXPECT_EQ(t.r01, -kOne);
    EXPECT_EQ(t.r10, kOne);
    EXPECT_EQ(t.r11, 0);

    // A y flip keeps S upright and turns R.
    const DecomposedTransform flip = decomposeTransform(10 * kOne, 0, 0, -10 * kOne, 3);
    EXPECT_EQ(flip.sy, 10 * kOne);
    EXPECT_EQ(flip.r11, -kOne);
    // The last argument comes out as a factor of r00: with 3 the expected 1 becomes 3.
    EXPECT_EQ(flip.r00, 3 * kOne);

    // Forty-five degrees at 10 ppem.
    const int32_t c = 463410; // 10 × cos 45°, 16.16
    // The scale is the length of (c, c), which is 10, and r00 is cos 45° in 16.16, 46341. The
    // slack of 2 allows for rounding.
    const DecomposedTransform turned = decomposeTransform(c, c, -c, c, 1);
    EXPECT_NEAR(turned.sx, 10 * kOne, 2);
    EXPECT_NEAR(turned.sy, 10 * kOne, 2);
    EXPECT_NEAR(turned.kx, 0, 2);
    EXPECT_NEAR(turned.r00, 46341, 2);
}

TEST(CffDarkening, AmountsAlongTheCurve)
{
    // The curve gives a widening in thousandths of an em, and the result is half of it: 25 becomes
    // 12.5. g is ppem times stem and picks the piece of the curve. At 24 ppem, 963/24 - 30.975 =
    // 9.15, halved to 4.575. Emboldening is halved too, and counts even when darkening is not
    // requested.
    const struct {
        int32_t ppem, stem;
        bool requested;
        int32_t bolden;
        double expected; // character-space units
    } cases[] = {
        {12, 75, true, 0, 12.5},          // g = 900: 525/12 - 0.25 × 75 = 25 per thousand
        {4, 75, true, 0, 50.0},           // g = 300: 400/4
        {14, 75, true, 0, 275.0 / 28},    // g = 1050
        {24, 75, true, 0, (963.0 / 24 - 0.413 * 75) / 2},
        {32, 75, true, 0, 0.0},           // g = 2400
        {12, 75, false, 0, 0.0},
        {12, 75, false, 30 * kOne, 15.0}, // emboldening alone
    };
    for (const auto& c : cases) {
        const int32_t amount = cffDarkening(kOne, c.ppem * kOne, c.stem * kOne, c.bolden, c.requested);
        EXPECT_NEAR(amount / 65536.0, c.expected, 0.01) << c.ppem;
    }
    // 654 is just under 0.01 in 16.16. With so small a first argument the amount is zero, where
    // 1.0 gave 12.5 in the first row above.
    EXPECT_EQ(cffDarkening(654, 12 * kOne, 75 * kOne, 0, true), 0);
}

TEST_F(ScalerFixture, StemWidthEstimatesAndDarkeningSetUp)
{
    // A reference into the open font, so the assignments below change what the next set-up reads.
    // setUpOnce is cleared after each such change to have the estimates worked out again.
    CffPrivate& p = scaler->cff.font->priv;
    // Without a stdVW the x stem is taken as 75. The y stem comes out as 75 or 110 rather than as
    // stdHW itself: 30 beside a stdVW of 80 gives 75, while 50 gives 110.
    const struct {
        int32_t stdHW, stdVW;
        int32_t stemX, stemY;
    } cases[] = {
        {-1, 0, 75, 110},
        {30, 80, 80, 75},
        {50, 80, 80, 110},
    };
    setRenderFlags(scaler, &error, GlyphScaler::kStemDarkening);
    for (const auto& c : cases) {
        p.stdHW = c.stdHW * kOne;
        p.stdVW = c.stdVW * kOne;
        scaler->cff.setUpOnce = 0;
        setUpCffSize(scaler, 36, scaleBy(12), 1);
        EXPECT_NEAR(scaler->cff.stemWidthX, c.stemX * kOne, 2) << c.stdHW;
        EXPECT_NEAR(scaler->cff.stemWidthY, c.stemY * kOne, 2) << c.stdHW;
    }
    // 12 ppem, 75-unit x stem, 1000-unit font.
    p.stdVW = 0;
    scaler->cff.setUpOnce = 0;
    setUpCffSize(scaler, 36, scaleBy(12), 1);
    EXPECT_NEAR(scaler->cff.darkenX / 65536.0, 12.5, 0.01);
    EXPECT_EQ(scaler->cff.darkeningActive, 1);
    // Below 4 ppem the curve is read at 4.
    scaler->cff.setUpOnce = 0;
    setUpCffSize(scaler, 36, scaleBy(2), 1);
    // The same amount as the 4 ppem row of the curve test: 400/4, halved.
    EXPECT_NEAR(scaler->cff.darkenX / 65536.0, 50.0, 0.01);
    // Without the request nothing is darkened.
    setRenderFlags(scaler, &error, 0);
    // setUpOnce is not cleared here: the change of flags alone must be enough to drop the
    // darkening.
    setUpCffSize(scaler, 36, scaleBy(12), 1);
    EXPECT_EQ(scaler->cff.darkenX, 0);
    EXPECT_EQ(scaler->cff.darkenY, 0);
    EXPECT_EQ(scaler->cff.darkeningActive, 0);
    // A very heavy stem at a huge size.
    p.stdVW = 2000 * kOne;
    scaler->cff.setUpOnce = 0;
    // Stem times ppem is 4,000,000 here, far beyond what 16.16 can hold.
    setUpCffSize(scaler, 36, scaleBy(2000), 1);
    EXPECT_EQ(scaler->cff.monoThreshold, 128);
}

TEST_F(ScalerFixture, DarkenedGlyphsGrowAndStayClosed)
{
    setCurveMode(scaler, &error, OutlineCollector::kCubic);
    renderGlyphOutline(scaler, &error, 36, scaleBy(12), &outline);
    // Kept now, because the darkened render below overwrites outline.
    const int32_t plainWidth = outline.xMax - outline.xMin;
    setRenderFlags(scaler, &error, GlyphScaler::kStemDarkening);
    renderGlyphOutline(scaler, &error, 36, scaleBy(12), &outline);
    ASSERT_EQ(error, 0);
    EXPECT_GT(outline.xMax - outline.xMin, plainWidth);
    EXPECT_EQ(scaler->cff.reverse, 0);
}

TEST_F(ScalerFixture, FailedCharstringsLeaveThePenWhereItWas)
{
    error = 0;
    // A translation other than zero tells a pen left at its start from one that was merely
    // cleared.
    const GlyphTransform t = scaleBy(16, 3 * kOne, 4 * kOne);
    scaler->cff.font->charStrings.count = 0; // every glyph id now lies beyond the INDEX
    renderGlyphOutline(scaler, &error, 36, t, &outline);
    EXPECT_NE(error, 0);
    EXPECT_EQ(outline.penX, t.tx);
    EXPECT_EQ(outline.wordCount, 0);
    renderGlyphBitmap(scaler, &error, 36, t, &bitmap);
    EXPECT_EQ(bitmap.width, 0);
    EXPECT_EQ(bitmap.penY, t.ty);
}

TEST_F(ScalerFixture, BlueZonesFollowTheSizeAndTheDarkeningRequest)
{
    // A reference, so each check sees the zones as the latest render left them.
    const BlueZones& zones = scaler->cff.blueZones;
    renderGlyphOutline(scaler, &error, 36, scaleBy(12), &outline);
    ASSERT_EQ(error, 0);
    EXPECT_GT(zones.count, 0);
    EXPECT_EQ(zones.scale, scaler->transform.hintingScale);
    // At 12 ppem overshoot is suppressed and the zones get a boost. Requesting darkening removes
    // the boost but not the suppression, and at 100 ppem the suppression ends as well.
    EXPECT_EQ(zones.suppressOvershoot, 1);
    EXPECT_GT(zones.boost, 0);

    setRenderFlags(scaler, &error, GlyphScaler::kHinting | GlyphScaler::kStemDarkening);
    renderGlyphOutline(scaler, &error, 36, scaleBy(12), &outline);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(zones.suppressOvershoot, 1);
    EXPECT_EQ(zones.boost, 0);

    renderGlyphOutline(scaler, &error, 36, scaleBy(100), &outline);
    ASSERT_EQ(error, 0);
    // The zones must be worked out again when the size changes; a scale kept from 12 ppem would
    // differ from the transform's.
    EXPECT_EQ(zones.scale, scaler->transform.hintingScale);
    EXPECT_EQ(zones.suppressOvershoot, 0);
}

} // namespace glyph_scaler_test
} // namespace fontengine
