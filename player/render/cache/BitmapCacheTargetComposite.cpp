// What a bitmap cache queues on its parent's raster context: its surface as
// a rectangle filled with the surface's pixels, or, drawn without a
// surface, its opaque background.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "player/render/bitmap/BitmapCacheItem.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/cache/QuadEdges.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Each drawing path follows the same steps: create the fill and its four-edge buffer on first use,
// drop what the fill prepared last time, set and prepare it, turn four corners into linked edges,
// then hand edges and fill to the raster context. Fills, edges and the bitmap core belong to the
// target and are reused from one composite to the next, so a later call overwrites the buffer an
// earlier one passed on. A scroll clip goes in first, because its result is the clip chain that
// later drawing has to name. When the fills are torn down, the next composite builds them again.
constexpr int32_t kTwipsPerPixel = 20;
constexpr int32_t kQuadCorners = 4;
constexpr int32_t kEdgeLimit = 32767;

// Returns raw memory with no constructors run; polygonToEdges assigns a fresh REdge to a slot
// before filling it. The allocation may fail, so callers test the member for null before use.
REdge* allocateQuadEdges()
{
    return static_cast<REdge*>(TVgc::systemAlloc(kQuadCorners * sizeof(REdge), TVgc::kSystemAllocCanFail));
}

} // namespace

int32_t quadToEdges(const SPOINT corners[4], RColor* fill, REdge* edges)
{
    return polygonToEdges(corners, kQuadCorners, fill, edges);
}

// Writes the non-horizontal sides into consecutive slots and links them through next, so edges[0]
// heads the list whenever the count is above zero. The caller provides room for cornerCount edges
// and keeps them alive while they are in use. For the rectangle (0,0), (100,0), (100,50), (0,50)
// the top and bottom are skipped and the result is 2.
int32_t polygonToEdges(const SPOINT* corners, int32_t cornerCount, RColor* fill, REdge* edges)
{
    int32_t count = 0;
    REdge* previous = nullptr;
    for (int32_t i = 0; i < cornerCount; ++i) {
        SPOINT a = corners[i];
        // The modulo closes the outline: with four corners, i = 3 joins corner 3 back to corner 0.
        SPOINT b = corners[(i + 1) % cornerCount];
        if (a.y == b.y)
            continue;
        // Edges are stored top to bottom, so the original sense has to be noted before the swap.
        // The non-zero rule needs it: the rectangle's right side runs down and its left side up,
        // and the two must cancel beyond the shape.
        const bool down = a.y < b.y;
        if (!down)
            std::swap(a, b);
        REdge& edge = edges[count];
        edge = REdge{};
        // Limits coordinates to -32767..32767; an x of 40000 is stored as 32767.
        edge.x1 = std::clamp(a.x, -kEdgeLimit, kEdgeLimit);
        edge.y1 = std::clamp(a.y, -kEdgeLimit, kEdgeLimit);
        edge.x2 = std::clamp(b.x, -kEdgeLimit, kEdgeLimit);
        edge.y2 = std::clamp(b.y, -kEdgeLimit, kEdgeLimit);
        edge.rule = REdge::kNonZero;
        edge.direction = down ? 1 : 255;
        edge.fill0 = fill;
        if (previous)
            previous->next = &edge;
        previous = &edge;
        ++count;
    }
    return count;
}

// Picks the filtered or the unfiltered surface and wraps it in the target's single core, which
// stays owned by the target. Null means there is nothing to draw: no surface, empty bounds, a
// failed lock or no memory.
SBitmapCore* BitmapCacheTarget::compositeSource()
{
    const bool fromFilter = filtered();
    PlatformBitmap* source = fromFilter ? m_filterSurface.get() : m_unfiltered.get();
    // The two surfaces have separate lock bits, since either may be the source. A set bit means
    // the lock is already held, so repeated composites do not lock again.
    const uint32_t heldState = fromFilter ? kFilterSurfaceLocked : kSurfaceLocked;
    if (!source || m_cachedDeviceBounds.isEmpty())
        return nullptr;
    // The core reads the surface's memory for as long as the surface lives.
    if (!(m_state & heldState)) {
        if (!source->lock(nullptr))
            return nullptr;
        m_state |= heldState;
    }
    if (!m_surfaceCore)
        m_surfaceCore = new (std::nothrow) SBitmapCore();
    if (!m_surfaceCore)
        return nullptr;
    // Runs on each call, because the core may last have described the other surface or other
    // dimensions.
    m_surfaceCore->initFromPlatformBitmap(source, fromFilter ? m_filterWidth : m_surfaceWidth,
                                          fromFilter ? m_filterHeight : m_surfaceHeight);
    if (BitmapCacheItem* item = source->accountingItem())
        item->touch();
    return m_surfaceCore;
}

