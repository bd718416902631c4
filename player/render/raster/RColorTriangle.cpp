// Textured triangles: a bitmap fill whose bitmap point follows the
// triangle's own perspective planes instead of the fill's matrix. They hold
// their bitmap as bitmap fills do (lock, shared handle, colour-transform
// table) but take no smaller level: the planes are made for the bitmap's
// full size.

#include <algorithm>
#include <new>

#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/SharedCoreHandle.h"
#include "player/render/raster/BlendModes.h"
#include "player/render/raster/ColorTransformTable.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/ScratchRun.h"
#include "player/render/raster/TriangleSamplers.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Pixels sampled at a time. The scratch runs below are sized by it, so no piece may be longer.
constexpr int32_t kPiece = 256;

// Fills in a view of the bitmap and answers false when it has no pixels to read. The view points
// into the bitmap's own memory, so it holds only while the bitmap stays locked, as prepareTriangle
// leaves it.
bool textureOf(SBitmapCore& core, TriangleTexture& texture)
{
    texture.pixels = core.pixels();
    if (!texture.pixels)
        return false;
    texture.rowBytes = core.rowBytes();
    texture.width = core.width();
    // With a negative rowBytes the last row lies lowest in memory, so the bounds take whichever
    // end is lower. For 4 rows of -16 bytes lastRow is -48, and the data runs from pixels - 48 to
    // pixels + 16, 64 bytes in all.
    const int64_t lastRow = int64_t(core.height() - 1) * texture.rowBytes;
    const int64_t rowLength = texture.rowBytes < 0 ? -texture.rowBytes : texture.rowBytes;
    texture.dataBegin = texture.pixels + std::min<int64_t>(lastRow, 0);
    texture.dataEnd = texture.pixels + std::max<int64_t>(lastRow, 0) + rowLength;
    // Static, because the texture keeps the pointer after this returns. An indexed bitmap without
    // a palette reads zeros from a full-length table instead of going through null.
    static constexpr uint32_t kNoColors[BitmapPalette::kMaxColors] = {};
    const BitmapPalette* palette = core.format() == bmIndexed8 ? core.getPalette() : nullptr;
    texture.palette = palette ? palette->colors : kNoColors;
    return true;
}

// A bitmap of a single row, or of a format no triangle sampler reads, gives
// transparent black.
void sampleTexture(TriangleSpanState& state, const BitmapFill& r, int32_t count, WidePixel* out)
{
    SBitmapCore& core = *r.samplerRecord.core;
    TriangleTexture texture;
    if (core.height() < 2 || !textureOf(core, texture)) {
        std::fill_n(out, count, WidePixel{});
        return;
    }
    switch (core.format()) {
    case bmArgb32:
        // Of the three samplers only this one takes the smoothing choice; for the other formats
        // modeBits has no effect.
        triangleSpan32(state, texture, count, out, r.modeBits & BitmapFill::kSmoothing);
        break;
    case bmRgb555:
        triangleSpan16(state, texture, count, out);
        break;
    case bmIndexed8:
        triangleSpanIndexed(state, texture, count, out);
        break;
    default:
        std::fill_n(out, count, WidePixel{});
    }
}

// n pixels from column x0 of the fill's row, through the table.
void sampleTriangle(const RColor& fill, const TriangleBitmapFill& r, int32_t x0, int32_t n, WidePixel* out)
{
    // The state starts afresh from the row and x0 on each call, so nothing carries over between
    // pieces and a single pixel can be sampled on its own.
    TriangleSpanState state;
    triangleRowStart(r.mapping, state, fill.context()->row().rowY, x0);
    sampleTexture(state, r.bitmap, n, out);
    if (r.bitmap.table)
        applyColorTransformTable(*r.bitmap.table, out, n);
}

const TriangleBitmapFill& recordOf(const RColor& fill)
{
    return *fill.triangleFill();
}

} // namespace

// Takes the bitmap, fill type and colour transform from a bitmap fill and works out the mapping
// from the three points and their texels. The core is stored but not locked; that waits for
// prepareTriangle. A source without a bitmap paints nothing.
void RColor::setTriangleBitmap(const RColor& listFill, const TrianglePoint points[3], const TriangleTexel texels[3])
{
    m_color = WidePixel{};
    const BitmapFill* source = listFill.bitmapFill();
    if (!source || !source->core) {
        becomeInvisibleSolid();
        return;
    }
    setKind(kTriangleBitmap);
    BitmapFill& bitmap = triangleFill()->bitmap;
    bitmap.core = source->core;
    bitmap.fillType = source->fillType;
    bitmap.transform = source->transform;
    // Any blend other than opaque becomes kTransparent, which makes prepareTriangle choose the
    // blending run.
    m_blend = listFill.blend() == kOpaque ? kOpaque : kTransparent;
    triangleMapping(points, texels, bitmap.core->width(), bitmap.core->height(),
                    !(bitmap.fillType & BitmapFill::kClipped), triangleFill()->mapping);
}

