// Gradient fills: preparation (the ramp from the context's cache, the float
// ramp at high factors) and the run functions, which generate pieces of a
// row with the span generators and write or composite them.

#include <algorithm>
#include <cmath>

#include "player/core/player/GradRampHashTable.h"
#include "player/geom/SPoint.h"
#include "player/render/raster/BlendModes.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/GradientRamps.h"
#include "player/render/raster/GradientSpans.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/ScratchRun.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Runs are cut into pieces this long, so the span generators never write past the scratch run:
// columns 10 to 610 go as 10–266, 266–522 and 522–610.
constexpr int32_t kPiece = 256;
// Must not exceed kFloatSpanFactor: at a factor between the two, hasSpanRamp would find no float
// ramp and the fill would paint nothing.
constexpr int32_t kFloatRampFactor = 5;
constexpr int32_t kFloatSpanFactor = 8;

// The cached ramp is built from this key alone, so whatever changes the ramp's colours has to be
// copied into it.
GradientRecord rampKey(const GradientFill& record)
{
    GradientRecord key;
    // The limit is applied before narrowing to eight bits; a count of 256 would otherwise wrap to
    // 0.
    key.stopCount = uint8_t(std::min<int32_t>(record.stops.count, GradientRecord::kMaxStops));
    std::copy_n(record.stops.ratios, key.stopCount, key.ratios);
    std::copy_n(record.stops.colors, key.stopCount, key.colors);
    key.mode = record.mode;
    return key;
}

// The ramp the spans read at this factor. A fill set up again while
// prepared, or whose ramp could not be made, has none and paints nothing
// rather than whatever its scratch run held.
bool hasSpanRamp(const GradientFill& record, int32_t factor)
{
    return factor >= kFloatSpanFactor ? record.floatRamp != nullptr : record.cachedRamp != nullptr;
}

} // namespace

void RColor::prepareGradient()
{
    GradientFill& record = *gradient();
    const GradientRecord key = rampKey(record);
    GradRampHashTable* cache = m_context->gradientRamps();
    // Without a cache the fill gets a ramp of its own; releaseGradient hands both sorts back
    // through the same call.
    record.cachedRamp = cache ? cache->acquireRamp(key, buildGradientRampFromRecord)
                              : GradRampHashTable::makeUncachedRamp(key, buildGradientRampFromRecord);
    // Stays null at factors below 5, which releaseGradient and the float paths rely on.
    record.floatRamp = nullptr;
    if (m_context->factor() >= kFloatRampFactor) {
        record.floatRamp = static_cast<float*>(TVgc::systemAlloc(sizeof(float) * 4 * kGradientRampSize));
        buildGradientRampFloat(record.stops, record.floatRamp, record.mode);
    }
    m_drawRun = gradientDrawRun;
    // An opaque fill can generate straight into the buffer, as nothing below shows through. A
    // layer stack rules that out, because its tables are applied only in the blending run.
    m_blendRun = m_blend != kOpaque || m_layerStack ? gradientBlendRun : gradientSpan;
    // Uses the same threshold as gradientSpan, so single pixels and spans of one fill read the
    // same ramp.
    m_pixelColor = m_context->factor() >= kFloatSpanFactor ? gradientPixelFloat : gradientPixel;
}

void RColor::releaseGradient()
{
    GradientFill* record = gradient();
    if (!record)
        return;
    GradRampHashTable::release(record->cachedRamp);
    record->cachedRamp = nullptr;
    TVgc::systemFree(record->floatRamp);
    record->floatRamp = nullptr;
}

void RColor::gradientSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    const GradientFill& record = *fill.gradient();
    const bool floatSpans = fill.m_context->factor() >= kFloatSpanFactor;
    if (record.type == GradientFill::kLinear) {
        (floatSpans ? linearGradientSpanFloat : linearGradientSpan)(fill, x0, x1, buffer);
        return;
    }
    // One float generator serves both radial and focal fills; only the fixed-point ones are
    // separate.
    if (floatSpans)
        radialGradientSpanFloat(fill, x0, x1, buffer);
    else if (record.type == GradientFill::kRadial)
        radialGradientSpan(fill, x0, x1, buffer);
    else
        focalGradientSpan(fill, x0, x1, buffer);
}

