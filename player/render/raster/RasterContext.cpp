#include "player/render/raster/RasterContext.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "player/render/raster/LayerStack.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterTables.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr uint32_t kActiveEdgesPerBlock = 819;
constexpr int32_t kEmptyMin = 0x7fffffff;

SRECT intersection(const SRECT& a, const SRECT& b)
{
    const SRECT r{std::max(a.xmin, b.xmin), std::min(a.xmax, b.xmax), std::max(a.ymin, b.ymin),
                  std::min(a.ymax, b.ymax)};
    return r.xmin < r.xmax && r.ymin < r.ymax ? r : SRECT{};
}

void clearBandCopiesOf(const REdge& edge)
{
    for (RColor* fill : {edge.fill0, edge.fill1}) {
        for (; fill; fill = fill->clipChain())
            fill->clearBandCopies();
    }
}

bool everyFillInvisible(RColor* fills)
{
    for (RColor* fill = fills; fill; fill = fill->nextInList()) {
        if (fill->kind() != RColor::kSolid || fill->color().alpha != 0)
            return false;
    }
    return true;
}

} // namespace

RasterContext::RasterContext() : m_edgeAllocator(kActiveEdgesPerBlock, sizeof(RActiveEdge))
{
    initRasterTables();
    m_row.ditherFlag = true;
}

RasterContext::~RasterContext()
{
    releaseBackground();
    freeRectFills();
    freeClearEdges();
    for (RasterContext*& band : m_bandContexts) {
        if (!band)
            continue;
        // The bucket table is the main context's.
        band->m_buckets = nullptr;
        delete band;
        band = nullptr;
    }
    delete m_backgroundFill;
    delete m_clearFill;
    TVgc::systemFree(m_backgroundEdges);
    TVgc::systemFree(m_buckets);
    delete m_runAllocator;
}

void RasterContext::attachDestination(uint8_t* pixels, int32_t rowBytes, int32_t height, int32_t kind)
{
    m_row.attach(pixels, rowBytes, height, kind);
}

void RasterContext::attachSurface(const PlatformBitmap& surface)
{
    m_row.attachMapped(surface.mappedBase(), surface.pixelOrigin(), surface.mappedBytes(), surface.getRowBytes(),
                       surface.height(), int32_t(surface.format()));
}

void RasterContext::beginPaint(PlatformBitmap* surface, const SRECT* clip, int32_t factor)
{
    if (factor != 0)
        m_factor = factor;
    m_surface = surface;
    m_bounds = SRECT{};
    if (surface) {
        if (surface->gpuDrawing())
            attachDestination(nullptr, 0, surface->height(), int32_t(surface->format()));
        else
            attachSurface(*surface);
        m_bounds = SRECT{0, surface->width(), 0, surface->height()};
    } else {
        attachDestination(nullptr, 0, 0, kDestinationOpaque32);
    }
    if (clip && !m_bounds.isEmpty())
        m_bounds = clip->isEmpty() ? SRECT{} : intersection(m_bounds, *clip);
    setPaintBounds(m_bounds);
}

SRECT RasterContext::clipRectPixels(int32_t i) const
{
    const SRECT& r = m_clipRects[i];
    return SRECT{r.xmin / m_factor, r.xmax / m_factor, r.ymin / m_factor, r.ymax / m_factor};
}

void RasterContext::setPaintBounds(const SRECT& bounds)
{
    m_bounds = bounds;
    m_clip = bounds;
    scaleRectByFactor(m_clip, m_factor);
    m_clipRects[0] = m_clip;
    m_clipRectCount = 1;
    const int64_t buckets = m_clip.isEmpty() ? 0 : int64_t(m_clip.ymax) - m_clip.ymin + 1;
    m_bucketCount = int32_t(std::clamp<int64_t>(buckets, 0, INT32_MAX));
}

