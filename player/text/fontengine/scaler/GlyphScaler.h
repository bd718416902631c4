#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/scaler/GlyphBitmap.h"
#include "player/text/fontengine/scaler/GlyphOutline.h"
#include "player/text/fontengine/scaler/GlyphTransform.h"
#include "player/text/fontengine/scaler/OutlineCollector.h"
#include "player/text/fontengine/scaler/ScanConverter.h"
#include "player/text/fontengine/scaler/cff/CffSizeState.h"
#include "player/text/fontengine/scaler/truetype/TrueTypeSizeState.h"

namespace fontengine {

// The transform split into a rotation R after an upright scale-and-shear S
// (sx, kx, sy), so that glyphs are hinted upright and turned afterwards.
// The CFF set-up folds the font matrix into S: sx then stands for a', kx
// for c' and sy for d' (pixels per font unit).
struct DecomposedTransform {
    int32_t sx = 0, lowerLeft = 0, kx = 0, sy = 0;
    int32_t r00 = 0, r10 = 0, r01 = 0, r11 = 0;
    int32_t hintingScale = 0;
};

// Turns glyphs of one font into device-space outlines or coverage bitmaps.
struct GlyphScaler {
    enum Engine : int32_t { kCff = 0, kTrueType = 1 };
    enum RenderMode : int32_t { kMono = 0, kGrey = 1, kLcd = 2 };
    enum RenderFlag : int32_t { kHinting = 1, kStemDarkening = 2, kNoLcdFilter = 4, kLightLcdFilter = 8 };

    int32_t engine = kCff;
    FontEngineClientCallbacks* client = nullptr;
    FontEngineClientCallbacks* output = nullptr;
    int32_t error = 0;
    FontObject* font = nullptr;
    int32_t renderMode = kGrey;
    int32_t renderFlags = 0;
    int32_t curveMode = 0;
    DecomposedTransform transform;
    int32_t xMultiplier = 1;
    int32_t emboldenX = 0, emboldenY = 0;
    OutlineCollector collector;
    ScanConverter scanConverter;
    CffSizeState cff;
    TrueTypeSizeState truetype;
};

GlyphScaler* createGlyphScaler(FontEngineClientCallbacks* client, int32_t* error, FontObject* font,
                               FontEngineClientCallbacks* output, int32_t renderMode, int32_t renderFlags);
void destroyGlyphScaler(GlyphScaler* scaler);

void setRenderMode(GlyphScaler* scaler, int32_t* error, int32_t mode);
void setRenderFlags(GlyphScaler* scaler, int32_t* error, int32_t flags);
void setCurveMode(GlyphScaler* scaler, int32_t* error, int32_t mode);
uint32_t getGlyphCount(const GlyphScaler* scaler);

void renderGlyphOutline(GlyphScaler* scaler, int32_t* error, uint32_t glyphId, const GlyphTransform& transform,
                        GlyphOutline* outline);
void renderGlyphBitmap(GlyphScaler* scaler, int32_t* error, uint32_t glyphId, const GlyphTransform& transform,
                       GlyphBitmap* bitmap);

// R·S of the 2×2 part; R00 and R01 count subpixels when the multiplier is 3.
DecomposedTransform decomposeTransform(int32_t a, int32_t b, int32_t c, int32_t d, int32_t xMultiplier);

// The bitmap steps after an engine has filled the scan converter: bounds,
// buffer, coverage, LCD filter, placement and monochrome. The advance is in
// device units (subpixels in LCD mode); translation the integer pen position.
void finishGlyphBitmap(GlyphScaler* scaler, GlyphBitmap* bitmap, const GlyphTransform& transform, int32_t advanceX,
                       int32_t advanceY, int32_t monoThreshold, int32_t growFailureCode);

namespace scalererror {
constexpr int32_t kAllocation = 0x00803101;
constexpr int32_t kRenderMode = 0x034E3103;
constexpr int32_t kRenderFlags = 0x03703103;
constexpr int32_t kCurveMode = 0x03613103;
constexpr int32_t kTransform = 0x01203111;
} // namespace scalererror

} // namespace fontengine