// Returns true only if the edges, or the projection's drawing, were accepted. The projection takes
// the same core but does its own placing, so the quad code below is skipped.
bool BitmapCacheTarget::compositeAsBitmapFill(RasterContext& context, RColor* clipChain, const LayerStack* layers)
{
    if (m_projection) {
        SBitmapCore* core = compositeSource();
        return core && m_projection->draw(context, core, clipChain, layers);
    }
    // Comes before compositeSource, which re-initialises the core that the fill's earlier
    // preparation was made from.
    if (m_surfaceFill)
        m_surfaceFill->releasePrepared();
    if (!compositeSource())
        return false;
    if (!m_surfaceFill)
        m_surfaceFill = new (std::nothrow) RColor();
    if (!m_surfaceEdges)
        m_surfaceEdges = allocateQuadEdges();
    if (!m_surfaceFill || !m_surfaceEdges)
        return false;
    const bool fromFilter = filtered();
    const int32_t width = fromFilter ? m_filterWidth : m_surfaceWidth;
    const int32_t height = fromFilter ? m_filterHeight : m_surfaceHeight;

    MATRIX pixelsToTwips;
    // 20 << 16 is 20.0 in 16.16 fixed point, so one bitmap pixel spans 20 twips. Where the fill
    // has a bitmap record, the matrix set here is replaced below, and that must happen before
    // prepare.
    MATRIX::setScaleFixed(kTwipsPerPixel << 16, kTwipsPerPixel << 16, pixelsToTwips);
    m_surfaceFill->setBitmap(&m_surfaceTransform, m_surfaceCore, pixelsToTwips, true, false);
    const int32_t f = m_factor;
    const SRECT& at = m_cachedDeviceBounds;
    // With a cache matrix the surface's pixel (0, 0) is the filtered
    // bounds' corner in the surface's space, the quad the surface matrix's
    // picture of them.
    const SRECT inSurface = filteredInSurface();
    if (BitmapFill* record = m_surfaceFill->bitmapFill()) {
        if (m_hasCacheMatrix) {
            setSurfaceFillMatrix(*record, inSurface);
        } else {
            // Pixel for pixel: the surface's pixel (0, 0) at the bounds' corner.
            record->a = record->d = MATRIX::kOne;
            record->b = record->c = 0;
            // Widened to 64 bits because the shift overflows 32 bits once a coordinate reaches
            // 32768. With f = 20 and xmin = 200 the result is -(200 << 16) / 20 = -655360, or
            // -10.0 pixels, so device pixel 10 reads surface pixel 0.
            record->tx = int32_t(-(int64_t{at.xmin} << 16) / f);
            record->ty = int32_t(-(int64_t{at.ymin} << 16) / f);
        }
    }
    m_surfaceFill->prepare(&context);
    SPOINT corners[kQuadCorners];
    if (m_hasCacheMatrix) {
        // An opaque background without filters keeps inside the margin.
        const int32_t inset = opaque() && !fromFilter ? 2 * f : 0;
        const SRECT q{inSurface.xmin + inset, inSurface.xmax - inset, inSurface.ymin + inset, inSurface.ymax - inset};
        const SPOINT local[kQuadCorners] = {{q.xmin, q.ymin}, {q.xmax, q.ymin}, {q.xmax, q.ymax}, {q.xmin, q.ymax}};
        for (int32_t i = 0; i < kQuadCorners; ++i)
            MATRIX::transformPoint(m_surfaceMatrix, local[i], corners[i]);
    } else {
        // The far sides come from the surface's pixel size rather than from the cached bounds.
        // With xmin = 200, width = 10 and f = 20 the right side is 400.
        const SRECT placed{at.xmin, at.xmin + width * f, at.ymin, at.ymin + height * f};
        corners[0] = {placed.xmin, placed.ymin};
        corners[1] = {placed.xmax, placed.ymin};
        corners[2] = {placed.xmax, placed.ymax};
        corners[3] = {placed.xmin, placed.ymax};
    }
    // No edges means all four corners share one y, so the quad has no height and nothing is
    // queued.
    if (quadToEdges(corners, m_surfaceFill, m_surfaceEdges) == 0)
        return false;
    m_surfaceFill->setDepthKey(0);
    return context.addEdges(m_surfaceEdges, m_surfaceFill, clipChain, layers);
}

