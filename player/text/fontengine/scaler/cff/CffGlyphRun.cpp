/*
 * Renders one CFF glyph as an outline or as a bitmap. Both ways bring the size state up to date,
 * open the glyph's charstring, run it into a sink, then finish the result with the pen advance.
 * Transform, darkening and blue zones are kept in the scaler between glyphs and recomputed, in
 * that order, only when the Font DICT, transform, multiplier or darkening flag changes. The
 * scaler's error word is checked before the charstring is opened and again before the sink is
 * finished.
 */
#include "player/text/fontengine/scaler/cff/CffGlyphRun.h"

#include <cstring>

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/ScalerArithmetic.h"
#include "player/text/fontengine/scaler/cff/CharstringInterpreter.h"
#include "player/text/fontengine/scaler/cff/GlyphPath.h"

namespace fontengine {
namespace {

constexpr int32_t kOne = 0x10000;
constexpr int32_t kSmallestEmRatio = 654; // 0.01
constexpr int32_t kQuarter = 16384;
constexpr int32_t kSlope = 27066; // 0.413

bool sizeChanged(const CffSizeState& s, const GlyphTransform& t, const CffFont* font, int32_t multiplier)
{
    // Only the first four font matrix entries are compared, as the size set-up uses no others.
    // setUpOnce makes the first call count as a change.
    return !s.setUpOnce || s.setUpTransform[0] != t.a || s.setUpTransform[1] != t.b || s.setUpTransform[2] != t.c ||
           s.setUpTransform[3] != t.d || std::memcmp(s.fontMatrix, font->fontMatrix, 4 * sizeof(int32_t)) != 0 ||
           s.setUpMultiplier != multiplier;
}

// S followed by the font matrix: pixels per font unit.
void foldFontMatrix(DecomposedTransform& t, const int32_t* m)
{
    // The old values are copied because t.sx is overwritten before t.kx is computed from it. At 12
    // ppem with the default matrix, sx goes from 12.0 to about 0.012.
    const int32_t sx = t.sx, kx = t.kx, sy = t.sy;
    t.sx = fixedMul30(sx, m[0]) + fixedMul30(kx, m[1]);
    t.kx = fixedMul30(sx, m[2]) + fixedMul30(kx, m[3]);
    t.sy = fixedMul30(sy, m[3]);
    t.hintingScale = t.sy;
}

void computeDarkening(GlyphScaler* scaler, int32_t ppemY)
{
    CffSizeState& s = scaler->cff;
    const CffPrivate& p = s.font->priv;
    const int32_t ppem = ppemY > 4 * kOne ? ppemY : 4 * kOne;
    const int32_t emRatioX = fixedMul30(1000 * kOne, s.font->fontMatrix[0]);
    const int32_t emRatioY = fixedMul30(1000 * kOne, s.font->fontMatrix[3]);
    const int32_t upem = scaler->font && scaler->font->unitsPerEm ? int32_t(scaler->font->unitsPerEm) : 1000;
    const bool requested = s.darkeningRequested != 0;

    s.stemWidthX = p.stdVW > 0 ? p.stdVW : fixedDiv16(75 * kOne, emRatioX);
    if (scaler->emboldenX > 0) {
        int32_t e = scaler->emboldenX;
        // One pixel in font units, 16.16: 1000 units per em at 20 ppem give 50.0. A smaller
        // emboldening is raised to that, which makes darkenX 25.0.
        const int32_t onePixel = divideRounded64(int64_t(upem) << 32, ppem);
        if (e < onePixel)
            e = onePixel;
        s.darkenX = emRatioX > kSmallestEmRatio ? e / 2 : 0;
    } else {
        s.darkenX = cffDarkening(emRatioX, ppem, s.stemWidthX, 0, requested);
    }
    // StdHW only chooses the estimate and is not itself the width. With StdVW 80, a StdHW of 30
    // passes (60 < 80) and selects 75, while 45 selects 110.
    s.stemWidthY = fixedDiv16((s.font->hasUsableStdHW() ? 75 : 110) * kOne, emRatioY);
    s.darkenY = cffDarkening(emRatioY, ppem, s.stemWidthY, scaler->emboldenY, requested);
    s.darkeningActive = s.darkenX != 0 || s.darkenY != 0;
    s.reverse = 0;
}

void setUpBlueZones(GlyphScaler* scaler)
{
    // Needs the folded transform and darkenY, so it must run after foldFontMatrix and
    // computeDarkening.
    CffSizeState& s = scaler->cff;
    BlueZoneInputs in;
    in.priv = &s.font->priv;
    in.scale = scaler->transform.hintingScale;
    if (scaler->font) {
        in.unitsPerEm = int32_t(scaler->font->unitsPerEm);
        getLineMetrics(scaler->font, &in.ascender, &in.descender, nullptr);
    }
    in.darkenY = s.darkenY;
    in.darkeningRequested = s.darkeningRequested;
    initBlueZones(&s.blueZones, in);
}

// Below the threshold a mono pixel stays white: thin darkened stems at
// small sizes need a lower one to keep their pixels.
int32_t monoThreshold(const CffSizeState& s, int32_t ppemY)
{
    const int64_t px = fixedMul30(ppemY, s.font->fontMatrix[0]);
    const int64_t py = fixedMul30(ppemY, s.font->fontMatrix[3]);
    // Stem widths in pixels, 16.16. At 12 ppem with the default matrix, an undarkened 80-unit
    // vertical stem is about 0.96 pixel, and half of that, if below wy, gives a threshold of 122.
    // At 20 ppem it would give 204 and is capped at 128.
    const int64_t wx = ((int64_t(s.stemWidthX) + s.darkenX) * px) >> 16;
    const int64_t wy = ((int64_t(s.stemWidthY) + s.darkenY) * py) >> 16;
    const int64_t t = 255 * (wx / 2 < wy ? wx / 2 : wy);
    const int64_t rounded = (t + 0x8000) >> 16;
    return rounded > 128 ? 128 : rounded < 0 ? 0 : int32_t(rounded);
}

// Runs the glyph once, or twice when darkening found the outer contour
// running the unexpected way round.
template <class ResetSink>
int32_t runGlyph(GlyphScaler* scaler, CharstringBuffer& charstring, OutlineSink* sink, int32_t tx, int32_t ty,
                 ResetSink resetSink)
{
    int32_t width = 0;
    resetSink();
    {
        GlyphPath path(scaler, sink, tx, ty);
        runCharstring(scaler->cff.font, charstring, path, &width);
    }
    // The sign of momentum is known only after a whole run. The reset drops the first result so
    // that the second does not add to it, and reverse is cleared afterwards so that the next glyph
    // starts the normal way round.
    if (!scaler->error && scaler->cff.darkeningActive && sink->momentum < 0) {
        scaler->cff.reverse = 1;
        resetSink();
        GlyphPath path(scaler, sink, tx, ty);
        runCharstring(scaler->cff.font, charstring, path, &width);
        scaler->cff.reverse = 0;
    }
    return width;
}

uint32_t glyphOrNotdef(GlyphScaler* scaler, uint32_t glyphId)
{
    // Glyph 0 is .notdef in a CFF font. If CharStrings is empty, opening glyph 0 still fails.
    return glyphId < scaler->cff.font->glyphCount() ? glyphId : 0;
}

// The advance along the device's axes, from the width in font units.
void deviceAdvance(const GlyphScaler* scaler, int32_t width, int32_t* x, int32_t* y)
{
    const int32_t along = fixedMul16(scaler->transform.sx, width);
    *x = fixedMul16(scaler->transform.r00, along);
    *y = fixedMul16(scaler->transform.r10, along);
}

} // namespace

int32_t cffDarkening(int32_t emRatio, int32_t ppem, int32_t stemWidth, int32_t bolden, bool requested)
{
    if (emRatio <= kSmallestEmRatio || (bolden == 0 && !requested))
        return 0;
    int32_t amount = 0;
    if (requested) {
        // f is the stem in thousandths of an em, g the same in thousandths of a pixel. With f 75
        // and ppem 12, g is 900 and the second case gives 525 / 12 - 75 / 4 = 25, which an emRatio
        // of 1.0 turns into 12.5 units.
        const int32_t f = fixedMul16(divideRounded64(int64_t(stemWidth) + bolden, 1), emRatio);
        const int32_t g = fixedMul16(f, ppem);
        int32_t perThousand = 0;
        // Neighbouring cases meet at their borders, at 400 / ppem for g 500 and 275 / ppem for g
        // 1000, so darkening does not jump as the size grows. From 2333 up it stays 0.
        if (g < 500 * kOne)
            perThousand = fixedDiv16(400 * kOne, ppem);
        else if (g < 1000 * kOne)
            perThousand = fixedDiv16(525 * kOne, ppem) - fixedMul16(kQuarter, f);
        else if (g < 1667 * kOne)
            perThousand = fixedDiv16(275 * kOne, ppem);
        else if (g < 2333 * kOne)
            perThousand = fixedDiv16(963 * kOne, ppem) - fixedMul16(kSlope, f);
        amount = fixedDiv16(perThousand, 2 * emRatio);
    }
    return amount + bolden / 2;
}

void setUpCffSize(GlyphScaler* scaler, uint32_t glyphId, const GlyphTransform& t, int32_t xMultiplier)
{
    CffSizeState& s = scaler->cff;
    // The Font DICT comes first because it can replace the matrix that sizeChanged compares.
    // Loading one counts as a change by itself, since its Private DICT can bring other stems and
    // blue zones under the same matrix.
    bool changed = selectFontDict(s.font, glyphId) != 0;
    s.hinted = scaler->renderFlags & GlyphScaler::kHinting;
    if (sizeChanged(s, t, s.font, xMultiplier)) {
        s.setUpTransform[0] = t.a;
        s.setUpTransform[1] = t.b;
        s.setUpTransform[2] = t.c;
        s.setUpTransform[3] = t.d;
        s.setUpMultiplier = xMultiplier;
        s.setUpOnce = 1;
        std::memcpy(s.fontMatrix, s.font->fontMatrix, sizeof s.fontMatrix);
        scaler->transform = decomposeTransform(t.a, t.b, t.c, t.d, xMultiplier);
        // Saved before the fold, which turns sy from pixels per em into pixels per font unit.
        s.ppemY = scaler->transform.sy;
        foldFontMatrix(scaler->transform, s.fontMatrix);
        changed = true;
    }
    const int32_t requested = (scaler->renderFlags & GlyphScaler::kStemDarkening) ? 1 : 0;
    if (requested != s.darkeningRequested) {
        s.darkeningRequested = requested;
        changed = true;
    }
    if (changed) {
        computeDarkening(scaler, s.ppemY);
        setUpBlueZones(scaler);
    }
    s.monoThreshold = monoThreshold(s, s.ppemY);
}

void renderCffOutline(GlyphScaler* scaler, uint32_t glyphId, const GlyphTransform& t, GlyphOutline* outline)
{
    CffFont* font = scaler->cff.font;
    const uint32_t glyph = glyphOrNotdef(scaler, glyphId);
    setUpCffSize(scaler, glyph, t, 1);
    CharstringBuffer charstring;
    if (scaler->error || openGlyphCharstring(font, glyph, charstring)) {
        latchError(&scaler->error, cffrunerror::kOutlineCharstring);
        return;
    }
    const int32_t curveMode = scaler->curveMode ? scaler->curveMode : OutlineCollector::kCubic;
    OutlineCollector* collector = &scaler->collector;
    const int32_t width = runGlyph(scaler, charstring, collector, t.tx, t.ty,
                                   [&] { resetOutlineCollector(collector, outline, curveMode); });
    charstring.release();
    if (scaler->error)
        return;
    finishOutline(collector, scaler->output, outline);
    int32_t advanceX = 0, advanceY = 0;
    deviceAdvance(scaler, width, &advanceX, &advanceY);
    outline->penX = t.tx + advanceX;
    outline->penY = t.ty + advanceY;
}

void renderCffBitmap(GlyphScaler* scaler, uint32_t glyphId, const GlyphTransform& t, GlyphBitmap* bitmap)
{
    CffFont* font = scaler->cff.font;
    const uint32_t glyph = glyphOrNotdef(scaler, glyphId);
    const int32_t multiplier = scaler->renderMode == GlyphScaler::kLcd ? 3 : 1;
    setUpCffSize(scaler, glyph, t, multiplier);
    CharstringBuffer charstring;
    if (scaler->error || openGlyphCharstring(font, glyph, charstring)) {
        latchError(&scaler->error, cffrunerror::kBitmapCharstring);
        return;
    }
    ScanConverter* converter = &scaler->scanConverter;
    // Only the fraction of the position enters the drawing: a tx of 5.25 becomes 0.25, or 0.75
    // with the LCD multiplier of 3. For negative positions the mask rounds down, so -0.25 also
    // gives 0.75.
    const int32_t width = runGlyph(scaler, charstring, converter, (t.tx & 0xFFFF) * multiplier, t.ty & 0xFFFF,
                                   [&] { resetScanConverter(converter); });
    charstring.release();
    if (scaler->error)
        return;
    closeScanConverter(converter);
    int32_t advanceX = 0, advanceY = 0;
    deviceAdvance(scaler, width, &advanceX, &advanceY);
    finishGlyphBitmap(scaler, bitmap, t, advanceX, advanceY, scaler->cff.monoThreshold, cffrunerror::kBitmapGrow);
}

} // namespace fontengine