// For a caller that already has the mapping. With no list fill to copy from, the record gets a
// default colour transform, the clipped type and a transparent blend.
void RColor::setProjectedBitmap(SBitmapCore* core, const TriangleMapping& mapping)
{
    m_color = WidePixel{};
    if (!core) {
        becomeInvisibleSolid();
        return;
    }
    setKind(kTriangleBitmap);
    TriangleBitmapFill& r = *triangleFill();
    r.bitmap.core = core;
    r.bitmap.fillType = BitmapFill::kFillTypeBase | BitmapFill::kClipped;
    r.bitmap.transform = ColorTransform{};
    r.mapping = mapping;
    m_blend = kTransparent;
}

// As a bitmap fill, without smaller levels; a platform-backed bitmap, which
// no triangle sampler reads, is prepared for its pixel source alone.
void RColor::prepareTriangle()
{
    BitmapFill& r = triangleFill()->bitmap;
    SBitmapCore* core = r.core;
    const bool platform = core->format() == bmPlatform32;
    // A cache item is enough to pass here even if the bits are absent now; they are tested again
    // after the lock.
    if (platform ? !core->pixelSource() : (!core->hasBits() && !core->cacheItem())) {
        becomeInvisibleSolid();
        return;
    }
    touchCacheItem(*core);
    core->lockBits();
    // This exit comes before the handle and the table are taken, so the lock is all it has to give
    // back.
    if (!platform && (!core->hasBits() || !core->pixels())) {
        core->unlockBits();
        becomeInvisibleSolid();
        return;
    }
    r.sharedHandle = SharedCoreHandle::acquire(*core);
    r.samplerRecord = BitmapSamplerRecord{this, core, 0, 0, 0, 0};
    r.table = static_cast<ColorTransformTable*>(TVgc::systemAlloc(sizeof(ColorTransformTable)));
    // On a false answer no table is kept, and the null pointer makes sampleTriangle skip the
    // transform.
    if (!buildColorTransformTable(m_context->swfVersion(), &r.transform, m_blend != kOpaque, *r.table)) {
        TVgc::systemFree(r.table);
        r.table = nullptr;
    }
    const bool smooth = (m_context->renderFlags() & RasterContext::kSmoothBitmaps)
                        && !(r.fillType & BitmapFill::kNotSmoothed) && !platform;
    r.modeBits = smooth ? BitmapFill::kSmoothing : 0;
    m_drawRun = triangleDrawRun;
    // An opaque fill replaces what the buffer holds, so it is sampled straight into it; others go
    // through scratch memory and blend.
    m_blendRun = m_blend != kOpaque ? triangleBlendRun : triangleSpan;
    m_pixelColor = trianglePixel;
}

void RColor::releaseTriangle()
{
    releaseBitmapRecord(triangleFill()->bitmap);
}

// Overwrites the buffer, whose first pixel stands for column x0. Columns 10 to 600 go as pieces of
// 256, 256 and 78 pixels at buffer offsets 0, 256 and 512. An empty range writes nothing.
void RColor::triangleSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    const TriangleBitmapFill& r = recordOf(fill);
    for (int32_t start = x0; start < x1; start += kPiece)
        sampleTriangle(fill, r, start, std::min(x1 - start, kPiece), buffer + (start - x0));
}

void RColor::triangleBlendRun(RColor& fill, int32_t x0, int32_t x1, WidePixel* buffer)
{
    const TriangleBitmapFill& r = recordOf(fill);
    ScratchRun<kPiece> storage;
    WidePixel* scratch = storage.data();
    for (int32_t start = x0; start < x1; start += kPiece) {
        const int32_t n = std::min(x1 - start, kPiece);
        sampleTriangle(fill, r, start, n, scratch);
        // The layer tables act on the fill's own colours, so they must run before the blend mixes
        // in the buffer's.
        if (fill.m_layerStack)
            fill.m_layerStack->applyTables(scratch, n);
        blendSpanWithMode(scratch, buffer + (start - x0), n, fill.m_blend, false, fill.m_blendShader);
    }
}

// Hands the sampled pixels to the row's writer; neither the layer tables nor m_blend are applied
// on this path.
void RColor::triangleDrawRun(RColor& fill, int32_t x0, int32_t x1, uint32_t writerFlags)
{
    const TriangleBitmapFill& r = recordOf(fill);
    RasterRowState& row = fill.m_context->row();
    ScratchRun<kPiece> storage;
    WidePixel* scratch = storage.data();
    for (int32_t start = x0; start < x1; start += kPiece) {
        const int32_t n = std::min(x1 - start, kPiece);
        sampleTriangle(fill, r, start, n, scratch);
        row.writeRow(row, start, start + n, scratch, writerFlags);
    }
}

// Leaves its result in m_color, so each call replaces the colour of the one before.
void RColor::trianglePixel(RColor& fill, int32_t x)
{
    WidePixel pixel;
    sampleTriangle(fill, recordOf(fill), x, 1, &pixel);
    fill.m_color = pixel;
}

} // namespace coreplayer
