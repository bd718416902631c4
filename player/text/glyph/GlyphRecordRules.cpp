/*
 * Turns a recorded glyph's inputs into the rasterizer's request and the size to fetch its outline
 * at. The angle has to be settled first, because glyphRenderRequest() switches grid fitting off
 * for any angle other than 0.
 */
#include "player/text/glyph/GlyphRecordRules.h"

#include <cmath>

#include "player/text/glyph/SaturatingConversion.h"

namespace coreplayer {

namespace {

constexpr float kZeroAngle = 0.001f;
constexpr int32_t kHinted = 3;
constexpr float kUnhintedOutlineSize = 1024.0f;

// Nearest, ties to even, as the C library's default rounding does.
float roundEven(float value) { return std::nearbyint(value); }

float halves(float value) { return roundEven(2 * value) / 2; }

int32_t quadrant(int32_t degrees) { return ((degrees % 360) + 360) % 360 / 90; }

} // namespace

float settledAngle(float angle, int32_t gridFit)
{
    return gridFit != 0 && std::fabs(angle) <= kZeroAngle ? 0.0f : angle;
}

// A quarter turn, 1.5708, gives 90.02 and rounds to 90.
int32_t snappingDegrees(float angle) { return saturatingInt(std::nearbyint(double(angle) / 3.141 * 180)); }

void snapPen(float& x, float& y, float angle, int32_t gridFit, bool engineFont)
{
    const int32_t degrees = snappingDegrees(angle);
    if (degrees % 90 != 0)
        return;
    const bool upright = quadrant(degrees) % 2 == 0;
    if (engineFont && !upright) {
        x = gridFit == 0 ? halves(x) : roundEven(x);
        y = halves(y);
        return;
    }
    // Grid fit 1 snaps x to eighths, and for other fonts also adds half a pixel: 1.3 gives 14.4,
    // then 14 and 1.75.
    if (engineFont)
        x = gridFit == 1 ? roundEven(8 * x) / 8 : halves(x);
    else
        x = gridFit == 1 ? roundEven(8 * x + 4) / 8 : halves(x);
    y = gridFit == 0 ? halves(y) : roundEven(y);
}

GlyphRenderRequest glyphRenderRequest(const GlyphRecordInputs& in)
{
    GlyphRenderRequest r;
    r.penX = r.centreX = in.penX;
    r.penY = r.centreY = -in.penY;
    // A pixel has 20 twips, so a fifth of the twips counts quarter pixels: 243 gives 48.6, then 49
    // and 12.25.
    r.fontSize = float(saturatingInt(std::nearbyint(double(in.sizeTwips) / 5))) / 4;
    r.resolution = 72;
    r.xScale = in.xScale;
    r.yScale = in.yScale;
    r.angle = in.angle;
    r.displayMode = in.displayMode;
    r.gridFit = in.gridFit;
    if (in.angle != 0)
        r.gridFit = 0;
    else if (in.gridFit == 1 && in.movieSwfVersion >= 10 && in.hanOrHiragana)
        r.gridFit = kHinted;
    r.outsideCutoff = in.outsideCutoff;
    r.insideCutoff = in.insideCutoff;
    r.one = 1.0f;
    r.filterFlag = in.currentSwfVersion > 8 ? 1 : 0;
    r.fringeStrength = in.currentSwfVersion == 9 ? 1.0f : 0.5f;
    return r;
}

// Only engine glyphs under grid fit 1 or 2 at right angles are fetched at their own size: 48
// quarter pixels with a yScale of 2 give 24. On a quarter turn xScale takes yScale's place.
float glyphOutlineSize(const GlyphRecordInputs& in, float quarterPixels)
{
    const int32_t degrees = snappingDegrees(in.angle);
    if (!in.engineFont || (in.gridFit != 1 && in.gridFit != 2) || degrees % 90 != 0)
        return kUnhintedOutlineSize;
    const bool upright = quadrant(degrees) % 2 == 0;
    return quarterPixels * 0.25f * (upright ? in.yScale : in.xScale);
}

} // namespace coreplayer