void RasterContext::resetEdges()
{
    if (m_bucketCount > kMaxBuckets)
        TVgc::GCHeap::failTooLarge();
    if (m_bucketCapacity < m_bucketCount) {
        TVgc::systemFree(m_buckets);
        m_buckets = static_cast<REdge**>(
            TVgc::systemAlloc(size_t(m_bucketCount) * sizeof(REdge*), TVgc::kSystemAllocCanFail));
        m_bucketCapacity = m_buckets ? m_bucketCount : 0;
        if (!m_buckets)
            return;
    }
    if (m_buckets)
        std::fill_n(m_buckets, m_bucketCount, nullptr);
    m_edgeBounds = SRECT{kEmptyMin, 0, kEmptyMin, 0};
    m_hasEdges = false;
    m_nothingToPaint = true;
    m_depthCounter = 0;
    m_gpuUploadFlags = 0;
    std::fill_n(m_classCounts, 3, 0);
    m_activeEdges = nullptr;
    m_edgeAllocator.reset();
}

bool RasterContext::addEdges(REdge* edges, RColor* fills, RColor* clipChain, const LayerStack* layerStack)
{
    if (m_surface && m_surface->gpuDrawing())
        return false;
    if (fills && everyFillInvisible(fills))
        return false;
    // Edges queued without their fills still lead the bands to those fills,
    // whose copies from an earlier pass lie in rewound band memory.
    queueEdges(edges, !fills);
    for (RColor* clip = clipChain; clip; clip = clip->clipChain())
        clip->clearBandCopies();
    for (RColor* fill = fills; fill; fill = fill->nextInList()) {
        fill->clearBandCopies();
        // The hint names a fill of another object, which may have been
        // released since the pass that linked them; only fills queued in
        // this pass are alive while it paints.
        fill->m_insertHint = nullptr;
        fill->setDepthKey(fill->depthKey() | m_depthCounter);
        fill->setClipChain(clipChain);
        fill->clearPositionKey();
        fill->touchBitmap();
        fill->setLayerStack(nullptr);
        if (layerStack) {
            m_row.opaqueDestination = true;
            fill->setLayerStack(layerStack->copyForFill(uint16_t(m_depthCounter >> 16)));
            fill->useTransparentRuns();
        }
    }
    m_depthCounter += 0x10000;
    return true;
}

void RasterContext::queueEdges(REdge* edges, bool clearBandCopies)
{
    if (!m_buckets || m_bucketCount == 0)
        return;
    for (REdge* edge = edges; edge; edge = edge->next) {
        if (!edge->fill0) {
            // A shape that names no fill for an edge is broken beyond drawing.
            m_abortRequested = true;
            break;
        }
        if (clearBandCopies)
            clearBandCopiesOf(*edge);
        if (edge->y1 > m_clip.ymax || edge->y2 <= m_clip.ymin)
            continue;
        const int32_t index = std::clamp(edge->y1 - m_clip.ymin, 0, m_bucketCount - 1);
        m_edgeBounds.ymin = std::min(m_edgeBounds.ymin, edge->y1);
        m_edgeBounds.ymax = std::max(m_edgeBounds.ymax, edge->y2);
        for (int32_t x : {edge->x1, edge->x2, edge->cx}) {
            m_edgeBounds.xmin = std::min(m_edgeBounds.xmin, x);
            m_edgeBounds.xmax = std::max(m_edgeBounds.xmax, x);
        }
        edge->bucketNext = m_buckets[index];
        m_buckets[index] = edge;
    }
    m_hasEdges = true;
    m_nothingToPaint = false;
}

