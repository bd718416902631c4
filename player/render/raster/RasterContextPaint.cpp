// The paint pass: the sources the rasterizer makes itself (background,
// clear rectangles, bitmap rectangles) and the painting of what is queued.

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>

#include "player/geom/Matrix.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/BitmapGpuDrawing.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

// Fill and edges share one heap block, because the edges point at the fill and both are linked
// into the queue by address. A source therefore stays where it was made until freeRectFills.
struct RasterContext::RectSource {
    RColor fill;
    REdge edges[2];
};

namespace {

// A vertical pair of non-zero edges over a sub-pixel rectangle, chained.
void setRectEdges(REdge* edges, const SRECT& rect, RColor* fill)
{
    // The left side counts 1 and the right side 255, which is -1 in eight bits, so the winding
    // goes from 0 to 1 and back to 0 across the rectangle.
    for (int32_t side = 0; side < 2; ++side) {
        REdge& edge = edges[side];
        // Callers pass raw memory from systemAlloc too, so each record is set in full before its
        // fields are filled in.
        edge = REdge{};
        edge.x1 = edge.x2 = side == 0 ? rect.xmin : rect.xmax;
        edge.y1 = rect.ymin;
        edge.y2 = rect.ymax;
        edge.rule = REdge::kNonZero;
        edge.direction = side == 0 ? 1 : 255;
        edge.fill0 = fill;
    }
    edges[0].next = &edges[1];
}

bool hasArea(const SRECT& rect)
{
    // The extents are compared as well, so a rectangle of zero width or with swapped sides is
    // refused even when isEmpty does not report it.
    return !rect.isEmpty() && rect.xmin < rect.xmax && rect.ymin < rect.ymax;
}

int32_t saturated(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// 16.16 steps of the source per destination pixel and the source point of
// destination pixel 0.
void mapRect(int32_t dstMin, int32_t dstMax, int32_t srcMin, int32_t srcMax, int32_t& scale, int32_t& offset)
{
    const int64_t size = int64_t(dstMax) - dstMin;
    // Destination 10..30 showing source 0..10 gives a step of 655360 / 20 = 32768, half a source
    // pixel, and an offset of -327680, so destination pixel 10 lands on source 0. A destination of
    // no size gets step 0 instead of a division by zero.
    const int64_t step = size != 0 ? ((int64_t(srcMax) - srcMin) << 16) / size : 0;
    scale = saturated(step);
    offset = saturated((int64_t(srcMin) << 16) - int64_t(scale) * dstMin);
}

} // namespace

void RasterContext::setClipRects(const SRECT* rects, int32_t count)
{
    // The rectangles are scaled by the factor in force now; a factor set later does not rescale
    // those already kept.
    m_clipRectCount = std::clamp(count, 0, kMaxClipRects);
    for (int32_t i = 0; i < m_clipRectCount; ++i) {
        m_clipRects[i] = rects[i];
        scaleRectByFactor(m_clipRects[i], m_factor);
    }
}

bool RasterContext::intersectsClip(const SRECT& rect) const
{
    if (rect.isEmpty())
        return false;
    for (int32_t i = 0; i < m_clipRectCount; ++i) {
        const SRECT& clip = m_clipRects[i];
        // Bounds are half open: a rectangle ending at x 40 does not meet a clip starting at 40.
        // With no rectangles kept, nothing intersects.
        if (!clip.isEmpty() && rect.xmin < clip.xmax && clip.xmin < rect.xmax && rect.ymin < clip.ymax
            && clip.ymin < rect.ymax)
            return true;
    }
    return false;
}

void RasterContext::scalePoint(SPOINT& point) const
{
    point.x *= m_factor;
    point.y *= m_factor;
}

// Factors other than 2, 4, 8 and 16 leave the point as it is.
void RasterContext::unscalePoint(SPOINT& point) const
{
    if (m_factor < 2 || m_factor > 16 || !std::has_single_bit(uint32_t(m_factor)))
        return;
    const int32_t shift = std::countr_zero(uint32_t(m_factor));
    // The shift rounds towards negative infinity, where a division would round towards zero: at
    // factor 4, -3 becomes -1, so points left of or above the origin keep to their own pixel.
    point.x >>= shift;
    point.y >>= shift;
}

void RasterContext::unscaleMatrix(const MATRIX& in, MATRIX& out) const
{
    // Copied first because unscaleMatrixInPlace passes the same matrix as input and output.
    MATRIX source = in;
    if (m_factor == 1) {
        out = source;
        return;
    }
    MATRIX scale;
    if (source.isFloat())
        MATRIX::setScaleFloat(scale, 1.0f / float(m_factor), 1.0f / float(m_factor));
    else
        MATRIX::setScaleFixed(MATRIX::kOne / m_factor, MATRIX::kOne / m_factor, scale);
    MATRIX::concat(source, scale, out);
}

bool RasterContext::containsEdge(const REdge& edge) const
{
    if (!m_buckets || m_bucketCount == 0)
        return false;
    // An edge starting above the clip is looked for in the first bucket and one starting below it
    // in the last. The match is by address, so an equal copy of a queued edge is not found.
    const int32_t index = std::clamp(edge.y1 - m_clip.ymin, 0, m_bucketCount - 1);
    for (const REdge* queued = m_buckets[index]; queued; queued = queued->bucketNext) {
        if (queued == &edge)
            return true;
    }
    return false;
}

void RasterContext::addBackground(uint32_t rgb, bool transparent, const SRECT* clearRects, int32_t clearCount)
{
    // With this off, paintDirtyBits starts rows from a constant colour instead of reading the
    // surface.
    m_row.blendWithDestination = false;
    if (!m_backgroundFill)
        m_backgroundFill = new RColor();
    RColor& fill = *m_backgroundFill;
    // The fill is kept from pass to pass, so what an earlier pass prepared is let go before its
    // kind or colour changes.
    fill.releasePrepared();
    if (transparent) {
        fill.setKind(RColor::kClear);
    } else {
        // A transparent background in an earlier pass leaves the fill as kClear; its kind has to
        // be restored before it can take a colour.
        if (fill.kind() == RColor::kClear)
            fill.restoreKind();
        fill.setSolid(nullptr, int32_t(rgb >> 16 & 0xff), int32_t(rgb >> 8 & 0xff), int32_t(rgb & 0xff), 255);
    }
    fill.setDepthKey(0);
    fill.prepare(this);
    if (!m_backgroundEdges)
        m_backgroundEdges = static_cast<REdge*>(TVgc::systemAlloc(2 * sizeof(REdge)));
    // The clip is already in sub-pixels, so unlike the clear and bitmap rectangles it is not
    // scaled here.
    setRectEdges(m_backgroundEdges, m_clip, m_backgroundFill);
    m_backgroundEdges[0].rule = m_backgroundEdges[1].rule = REdge::kEvenOdd;
    addEdges(m_backgroundEdges, m_backgroundFill, nullptr, nullptr);
    if (!transparent)
        addClearRects(clearRects, clearCount);
}

void RasterContext::freeClearEdges()
{
    // The buckets link these records in place, so the block must outlive the pass that queued it.
    // That is why it is freed when the next set arrives and not straight after queueing.
    TVgc::systemFree(m_clearEdges);
    m_clearEdges = nullptr;
}

void RasterContext::addClearRects(const SRECT* rects, int32_t count)
{
    freeClearEdges();
    if (count <= 0 || !rects)
        return;
    if (!m_clearFill) {
        m_clearFill = new RColor();
        m_clearFill->setKind(RColor::kClear);
    }
    m_clearFill->setDepthKey(0);
    m_clearFill->prepare(this);
    const size_t records = 2 * size_t(count) + 1;
    m_clearEdges = static_cast<REdge*>(TVgc::systemAlloc(records * sizeof(REdge)));
    REdge* last = nullptr;
    int32_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Only accepted rectangles advance the write position, so the pairs stay contiguous: with
        // the second of three empty, the others take records 0-1 and 2-3.
        if (!hasArea(rects[i]))
            continue;
        SRECT rect = rects[i];
        scaleRectByFactor(rect, m_factor);
        REdge* pair = &m_clearEdges[2 * used];
        setRectEdges(pair, rect, m_clearFill);
        // Each pair ends its own chain, so the previous pair's right edge is tied to this pair's
        // left edge to give addEdges one list.
        if (last)
            last->next = &pair[0];
        last = &pair[1];
        ++used;
    }
    if (used > 0)
        addEdges(m_clearEdges, m_clearFill, nullptr, nullptr);
}

