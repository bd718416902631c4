/*
 * Sets up a scaler for one font and runs each glyph request through the CFF or TrueType engine,
 * chosen once at creation by whether the font has CFF data. A render call clears the scaler's own
 * error, checks the transform, lets the engine work, then copies a failure to the caller's error
 * and blanks the result's metrics. The collector and scan converter are given the address of that
 * same error field, so one test after a step covers them as well. For bitmaps, the last stage
 * turns the filled scan converter into placed pixels, and there the order of steps matters.
 */
#include "player/text/fontengine/scaler/GlyphScaler.h"

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/scaler/BitmapFilters.h"
#include "player/text/fontengine/scaler/ScalerArithmetic.h"
#include "player/text/fontengine/scaler/cff/CffGlyphRun.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeGlyphRun.h"

namespace fontengine {
namespace {

constexpr int32_t kMaxScale = 0x07D00000;       // 2000.0 pixels per em
constexpr int32_t kMaxTranslation = 0x5DC00000; // 24000.0 pixels

// Widened before negating, because the most negative 32-bit value has no positive 32-bit
// counterpart.
int64_t magnitude(int32_t v) { return v < 0 ? -int64_t(v) : int64_t(v); }

bool transformInRange(const GlyphTransform& t)
{
    for (int32_t v : {t.a, t.b, t.c, t.d})
        if (magnitude(v) > kMaxScale)
            return false;
    return magnitude(t.tx) <= kMaxTranslation && magnitude(t.ty) <= kMaxTranslation;
}

// The words buffer and its capacity stay as they are, so the caller still owns it and can reuse
// it. The pen ends where it started, with no advance.
void failOutline(int32_t* error, int32_t code, const GlyphTransform& t, GlyphOutline* outline)
{
    latchError(error, code);
    outline->xMin = outline->yMin = outline->xMax = outline->yMax = 0;
    outline->wordCount = outline->moveCount = outline->lineCount = outline->quadCount = outline->cubicCount = 0;
    outline->penX = t.tx;
    outline->penY = t.ty;
}

void failBitmap(int32_t* error, int32_t code, const GlyphTransform& t, GlyphBitmap* bitmap)
{
    latchError(error, code);
    bitmap->rowBytes = bitmap->width = bitmap->height = bitmap->left = bitmap->top = 0;
    bitmap->penX = t.tx;
    bitmap->penY = t.ty;
}

// The remainder is brought into 0 to 2 first, so negative values go down rather than towards zero:
// -4 has remainder 2 and gives -6.
int32_t floorToMultipleOf3(int32_t v) { return int32_t((int64_t(v) - ((int64_t(v) % 3 + 3) % 3))); }

// LCD bitmaps keep room for the filter's spread and whole pixels of three
// subpixels.
void widenForLcd(ScanConverter& sc, int32_t renderFlags)
{
    if (sc.pixelXMax <= sc.pixelXMin || sc.pixelYMax <= sc.pixelYMin)
        return;
    // Without a filter the wider margin of 2 is still used, unless the light flag is set as well.
    const int32_t spread = renderFlags & GlyphScaler::kLightLcdFilter ? 1 : 2;
    sc.pixelXMin = floorToMultipleOf3(sc.pixelXMin - spread);
    // Negating around the floor rounds up. With a spread of 2, a box from 4 to 10 becomes 2 to 12
    // and then 0 to 12, which is four whole pixels.
    sc.pixelXMax = -floorToMultipleOf3(-(sc.pixelXMax + spread));
}

// The buffer grows but never shrinks. When reallocation fails, pixels and capacity keep their old
// values, so the caller's record still describes the old buffer.
bool growPixels(GlyphScaler* scaler, GlyphBitmap* bitmap, uint64_t bytes)
{
    if (bitmap->capacity >= bytes)
        return true;
    void* grown = scaler->output->reallocate(scaler->output, bitmap->pixels, bytes);
    if (!grown)
        return false;
    bitmap->pixels = static_cast<uint8_t*>(grown);
    bitmap->capacity = bytes;
    return true;
}

// The no-filter flag wins over the light one. rowBytes must already hold the row length in
// subpixels.
void filterLcdRows(GlyphBitmap* bitmap, int32_t renderFlags)
{
    if (renderFlags & GlyphScaler::kNoLcdFilter)
        return;
    if (renderFlags & GlyphScaler::kLightLcdFilter)
        applyLightLcdFilter(bitmap->pixels, bitmap->rowBytes, bitmap->height);
    else
        applyDefaultLcdFilter(bitmap->pixels, bitmap->rowBytes, bitmap->height);
}

} // namespace

GlyphScaler* createGlyphScaler(FontEngineClientCallbacks* client, int32_t* error, FontObject* font,
                               FontEngineClientCallbacks* output, int32_t renderMode, int32_t renderFlags)
{
    GlyphScaler* scaler = constructInClientMemory<GlyphScaler>(client);
    if (!scaler) {
        latchError(error, scalererror::kAllocation);
        return nullptr;
    }
    // Set before anything can fail, since destroyGlyphScaler returns the memory through it.
    scaler->client = client;
    scaler->output = output;
    setRenderMode(scaler, &scaler->error, renderMode);
    setRenderFlags(scaler, &scaler->error, renderFlags);
    initOutlineCollector(&scaler->collector, client, &scaler->error);
    initScanConverter(&scaler->scanConverter, client, &scaler->error);
    if (font->cff) {
        scaler->engine = GlyphScaler::kCff;
        scaler->cff.font = openCffFont(client, &scaler->error, CffStream(font->cff, &scaler->error));
    } else {
        scaler->engine = GlyphScaler::kTrueType;
        initTrueTypeScaler(scaler, font);
    }
    // One test covers the mode, the flags and every set-up step above. The code is copied out
    // before the scaler that holds it is destroyed.
    if (scaler->error) {
        latchError(error, scaler->error);
        destroyGlyphScaler(scaler);
        return nullptr;
    }
    scaler->font = font;
    getSyntheticBoldAmount(font, &scaler->emboldenX, &scaler->emboldenY);
    // Turns a whole amount into 16.16: 3 becomes 0x30000.
    scaler->emboldenX = int32_t(uint32_t(scaler->emboldenX) << 16);
    scaler->emboldenY = int32_t(uint32_t(scaler->emboldenY) << 16);
    return scaler;
}

// Also takes a scaler whose creation failed halfway, so both engines' parts are released whichever
// is in use. The scaler's own memory goes last because those parts live inside it.
void destroyGlyphScaler(GlyphScaler* scaler)
{
    if (!scaler)
        return;
    freeCffFont(scaler->cff.font);
    releaseTrueTypeScaler(scaler);
    freeScanConverter(&scaler->scanConverter);
    freeOutlineCollector(&scaler->collector);
    destroyInClientMemory(scaler->client, scaler);
}

void setRenderMode(GlyphScaler* scaler, int32_t* error, int32_t mode)
{
    // As unsigned, a negative mode is huge and fails the same test. A refused mode leaves the
    // current one in place.
    if (uint32_t(mode) > GlyphScaler::kLcd) {
        latchError(error, scalererror::kRenderMode);
        return;
    }
    if (scaler->renderMode != mode)
        scaler->truetype.sizeDirty = 1;
    scaler->renderMode = mode;
}

void setRenderFlags(GlyphScaler* scaler, int32_t* error, int32_t flags)
{
    // 15 is all four flags together.
    if (uint32_t(flags) > 15) {
        latchError(error, scalererror::kRenderFlags);
        return;
    }
    if (scaler->renderFlags != flags)
        scaler->truetype.sizeDirty = 1;
    scaler->renderFlags = flags;
}

void setCurveMode(GlyphScaler* scaler, int32_t* error, int32_t mode)
{
    if (uint32_t(mode) > OutlineCollector::kLines) {
        latchError(error, scalererror::kCurveMode);
        return;
    }
    scaler->curveMode = mode;
}

uint32_t getGlyphCount(const GlyphScaler* scaler)
{
    return scaler->engine == GlyphScaler::kCff ? scaler->cff.font->glyphCount() : scaler->truetype.maxp.numGlyphs;
}

void renderGlyphOutline(GlyphScaler* scaler, int32_t* error, uint32_t glyphId, const GlyphTransform& transform,
                        GlyphOutline* outline)
{
    // Cleared so that one failed glyph does not fail the next. The caller's error is touched only
    // on failure.
    scaler->error = 0;
    if (!transformInRange(transform)) {
        failOutline(error, scalererror::kTransform, transform, outline);
        return;
    }
    if (scaler->engine == GlyphScaler::kCff)
        renderCffOutline(scaler, glyphId & 0xFFFF, transform, outline);
    else
        renderTrueTypeOutline(scaler, glyphId & 0xFFFF, transform, outline);
    if (scaler->error) {
        failOutline(error, scaler->error, transform, outline);
        return;
    }
    const FixedBox& box = scaler->collector.box;
    // A box whose minimum exceeds its maximum holds nothing and is reported as zeros.
    if (box.xMin <= box.xMax && box.yMin <= box.yMax) {
        outline->xMin = box.xMin;
        outline->yMin = box.yMin;
        outline->xMax = box.xMax;
        outline->yMax = box.yMax;
    } else {
        outline->xMin = outline->yMin = outline->xMax = outline->yMax = 0;
    }
}

void renderGlyphBitmap(GlyphScaler* scaler, int32_t* error, uint32_t glyphId, const GlyphTransform& transform,
                       GlyphBitmap* bitmap)
{
    scaler->error = 0;
    if (!transformInRange(transform)) {
        failBitmap(error, scalererror::kTransform, transform, bitmap);
        return;
    }
    if (scaler->engine == GlyphScaler::kCff)
        renderCffBitmap(scaler, glyphId & 0xFFFF, transform, bitmap);
    else
        renderTrueTypeBitmap(scaler, glyphId & 0xFFFF, transform, bitmap);
    if (scaler->error)
        failBitmap(error, scaler->error, transform, bitmap);
}

DecomposedTransform decomposeTransform(int32_t a, int32_t b, int32_t c, int32_t d, int32_t xMultiplier)
{
    DecomposedTransform t;
    if (b == 0) {
        t.sx = a;
        t.kx = c;
        t.sy = d;
        t.r00 = t.r11 = 0x10000;
    } else if (a == 0) {
        // The exact quarter turn: a computed one would drift by rounding.
        t.sx = b;
        t.kx = d;
        t.sy = -c;
        t.r01 = -0x10000;
        t.r10 = 0x10000;
    } else {
        // Here a and b are both nonzero, so sx is a positive divisor. For a, b, c, d of 3, 4, -4,
        // 3 this gives sx 5, kx 0, sy 5 and a rotation with r00 0.6 and r10 0.8.
        t.sx = squareRoot64(uint64_t(int64_t(a) * a) + uint64_t(int64_t(b) * b));
        t.kx = divideRounded64(int64_t(b) * d + int64_t(a) * c, t.sx);
        t.sy = divideRounded64(int64_t(a) * d - int64_t(b) * c, t.sx);
        t.r00 = t.r11 = fixedDiv16(a, t.sx);
        t.r10 = fixedDiv16(b, t.sx);
        t.r01 = -t.r10;
    }
    // Negating a row of S with the matching column of R leaves their product unchanged. Hinting
    // then sees non-negative scales, and any mirroring moves into R.
    if (t.sy < 0) {
        t.sy = -t.sy;
        t.lowerLeft = -t.lowerLeft;
        t.r01 = -t.r01;
        t.r11 = -t.r11;
    }
    if (t.sx < 0) {
        t.sx = -t.sx;
        t.kx = -t.kx;
        t.r00 = -t.r00;
        t.r10 = -t.r10;
    }
    // Only R's top row feeds device x, so S and the hinting scale stay in whole pixels.
    if (xMultiplier > 1) {
        t.r00 *= xMultiplier;
        t.r01 *= xMultiplier;
    }
    t.hintingScale = t.sy;
    return t;
}

void finishGlyphBitmap(GlyphScaler* scaler, GlyphBitmap* bitmap, const GlyphTransform& transform, int32_t advanceX,
                       int32_t advanceY, int32_t monoThreshold, int32_t growFailureCode)
{
    ScanConverter& sc = scaler->scanConverter;
    const bool lcd = scaler->renderMode == GlyphScaler::kLcd;
    // Must come before the byte count and the coverage, which both work from the widened box.
    if (lcd)
        widenForLcd(sc, scaler->renderFlags);
    // The byte count refuses (kind 17) a box that malformed coordinates
    // stretched beyond any real glyph, rather than overflow or ask for gigabytes.
    const uint64_t bytes = scanConverterByteCount(&sc);
    if (scaler->error)
        return;
    if (!growPixels(scaler, bitmap, bytes)) {
        latchError(&scaler->error, growFailureCode);
        return;
    }
    renderCoverage(&sc, bitmap);
    if (scaler->error)
        return;
    bitmap->width = sc.pixelXMax - sc.pixelXMin;
    bitmap->height = sc.pixelYMax - sc.pixelYMin;
    bitmap->left = sc.pixelXMin;
    bitmap->top = sc.pixelYMin;
    bitmap->rowBytes = bitmap->width;
    if (lcd) {
        filterLcdRows(bitmap, scaler->renderFlags);
        // Both divisions are exact, as the box edges are multiples of 3. rowBytes stays in
        // subpixels, three bytes a pixel.
        bitmap->width /= 3;
        bitmap->left /= 3;
        advanceX = (advanceX + 2) / 3;
    }
    // Added after the division by 3, because the translation counts whole pixels even in LCD mode.
    bitmap->left += transform.tx >> 16;
    bitmap->top += transform.ty >> 16;
    bitmap->penX = transform.tx + advanceX;
    bitmap->penY = transform.ty + advanceY;
    // Comes last and takes width as the length of a coverage row, which holds because only LCD
    // mode makes them differ. A width of 10 leaves rows of 2 bytes.
    if (scaler->renderMode == GlyphScaler::kMono)
        bitmap->rowBytes = convertToMonochrome(bitmap->pixels, bitmap->width, bitmap->height, monoThreshold);
}

} // namespace fontengine
