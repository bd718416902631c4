#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/GlyphBitmap.h"
#include "player/text/fontengine/scaler/GlyphOutline.h"
#include "player/text/fontengine/scaler/GlyphTransform.h"

namespace fontengine {

struct GlyphScaler;

// Brings the CFF size state up to date for this glyph: its Font DICT, the
// transform with the font matrix folded in, darkening and mono threshold.
void setUpCffSize(GlyphScaler* scaler, uint32_t glyphId, const GlyphTransform& transform, int32_t xMultiplier);

// The darkening offset in character-space units (16.16) for one axis.
int32_t cffDarkening(int32_t emRatio, int32_t ppem, int32_t stemWidth, int32_t bolden, bool requested);

// The glyph runs of the render calls; results through the scaler's error word.
void renderCffOutline(GlyphScaler* scaler, uint32_t glyphId, const GlyphTransform& transform, GlyphOutline* outline);
void renderCffBitmap(GlyphScaler* scaler, uint32_t glyphId, const GlyphTransform& transform, GlyphBitmap* bitmap);

namespace cffrunerror {
constexpr int32_t kOutlineCharstring = 0x01492E07;
constexpr int32_t kBitmapCharstring = 0x01BC2E07;
constexpr int32_t kBitmapGrow = 0x020F2E0E;
} // namespace cffrunerror

} // namespace fontengine