RasterContext::RectSource* RasterContext::newRectSource()
{
    if (m_rectCount == m_rectCapacity) {
        const int32_t capacity = std::max(16, m_rectCapacity * 2);
        // Growing moves only the array of pointers (16, 32, 64 and so on); the sources themselves,
        // whose edges may already be queued, keep their addresses.
        auto** grown = static_cast<RectSource**>(TVgc::systemAlloc(size_t(capacity) * sizeof(RectSource*)));
        if (m_rectCount > 0)
            std::memcpy(grown, m_rectSources, size_t(m_rectCount) * sizeof(RectSource*));
        TVgc::systemFree(m_rectSources);
        m_rectSources = grown;
        m_rectCapacity = capacity;
    }
    // Built in place in systemAlloc memory, so it must be destroyed by hand and returned with
    // systemFree, as freeRectFills does, never with delete.
    auto* source = new (TVgc::systemAlloc(sizeof(RectSource))) RectSource();
    m_rectSources[m_rectCount++] = source;
    return source;
}

void RasterContext::addBitmapRects(const BitmapRect* entries, SBitmapCore* const* bitmaps, int32_t count,
                                   bool smoothed)
{
    for (int32_t i = 0; i < count; ++i) {
        const BitmapRect& entry = entries[i];
        if (!hasArea(entry.destination))
            continue;
        RectSource& source = *newRectSource();
        RColor& fill = source.fill;
        SBitmapCore* bitmap = bitmaps ? bitmaps[i] : nullptr;
        if (bitmap) {
            const ColorTransform identity;
            // Only a starting value: the coefficients that place the bitmap are written straight
            // into the fill's record below.
            MATRIX matrix;
            fill.setBitmap(&identity, bitmap, matrix, false, smoothed);
            if (BitmapFill* record = fill.bitmapFill()) {
                mapRect(entry.destination.xmin, entry.destination.xmax, entry.source.xmin, entry.source.xmax,
                        record->a, record->tx);
                mapRect(entry.destination.ymin, entry.destination.ymax, entry.source.ymin, entry.source.ymax,
                        record->d, record->ty);
                record->b = record->c = 0;
            }
        } else {
            fill.setSolid(nullptr, 0, 0, 0, 255);
        }
        fill.setDepthKey(0);
        // Prepared only once the colour or the bitmap mapping is final. The mapping is in whole
        // pixels; just the edges below are scaled to sub-pixels.
        fill.prepare(this);
        SRECT rect = entry.destination;
        scaleRectByFactor(rect, m_factor);
        setRectEdges(source.edges, rect, &fill);
        addEdges(source.edges, &fill, nullptr, nullptr);
    }
}