void RasterContext::activateEdges(int32_t y)
{
    RActiveEdge* arrivals = nullptr;
    RActiveEdge** tail = &arrivals;
    for (REdge* edge = bucket(m_currentY - m_clip.ymin); edge; edge = edge->bucketNext) {
        if (y >= edge->y2 || !edge->fill0 || !edge->fill0->context())
            continue;
        void* memory = m_edgeAllocator.tryAllocate();
        // The rest of the bucket goes unpainted rather than the process down.
        if (!memory)
            break;
        auto* active = new (memory) RActiveEdge();
        // An edge a band meets below its first row is stepped down row by
        // row, as a single pass steps it: one long advance would measure an
        // exact curve's last rows over the whole chord and land elsewhere.
        active->setup(*edge, m_currentY, m_factor == 1, m_floatEdges);
        for (int32_t row = m_currentY; row < y; ++row)
            active->step(row);
        if (m_bandIndex >= 0) {
            active->fill0 = active->fill0->forBand(*this);
            if (active->fill1)
                active->fill1 = active->fill1->forBand(*this);
        }
        active->edgeClass = edgeClassOf(*edge, m_factor - 1, m_clip);
        m_classCounts[active->edgeClass] += 1;
        *tail = active;
        tail = &active->next;
    }
    insertActive(sortedByX(arrivals));
}

// A stable merge sort of a chain linked through `next`.
RActiveEdge* RasterContext::sortedByX(RActiveEdge* chain)
{
    if (!chain || !chain->next)
        return chain;
    RActiveEdge* middle = chain;
    for (RActiveEdge* fast = chain->next; fast && fast->next; fast = fast->next->next)
        middle = middle->next;
    RActiveEdge* second = middle->next;
    middle->next = nullptr;
    RActiveEdge* a = sortedByX(chain);
    RActiveEdge* b = sortedByX(second);
    RActiveEdge* merged = nullptr;
    RActiveEdge** tail = &merged;
    while (a && b) {
        RActiveEdge*& lower = b->x < a->x ? b : a;
        *tail = lower;
        tail = &lower->next;
        lower = lower->next;
    }
    *tail = a ? a : b;
    return merged;
}

// The arrivals, in order of x, go in with one walk of the list: each is
// found its place from where the one before it went, not from the list's
// start, so a row's new edges cost one pass however far apart they lie.
void RasterContext::insertActive(RActiveEdge* arrivals)
{
    RActiveEdge* before = nullptr;
    while (arrivals) {
        RActiveEdge* edge = arrivals;
        arrivals = arrivals->next;
        RActiveEdge* after = before ? before->next : m_activeEdges;
        while (after && after->x < edge->x) {
            before = after;
            after = after->next;
        }
        edge->prev = before;
        edge->next = after;
        if (before)
            before->next = edge;
        else
            m_activeEdges = edge;
        if (after)
            after->prev = edge;
        before = edge;
    }
}

void RasterContext::unlinkActive(RActiveEdge* edge)
{
    if (edge->prev)
        edge->prev->next = edge->next;
    else
        m_activeEdges = edge->next;
    if (edge->next)
        edge->next->prev = edge->prev;
    m_classCounts[edge->edgeClass] -= 1;
}

void RasterContext::advanceActiveEdges(int32_t y)
{
    for (RActiveEdge* edge = m_activeEdges; edge;) {
        RActiveEdge* next = edge->next;
        if (y + 1 < edge->yEnd)
            m_needsSort |= edge->step(y);
        else
            unlinkActive(edge);
        edge = next;
    }
}

// A stable insertion sort: the list is nearly ordered from scan line to scan
// line.
void RasterContext::sortActiveEdges()
{
    if (!m_needsSort)
        return;
    m_needsSort = false;
    RActiveEdge* edge = m_activeEdges ? m_activeEdges->next : nullptr;
    while (edge) {
        RActiveEdge* next = edge->next;
        RActiveEdge* at = edge->prev;
        if (at->x > edge->x) {
            while (at->prev && at->prev->x > edge->x)
                at = at->prev;
            // Out of its place, then back in before at.
            edge->prev->next = edge->next;
            if (edge->next)
                edge->next->prev = edge->prev;
            edge->prev = at->prev;
            edge->next = at;
            if (at->prev)
                at->prev->next = edge;
            else
                m_activeEdges = edge;
            at->prev = edge;
        }
        edge = next;
    }
}

} // namespace coreplayer