// The fill's steps are the surface matrix's inverse: a device pixel back
// to the surface's sub-pixels, in its pixels from the filtered corner.
void BitmapCacheTarget::setSurfaceFillMatrix(BitmapFill& record, const SRECT& inSurface) const
{
    const MATRIX& m = m_surfaceMatrix;
    const double a = MATRIX::getA(m);
    const double b = MATRIX::getB(m);
    const double c = MATRIX::getC(m);
    const double d = MATRIX::getD(m);
    const double det = a * d - b * c;
    const double one = double(MATRIX::kOne);
    // A singular matrix has no inverse. The zeroed record avoids dividing by zero.
    if (det == 0.0) {
        record.a = record.b = record.c = record.d = record.tx = record.ty = 0;
        return;
    }
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    // The inverse's translation: the forward offset taken back through the inverted linear part.
    const double tx = -(ia * m.tx + ic * m.ty);
    const double ty = -(ib * m.tx + id * m.ty);
    const double f = double(m_factor);
    record.a = int32_t(std::lrint(ia * one));
    record.b = int32_t(std::lrint(ib * one));
    record.c = int32_t(std::lrint(ic * one));
    record.d = int32_t(std::lrint(id * one));
    // Moves the origin to the filtered corner and then turns sub-pixels into pixels. For a surface
    // matrix that scales by 2 with m.tx = 100, tx is -50; with inSurface.xmin = -40 and f = 20
    // this gives (-50 + 40) / 20 = -0.5, stored as minus half of kOne.
    record.tx = int32_t(std::lrint((tx - inSurface.xmin) / f * one));
    record.ty = int32_t(std::lrint((ty - inSurface.ymin) / f * one));
}

void BitmapCacheTarget::paintOpaqueBackground(RasterContext& context, RColor* clipChain, const LayerStack* layers,
                                              const MATRIX* turned)
{
    // A turned background is drawn from m_opaqueArea through the given matrix, an unturned one
    // from m_deviceBounds as it stands, so the area in use must not be empty.
    if (!opaque() || m_deviceBounds.isEmpty() || (turned && m_opaqueArea.isEmpty()))
        return;
    if (!m_backgroundFill)
        m_backgroundFill = new (std::nothrow) RColor();
    if (!m_backgroundEdges)
        m_backgroundEdges = allocateQuadEdges();
    if (!m_backgroundFill || !m_backgroundEdges)
        return;
    m_backgroundFill->releasePrepared();
    const uint32_t rgb = m_parameters.backgroundColor;
    // Unpacks red, green and blue from the high byte down: 0x336699 gives 51, 102 and 153. Alpha
    // is fixed at 255, whatever the top byte of the colour holds.
    m_backgroundFill->setSolid(nullptr, int32_t(rgb >> 16 & 0xff), int32_t(rgb >> 8 & 0xff), int32_t(rgb & 0xff), 255);
    m_backgroundFill->prepare(&context);
    m_backgroundFill->setDepthKey(0);
    const SRECT& b = turned ? m_opaqueArea : m_deviceBounds;
    SPOINT corners[kQuadCorners] = {{b.xmin, b.ymin}, {b.xmax, b.ymin}, {b.xmax, b.ymax}, {b.xmin, b.ymax}};
    if (turned) {
        for (SPOINT& corner : corners) {
            // The copy keeps the transform's input apart from the corner it writes.
            const SPOINT local = corner;
            MATRIX::transformPoint(*turned, local, corner);
        }
    }
    if (quadToEdges(corners, m_backgroundFill, m_backgroundEdges) > 0)
        context.addEdges(m_backgroundEdges, m_backgroundFill, clipChain, layers);
}

