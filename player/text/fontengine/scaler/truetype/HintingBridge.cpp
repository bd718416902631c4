/*
 * Runs the TrueType scaler on behalf of a glyph scaler, from opening a font instance to fitting
 * single glyphs. The scaler's input, output, memory areas and matrix sit in the glyph scaler's
 * TrueTypeSizeState, which the functions here share. hintingOpen has to succeed before
 * hintingGlyph, because it allocates the key area and records the work area size that hintingGlyph
 * allocates by. It also marks a transformation as pending, so a matrix set between the open and
 * the next glyph replaces the provisional one.
 */
#include "player/text/fontengine/scaler/truetype/HintingBridge.h"

#include <cstring>

#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/fontengine/scaler/truetype/GlyphLoader.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeGlyphRun.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeScaler.h"

namespace fontengine {
namespace {

constexpr int32_t kPixelDiameter = 92682; // √2
constexpr int32_t kHintingFailedFlagOnly = 0x400;

struct Grid {
    int32_t clientMode, horizontal, vertical, unit;
};

Grid gridForRenderMode(int32_t mode)
{
    switch (mode) {
    case GlyphScaler::kGrey: return {7, 8, 4, 1};
    case GlyphScaler::kLcd: return {7, 6, 3, 1};
    default: return {0, 1, 1, 1};
    }
}

// Horizontal steps of 1 to 4, 6, 8, 9, 10 and 16 pass. The unit and the vertical steps may not
// exceed the horizontal ones, which keeps the divisions in hintingOpen at 1 or more.
bool gridSupported(const Grid& g)
{
    const bool horizontalOk = g.horizontal >= 1 && g.horizontal <= 16 && g.horizontal != 5 && g.horizontal != 7 &&
                              (g.horizontal <= 10 || g.horizontal == 16);
    return horizontalOk && (g.clientMode == 0 || g.clientMode == 7) && g.unit >= 1 && g.unit <= g.horizontal &&
           g.vertical >= 1 && g.vertical <= g.horizontal;
}

void installCallbacks(GlyphScaler* scaler)
{
    ScalerInput& in = scaler->truetype.input;
    in.getFragment = provideTrueTypeTable;
    in.releaseFragment = releaseTrueTypeTable;
    in.clientValue = scaler;
    in.font = scaler->font;
    in.client = scaler->client;
}

// Clearing pointer and size together makes a second call harmless and stops hintingGlyph from
// taking the area for a reusable one.
void freeArea(GlyphScaler* scaler, int32_t area)
{
    TrueTypeSizeState& tt = scaler->truetype;
    if (tt.input.areas[area])
        scaler->client->free(scaler->client, tt.input.areas[area]);
    tt.input.areas[area] = nullptr;
    tt.output.areaSizes[area] = 0;
}

bool matrixEntryInRange(int32_t diagonal, int32_t offDiagonal)
{
    const int64_t limit = (int64_t(8192) << 16) - (offDiagonal < 0 ? -int64_t(offDiagonal) : offDiagonal);
    return diagonal != INT32_MIN && offDiagonal != INT32_MIN && (diagonal < 0 ? -int64_t(diagonal) : diagonal) < limit;
}

// The two passed codes ask the caller for something else and are not failures; the remaining
// nonzero codes collapse into out of memory (-4) or a failed glyph (-8).
int32_t mapResult(int32_t code)
{
    if (code == 0 || code == kDensityRetry || code == kHintingRequired)
        return code;
    return code == kScalerNullFragment ? -4 : -8;
}

} // namespace

bool setHintingMatrix(GlyphScaler* scaler, int32_t m00, int32_t m01, int32_t m10, int32_t m11)
{
    // Both rows are checked before anything is written, so a refused matrix leaves the previous
    // one in force.
    if (!matrixEntryInRange(m00, m01) || !matrixEntryInRange(m11, m10))
        return false;
    int32_t* m = scaler->truetype.matrix;
    std::memset(m, 0, 9 * sizeof(int32_t));
    m[0] = m00;
    m[1] = m01;
    m[3] = m10;
    m[4] = m11;
    m[8] = 1 << 30;
    return true;
}

int32_t hintingOpen(GlyphScaler* scaler)
{
    TrueTypeSizeState& tt = scaler->truetype;
    ScalerInput& in = tt.input;
    tt.resultFlags = 0;
    const Grid grid = gridForRenderMode(scaler->renderMode);
    if (!gridSupported(grid))
        return -13;
    // The larger ratio is kept and the other becomes 1. Grey gives 8/1 = 8 against 8/4 = 2, hence
    // 8 and 1; LCD gives 6 against 2, hence 6 and 1.
    int32_t ratioX = grid.horizontal / grid.unit, ratioY = grid.horizontal / grid.vertical;
    if (ratioX < ratioY)
        ratioX = 1;
    else
        ratioY = 1;
    in.settings = {grid.clientMode, int16_t(ratioX), int16_t(ratioY)};
    tt.horizontalGrid = grid.horizontal;
    tt.verticalGrid = grid.vertical;
    tt.gridUnit = grid.unit;
    installCallbacks(scaler);
    // 72 points at a resolution of 1 make one pixel per em, so the matrix alone carries the size.
    in.xResolution = in.yResolution = 1;
    in.pointSize = 72 << 16;
    in.pixelDiameter = kPixelDiameter;
    // The key area survives a reopening; the work and font areas below are dropped because their
    // sizes depend on the font.
    if (!in.areas[kKeyArea]) {
        in.areas[kKeyArea] = scaler->client->allocate(scaler->client, scalerKeySize());
        if (!in.areas[kKeyArea])
            return -4;
        tt.output.areaSizes[kKeyArea] = scalerKeySize();
    }
    freeArea(scaler, kWorkArea);
    freeArea(scaler, kFontArea);
    in.glyphIndex = 0xFFFF;
    int32_t error = 0;
    scalerOpenFont(&error, &in, &tt.output);
    if (error)
        return -1;
    tt.newTransformationPending = 1;
    const uint32_t fontSize = tt.output.areaSizes[kFontArea];
    if (fontSize) {
        in.areas[kFontArea] = scaler->client->allocate(scaler->client, fontSize);
        if (!in.areas[kFontArea])
            return -4;
        std::memset(in.areas[kFontArea], 0, fontSize);
    }
    // This is the size the scaler asks for. The area itself is still null here, so the next
    // hintingGlyph allocates it.
    tt.workAreaSize = tt.output.areaSizes[kWorkArea];
    const int32_t provisional = (12 << 16) / grid.horizontal;
    return setHintingMatrix(scaler, provisional, 0, 0, -provisional) ? 0 : -10;
}

int32_t hintingGlyph(GlyphScaler* scaler, uint16_t glyph, const FinishRequest& request, int32_t* advanceX,
                     int32_t* advanceY)
{
    TrueTypeSizeState& tt = scaler->truetype;
    ScalerInput& in = tt.input;
    auto* key = static_cast<ScalerKey*>(in.areas[kKeyArea]);
    // Only this one flag outlives a glyph in the key; the others start afresh.
    if (key)
        key->resultFlags &= kHintingFailedFlagOnly;
    installCallbacks(scaler);
    // A work area of the right size is only zeroed again, and only where
    // the glyphs since its last clearing wrote.
    void* work = in.areas[kWorkArea];
    const bool reused = work && tt.output.areaSizes[kWorkArea] == tt.workAreaSize;
    if (!reused)
        work = scaler->client->reallocate(scaler->client, in.areas[kWorkArea], tt.workAreaSize);
    if (!work) {
        freeArea(scaler, kWorkArea);
        return -4;
    }
    if (reused && key && tt.workAreaTracked) {
        clearWrittenWorkArea(key, static_cast<uint8_t*>(work));
    } else {
        // New or untracked memory has unknown contents, so it is cleared whole, and the record of
        // writes is reset to match.
        std::memset(work, 0, tt.workAreaSize);
        if (key)
            forgetWorkAreaWrites(key);
        tt.workAreaTracked = key != nullptr;
    }
    in.areas[kWorkArea] = work;
    tt.output.areaSizes[kWorkArea] = tt.workAreaSize;
    int32_t error = 0;
    if (tt.newTransformationPending) {
        in.matrix = tt.matrix;
        scalerNewTransformation(&error, &in, &tt.output);
        if (error)
            return -12;
        // Cleared only after success, so a failed transformation is tried again at the next glyph.
        tt.newTransformationPending = 0;
    }
    in.glyphIndex = glyph;
    scalerNewGlyph(&error, &in, &tt.output);
    if (error)
        return -4;
    int32_t result = scalerFitGlyph(&error, &in, &tt.output, request.gridFitRequested != 0, request);
    // The second attempt turns grid fitting off, giving an unhinted outline instead of no glyph.
    // Density retry and hinting required go back to the caller untouched.
    if (result && result != kDensityRetry && result != kHintingRequired) {
        error = 0;
        result = scalerFitGlyph(&error, &in, &tt.output, false, request);
    }
    result = mapResult(result);
    // Flags gather here over all glyphs until hintingOpen resets them.
    tt.resultFlags |= key->resultFlags;
    if (result != -4 && result != -8) {
        *advanceX = tt.output.advance[0];
        *advanceY = -tt.output.advance[1];
    }
    return result;
}

} // namespace fontengine
