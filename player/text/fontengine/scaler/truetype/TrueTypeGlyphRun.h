#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/GlyphBitmap.h"
#include "player/text/fontengine/scaler/GlyphOutline.h"
#include "player/text/fontengine/scaler/GlyphTransform.h"

namespace fontengine {

struct FontObject;
struct GlyphScaler;

// The creation and destruction steps of a glyph scaler over a TrueType face.
void initTrueTypeScaler(GlyphScaler* scaler, FontObject* font);
void releaseTrueTypeScaler(GlyphScaler* scaler);

// The glyph runs of the render calls; results through the scaler's error word.
void renderTrueTypeOutline(GlyphScaler* scaler, uint32_t glyphId, const GlyphTransform& transform,
                           GlyphOutline* outline);
void renderTrueTypeBitmap(GlyphScaler* scaler, uint32_t glyphId, const GlyphTransform& transform,
                          GlyphBitmap* bitmap);

// The table service behind the scaler's fragment callbacks: a locked range
// of 'cvt ', 'fpgm', 'glyf', 'hdmx', 'loca', 'maxp' or 'prep' per mapping
// node, held until released. The client value is the glyph scaler.
const void* provideTrueTypeTable(uint32_t tag, uint32_t offset, uint32_t length, void* clientValue);
void releaseTrueTypeTable(const void* fragment, void* clientValue);

// The darkening of a stem in thousandths of an em (16.16).
int32_t trueTypeDarkening(int32_t ppem, int32_t stemWidth);

namespace truetyperunerror {
constexpr int32_t kNoMaxp = 0x032B3405;
constexpr int32_t kBadMaxp = 0x03323407;
constexpr int32_t kGlyphOutOfRange = 0x00913403;
constexpr int32_t kHintingOpen = 0x00CC3407;
constexpr int32_t kGlyphFailed = 0x01E9340F;
constexpr int32_t kGlyphMemory = 0x01EF3401;
constexpr int32_t kTransformationFailed = 0x02083403;
constexpr int32_t kUnknownTable = 0x01753403;
constexpr int32_t kFirstNode = 0x017C3401;
constexpr int32_t kNextNode = 0x01893401;
constexpr int32_t kUnknownRelease = 0x01B23401;
constexpr int32_t kBitmapGrow = 0x026E340E;
} // namespace truetyperunerror

} // namespace fontengine