void RasterContext::releaseBackground()
{
    // Only the prepared state goes; the fill objects and their edge blocks stay for the next pass.
    if (m_backgroundFill)
        m_backgroundFill->releasePrepared();
    if (m_clearFill)
        m_clearFill->releasePrepared();
}

void RasterContext::freeRectFills()
{
    // The queued edges and their fills live inside these blocks, so nothing may still be queued
    // from them when this runs.
    for (int32_t i = 0; i < m_rectCount; ++i) {
        m_rectSources[i]->~RectSource();
        TVgc::systemFree(m_rectSources[i]);
    }
    TVgc::systemFree(m_rectSources);
    m_rectSources = nullptr;
    m_rectCount = m_rectCapacity = 0;
}

void RasterContext::paintDirtyBits()
{
    if (!hasDestination())
        return;
    TVgc::TelemetrySpan span(".rend.paintbits", m_telemetry);
    if (m_surface)
        m_surface->willPaint();
    // The reader supplies what lies under the fills: the surface's own pixels when blending,
    // transparent for a GPU-drawn surface, white otherwise.
    if (m_row.blendWithDestination) {
        m_row.readRow = rowReaderFor(m_row.surfaceFormat);
    } else if (m_surface && m_surface->gpuDrawing()) {
        m_row.readRow = readClearRow;
        m_topLevelAlphaErase = false;
    } else {
        m_row.readRow = readWhiteRow;
    }
    // For a power-of-two factor the negated value masks off the sub-pixel bits. At factor 4, rows
    // 13 to 14 widen to 12 to 16, one whole pixel row. The upper bounds are summed in 64 bits so
    // that a huge edge coordinate cannot overflow.
    const int32_t alignMask = -m_factor;
    const int32_t top = std::max(m_clip.ymin, m_edgeBounds.ymin & alignMask);
    const int32_t bottom = int32_t(
        std::min<int64_t>(m_clip.ymax, (int64_t(m_edgeBounds.ymax) + m_factor - 1) & alignMask));
    const int32_t left = std::max(m_clip.xmin, m_edgeBounds.xmin & alignMask);
    const int32_t right = int32_t(
        std::min<int64_t>(m_clip.xmax, (int64_t(m_edgeBounds.xmax) + m_factor - 1) & alignMask));
    m_lastBandCount = 0;
    if (top < bottom) {
        // A non-zero answer means the whole range is done, since paintBands also paints the
        // caller's share and waits for the workers. Zero means nothing was painted yet. The
        // columns serve only to judge whether the area is worth splitting.
        m_lastBandCount = paintBands(top, bottom, left, right);
        if (m_lastBandCount == 0)
            renderRuns(top, bottom);
    }
    // Must follow the painting and the setting of m_lastBandCount, which tells it how many band
    // contexts to rewind.
    resetPassAllocators();
}