void RColor::gradientDrawRun(RColor& fill, int32_t x0, int32_t x1, uint32_t writerFlags)
{
    RasterRowState& row = fill.m_context->row();
    if (!row.pixels || !hasSpanRamp(*fill.gradient(), fill.m_context->factor()))
        return;
    ScratchRun<kPiece> storage;
    WidePixel* scratch = storage.data();
    for (int32_t start = x0; start < x1; start += kPiece) {
        const int32_t end = std::min(x1, start + kPiece);
        gradientSpan(fill, start, end, scratch);
        row.writeRow(row, start, end, scratch, writerFlags);
    }
}

void RColor::gradientBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    if (!hasSpanRamp(*fill.gradient(), fill.m_context->factor()))
        return;
    ScratchRun<kPiece> storage;
    WidePixel* scratch = storage.data();
    for (int32_t start = x0; start < x1; start += kPiece) {
        const int32_t n = std::min(x1 - start, kPiece);
        // The buffer's first pixel belongs to column x0, whereas each piece starts again at the
        // front of the scratch run.
        WidePixel* below = buffer + (start - x0);
        gradientSpan(fill, start, start + n, scratch);
        // The short way is barred to fills with a layer stack even for plain blends, since the
        // tables must change the colours before they are composited.
        if (!fill.m_layerStack && fill.m_blend <= kTransparent) {
            blendOverRow(scratch, below, n);
            continue;
        }
        if (fill.m_layerStack)
            fill.m_layerStack->applyTables(scratch, n);
        blendSpanWithMode(scratch, below, n, fill.m_blend, false, fill.m_blendShader);
    }
}

void RColor::gradientPixel(RColor& fill, int32_t x)
{
    const GradientFill& record = *fill.gradient();
    // Without a ramp the fill's colour keeps its previous value.
    if (!record.cachedRamp)
        return;
    const SPOINT g = gradientPoint(record, x, fill.m_context->row().rowY);
    int32_t t;
    // Gradient space runs from -4194304 to 4194304 (2^22) on each axis. A linear x of -4194304
    // gives -128 + 128 = 0, the centre 128 and the far end 256; a radial length of 4194304 also
    // gives 256. Positions beyond are brought into the ramp by spreadGradientIndex. The focal
    // result is clamped before narrowing, as long may be wider than 32 bits.
    if (record.type == GradientFill::kLinear)
        t = (g.x >> 15) + 128;
    else if (record.type == GradientFill::kRadial)
        t = SPOINT::approxLength(g) >> 14;
    else
        t = int32_t(std::clamp<long>(std::lrint(focalRampPosition(record, g) * 256), INT32_MIN, INT32_MAX));
    fill.m_color = WidePixel::fromWord(record.cachedRamp->ramp[spreadGradientIndex(t, record.mode)]);
}

void RColor::gradientPixelFloat(RColor& fill, int32_t x)
{
    const GradientFill& record = *fill.gradient();
    if (!record.floatRamp)
        return;
    const int32_t y = fill.m_context->row().rowY;
    const SPOINT g = gradientPoint(record, x, y);
    // The same mapping scaled to 0..1: x = -4194304 gives -0.5 + 0.5 = 0, and 4194304 gives 1.
    // Radial fills share the focal formula here.
    const double s = record.type == GradientFill::kLinear ? g.x * 0x1p-23 + 0.5 : focalRampPosition(record, g);
    fill.m_color = floatRampPixel(record.floatRamp, gradientSpreadFloat(record.mode, s), gradientDither(x, y));
}

} // namespace coreplayer