RasterContext& BitmapCacheTarget::rasterContext()
{
    if (!m_rasterContext)
        m_rasterContext = std::make_unique<RasterContext>();
    return *m_rasterContext;
}

// Returns the chain that later drawing must use: the new clip fill once its edges are queued,
// otherwise the chain passed in. The clip's own edges are queued under the old chain, which
// therefore still limits it.
RColor* BitmapCacheTarget::addScrollClip(RasterContext& context, RColor* clipChain, const MATRIX& placed)
{
    if (!(cacheFlags() & kScrollRect))
        return clipChain;
    if (!m_scrollClipFill)
        m_scrollClipFill = new (std::nothrow) RColor();
    if (!m_scrollClipEdges)
        m_scrollClipEdges = allocateQuadEdges();
    if (!m_scrollClipFill || !m_scrollClipEdges)
        return clipChain;
    m_scrollClipFill->releasePrepared();
    m_scrollClipFill->setKind(RColor::kClip);
    m_scrollClipFill->prepare(&context);
    m_scrollClipFill->setDepthKey(0);
    const int32_t w = m_parameters.scrollWidth;
    const int32_t h = m_parameters.scrollHeight;
    // Scroll sizes may be negative, and min and max keep the rectangle ordered: w = -100 gives
    // -100..0.
    const SRECT area{std::min(0, w), std::max(0, w), std::min(0, h), std::max(0, h)};
    SPOINT corners[kQuadCorners] = {
        {area.xmin, area.ymin}, {area.xmax, area.ymin}, {area.xmax, area.ymax}, {area.xmin, area.ymax}};
    for (SPOINT& corner : corners) {
        const SPOINT local = corner;
        MATRIX::transformPoint(placed, local, corner);
    }
    if (quadToEdges(corners, m_scrollClipFill, m_scrollClipEdges) == 0)
        return clipChain;
    context.addEdges(m_scrollClipEdges, m_scrollClipFill, clipChain, nullptr);
    return m_scrollClipFill;
}

// The phase is the placement relative to the origin and stage offset; the result is the drawn
// phase minus the present one. With a drawn x of 7, placed.tx = 105, an origin of 100 and no stage
// offset, the shift is 7 - 5 = 2.
SPOINT BitmapCacheTarget::keptPhaseShift(const MATRIX& placed) const
{
    return SPOINT{m_drawnPhase.x - (placed.tx - m_origin.x - m_stageOffset.x),
                  m_drawnPhase.y - (placed.ty - m_origin.y - m_stageOffset.y)};
}

SRECT BitmapCacheTarget::stageVisibleBounds() const
{
    SRECT r = m_visibleBounds;
    // An empty rectangle is returned unmoved, so the values that mark it as empty are not
    // disturbed.
    if (r.isEmpty())
        return r;
    r.xmin += m_stageOffset.x;
    r.xmax += m_stageOffset.x;
    r.ymin += m_stageOffset.y;
    r.ymax += m_stageOffset.y;
    return r;
}

// Prepared data is released before its fill is deleted, and the surface fill goes before the core
// it was set to. Edge buffers came from systemAlloc and so go back through systemFree, not delete.
// The pointers are nulled because the drawing methods take null as the sign to allocate.
void BitmapCacheTarget::deleteCompositeFills()
{
    if (m_surfaceFill)
        m_surfaceFill->releasePrepared();
    delete m_surfaceFill;
    m_surfaceFill = nullptr;
    if (m_backgroundFill)
        m_backgroundFill->releasePrepared();
    delete m_backgroundFill;
    m_backgroundFill = nullptr;
    if (m_scrollClipFill)
        m_scrollClipFill->releasePrepared();
    delete m_scrollClipFill;
    m_scrollClipFill = nullptr;
    TVgc::systemFree(m_scrollClipEdges);
    m_scrollClipEdges = nullptr;
    delete m_surfaceCore;
    m_surfaceCore = nullptr;
    TVgc::systemFree(m_surfaceEdges);
    m_surfaceEdges = nullptr;
    TVgc::systemFree(m_backgroundEdges);
    m_backgroundEdges = nullptr;
}

} // namespace coreplayer