void RasterContext::flush()
{
    // With nothing queued the blend mode is left alone as well; it turns on only after a queue has
    // been dealt with.
    if (!m_hasEdges)
        return;
    if (!m_nothingToPaint)
        paintDirtyBits();
    resetEdges();
    m_row.blendWithDestination = true;
}

void RasterContext::discardQueued()
{
    resetEdges();
    m_row.blendWithDestination = true;
}

void RasterContext::flushToGpu()
{
    if (!m_hasEdges)
        return;
    BitmapGpuDrawing* drawing = m_surface ? m_surface->gpuDrawing() : nullptr;
    if (!drawing)
        return;
    if (!m_nothingToPaint) {
        m_topLevelAlphaErase = true;
        const bool blended = m_row.blendWithDestination;
        // Blending keeps what the memory holds and also steers paintDirtyBits past the branch that
        // would clear m_topLevelAlphaErase again.
        m_row.blendWithDestination = true;
        const int32_t alignMask = -m_factor;
        // The same widening as in paintDirtyBits, then brought to pixels for the lock: at factor
        // 4, x from 13 to 30 becomes 12 to 32, which is pixels 3 to 8.
        const SRECT rect{
            std::max(m_clip.xmin, m_edgeBounds.xmin & alignMask) / m_factor,
            int32_t(std::min<int64_t>(m_clip.xmax, (int64_t(m_edgeBounds.xmax) + m_factor - 1) & alignMask) /
                    m_factor),
            std::max(m_clip.ymin, m_edgeBounds.ymin & alignMask) / m_factor,
            int32_t(std::min<int64_t>(m_clip.ymax, (int64_t(m_edgeBounds.ymax) + m_factor - 1) & alignMask) /
                    m_factor),
        };
        if (rect.xmin < rect.xmax && rect.ymin < rect.ymax) {
            if (m_surface->lock(&rect)) {
                // Saved before attachSurface points the row state at the locked memory, so that
                // the earlier attachment can be put back after unlock.
                const RasterRowState attached = m_row;
                attachSurface(*m_surface);
                paintDirtyBits();
                m_surface->unlock();
                // The memory is the surface's only while it is locked.
                m_row.attachMapped(attached.pixels, attached.pixelOrigin, attached.mappedBytes, attached.rowBytes,
                                   attached.surfaceHeight, attached.surfaceFormat);
            }
            drawing->cpuChangedRect(rect, m_gpuUploadFlags);
        }
        m_row.blendWithDestination = blended;
    }
    // Comes after cpuChangedRect because the upload flags hold only until the edges are reset. It
    // runs even when the rectangle was empty or the lock failed, so those edges are dropped, not
    // retried.
    resetEdges();
}

} // namespace coreplayer
