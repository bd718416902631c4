#pragma once

// The scan converter's state for one target: the destination and its clip,
// the anti-aliasing factor, the queued edges bucketed by their first
// sub-pixel scan line, and the x-ordered list of active edges.

#include <atomic>
#include <cstdint>

#include "player/core/player/RasterAllocators.h"
#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/TempAlloc.h"

namespace TVgc {
class TelemetryTarget;
}

namespace razuvez {
class VmCore;
}

namespace coreplayer {

class GradRampHashTable;
class PlatformBitmap;
class RColor;
class SBitmapCore;
struct LayerStack;
struct MATRIX;
struct RActiveEdge;
struct REdge;
struct RRun;

class RasterContext {
public:
    static constexpr int32_t kMaxBuckets = 0x1fffffff;

    RasterContext();
    ~RasterContext();
    RasterContext(const RasterContext&) = delete;
    RasterContext& operator=(const RasterContext&) = delete;

    // Paints into the pixels of a destination of the given kind (locked by
    // the caller for as long as the context paints); null detaches it.
    void attachDestination(uint8_t* pixels, int32_t rowBytes, int32_t height, int32_t kind);
    // The memory a locked surface maps, all of it or its locked rectangle.
    void attachSurface(const PlatformBitmap& surface);
    bool hasDestination() const { return m_row.pixels != nullptr; }
    // The locked surface the pass paints into; null when the destination
    // was attached without one.
    PlatformBitmap* surface() const { return m_surface; }
    // Takes a locked surface (or none) and the pixel clip; a non-zero
    // factor replaces the current one.
    void beginPaint(PlatformBitmap* surface, const SRECT* clip, int32_t factor);

    static constexpr int32_t kMaxClipRects = 3;
    // Workers a pass is split over besides the calling thread.
    static constexpr int32_t kMaxBands = 15;
    // Keeps up to three rectangles (pixels) of the dirty region, in
    // sub-pixels; what meets none of them need not be queued.
    void setClipRects(const SRECT* rects, int32_t count);
    // Whether a non-empty sub-pixel rectangle overlaps a kept one.
    bool intersectsClip(const SRECT& rect) const;
    int32_t clipRectCount() const { return m_clipRectCount; }
    // Kept rectangle i in pixels.
    SRECT clipRectPixels(int32_t i) const;
    // Pixels to sub-pixels and back (arithmetic shifts).
    void scalePoint(SPOINT& point) const;
    void unscalePoint(SPOINT& point) const;
    // A matrix into sub-pixels made one into pixels: followed by a scale of
    // 1 / factor, in the matrix's own form.
    void unscaleMatrix(const MATRIX& in, MATRIX& out) const;
    void unscaleMatrixInPlace(MATRIX& matrix) const { unscaleMatrix(matrix, matrix); }
    // Whether the edge is queued in this pass.
    bool containsEdge(const REdge& edge) const;
    // A busy flag for owners that share a context between callers.
    bool tryAcquire() { return !m_busy.exchange(true, std::memory_order_acquire); }
    void release() { m_busy.store(false, std::memory_order_release); }

    // The pixel rectangle painted when the destination was attached
    // directly rather than through a surface.
    void setPaintBounds(const SRECT& bounds);
    // Prepares an empty edge set for the clip.
    void resetEdges();
    // Queues a shape's edges; its fills form a list through their next
    // pointers. False when nothing was queued.
    bool addEdges(REdge* edges, RColor* fills, RColor* clipChain, const LayerStack* layerStack);
    // Activates the edges of the current scan line's bucket at scan line y.
    void activateEdges(int32_t y);
    // Moves every active edge to scan line y + 1, dropping those that end.
    void advanceActiveEdges(int32_t y);
    void sortActiveEdges();

    // The lowest layer of a pass: the clip filled with an opaque colour
    // (0xRRGGBB) with clear rectangles (pixels) above it, or cleared to
    // transparent. The pass then paints over the background rather than
    // blending with the surface.
    void addBackground(uint32_t rgb, bool transparent, const SRECT* clearRects, int32_t clearCount);
    // Rectangles in pixels cleared to transparent; replaces earlier ones.
    void addClearRects(const SRECT* rects, int32_t count);
    // Each destination rectangle (pixels) shows its source rectangle of the
    // bitmap, or opaque black without one; any number per pass.
    struct BitmapRect {
        SRECT destination;
        SRECT source;
    };
    void addBitmapRects(const BitmapRect* entries, SBitmapCore* const* bitmaps, int32_t count, bool smoothed);
    void releaseBackground();
    void freeRectFills();
    // Paints the rows and columns the queued edges cover.
    void paintDirtyBits();
    // Paints what was queued, if anything, and starts over blending with
    // what is already painted.
    void flush();
    // Drops what was queued unpainted, as something opaque drawn straight
    // into the surface hides all of it, and blends what follows with it.
    void discardQueued();
    // The same for a surface drawn on the GPU, whose memory is locked only
    // for this paint: the queued rectangle is painted over what the memory
    // holds, then the surface's GPU drawing is told which rectangle the CPU
    // changed (also when the lock failed), with the upload flags.
    void flushToGpu();
    // Until the next resetEdges.
    void setGpuUploadFlags(int32_t flags) { m_gpuUploadFlags = flags; }
    bool blendWithDestination() const { return m_row.blendWithDestination; }

    // Paints the sub-pixel scan lines [firstY, endY): at factor 1 span by
    // span, above it by recording runs per pixel row and resolving them.
    void renderRuns(int32_t firstY, int32_t endY) { renderRuns(firstY, firstY, endY); }
    // A band's share: the edges queued on [firstY, bandFirstY) are
    // activated at bandFirstY, then [bandFirstY, endY) is painted.
    void renderRuns(int32_t firstY, int32_t bandFirstY, int32_t endY);
    // Takes the main context's paint state for a band of the same pass; the
    // queued edges are shared for reading.
    void copyForBand(const RasterContext& main);
    // A band context's rows, painted by a background worker (renderBand).
    void setBandRows(int32_t firstY, int32_t bandFirstY, int32_t endY);
    void renderBand() { renderRuns(m_bandRows[0], m_bandRows[1], m_bandRows[2]); }
    // Large passes are split into bands painted by idle background workers
    // when the player allows background work.
    void setAllowsBackgroundWork(bool on) { m_allowsBackgroundWork = on; }
    // The player's telemetry, which times each paint pass.
    void setTelemetry(TVgc::TelemetryTarget* telemetry) { m_telemetry = telemetry; }
    // The player's script VM: while a sampler is attached to it, painting
    // on this (main) context is charged to a "[render]" frame.
    void setSampledCore(razuvez::VmCore* core) { m_sampledCore = core; }
    // The player's ramp cache, from which gradient fills take their ramps;
    // without one each fill builds its own.
    void setGradientRamps(GradRampHashTable* ramps) { m_gradientRamps = ramps; }
    GradRampHashTable* gradientRamps() const { return m_gradientRamps; }
    // The bands the last paint pass used besides the caller's own.
    int32_t lastBandCount() const { return m_lastBandCount; }
    // Crosses the active edges of the current scan line in x order and
    // paints the spans between them.
    void processScanLine();
    void setRow(int32_t pixelRow) { m_row.setRow(pixelRow); }

    RasterRowState& row() { return m_row; }
    int32_t surfaceFormat() const { return m_row.surfaceFormat; }
    int32_t factor() const { return m_factor; }
    const SRECT& clip() const { return m_clip; }
    const SRECT& bounds() const { return m_bounds; }
    int32_t bucketCount() const { return m_bucketCount; }
    REdge* bucket(int32_t index) const { return index >= 0 && index < m_bucketCount ? m_buckets[index] : nullptr; }
    int32_t currentY() const { return m_currentY; }
    void setCurrentY(int32_t y) { m_currentY = y; }
    RActiveEdge* activeEdges() const { return m_activeEdges; }
    bool needsSort() const { return m_needsSort; }
    int32_t classCount(int32_t edgeClass) const { return m_classCounts[edgeClass]; }
    bool hasEdges() const { return m_hasEdges; }
    bool nothingToPaint() const { return m_nothingToPaint; }
    int32_t depthCounter() const { return m_depthCounter; }
    const SRECT& edgeBounds() const { return m_edgeBounds; }
    // Set when an edge without a fill was queued: the movie is broken and
    // the player stops its scripts.
    bool abortRequested() const { return m_abortRequested; }
    bool opaqueDestination() const { return m_row.opaqueDestination; }

    // Set by the display list: whether bitmaps may be smoothed, and
    // averaged over their footprint when drawn smaller.
    static constexpr uint32_t kSmoothBitmaps = 1;
    static constexpr uint32_t kAverageMinifiedBitmaps = 4;
    uint32_t renderFlags() const { return m_renderFlags; }
    void setRenderFlags(uint32_t flags) { m_renderFlags = flags; }

    int32_t swfVersion() const { return m_swfVersion; }
    void setSwfVersion(int32_t version) { m_swfVersion = version; }
    // Newer movies step edges in floats.
    bool floatEdges() const { return m_floatEdges; }
    void setFloatEdges(bool on) { m_floatEdges = on; }
    int32_t maxFillsPerRow() const { return m_swfVersion < 8 ? 12 : 24; }
    // Alpha and erase also act on fills in no layer group: set while
    // painting for a GPU upload.
    bool topLevelAlphaErase() const { return m_topLevelAlphaErase; }
    void setTopLevelAlphaErase(bool on) { m_topLevelAlphaErase = on; }
    // Coverage is averaged in linear light at factors 8 and 16.
    bool linearLight() const { return m_linearLight; }
    void setLinearLight(bool on) { m_linearLight = on; }
    // -1 on the main context, else the band it paints.
    int32_t bandIndex() const { return m_bandIndex; }
    // Which of a shader's instances this context paints through: a band's
    // own, and while bands paint, one for the main context's part too, so
    // that the main instance the bands refresh theirs from stays as it was
    // set up; 0 (the main instance) when painting alone.
    static constexpr int32_t kMainPartShaderSlot = kMaxBands + 1;
    int32_t shaderInstanceSlot() const
    {
        return m_bandIndex >= 0 ? m_bandIndex + 1 : m_paintingBands ? kMainPartShaderSlot : 0;
    }
    // What a band makes for one pass (its copies of fills); rewound after
    // the pass.
    TempAlloc& tempAlloc() { return m_tempAlloc; }

private:
    struct RectSource;
    void queueEdges(REdge* edges, bool clearBandCopies);
    void freeClearEdges();
    RasterContext* bandContext(int32_t index);
    int32_t paintBands(int32_t top, int32_t bottom, int32_t left, int32_t right);
    void resetPassAllocators();
    RectSource* newRectSource();
    static RActiveEdge* sortedByX(RActiveEdge* chain);
    void insertActive(RActiveEdge* arrivals);
    void unlinkActive(RActiveEdge* edge);
    bool paintAlignedRows(int32_t endY);
    RColor* oneFillRowFill(int32_t endY, int32_t& activated);
    bool paintOneFillRow(int32_t endY);
    bool isSingleSpanRow() const;
    void paintSingleSpanRow(RColor& fill);
    void paintSweptRow(RColor& fill);
    void paintWholePixels(RColor& fill, int32_t x0, int32_t x1);
    class CoveredPixelWriter;
    void processAlignedRow(bool paint, int32_t yEnd);
    void crossEdge(const RActiveEdge& edge);
    void crossFill(RColor* fill, int32_t x, uint8_t rule, uint8_t direction);
    void insertFill(RColor* fill, int32_t x);
    void unlinkFill(RColor* fill);
    void emptyFillList();
    bool walkReaches(const RColor* fill) const;
    void paintSpan(int32_t x);
    void paintPixelSpan(int32_t x0, int32_t x1);
    void recordSpan(int32_t x0, int32_t x1);
    RRun* splitRun(RRun* run, int32_t at);
    void receiveSubRow(RRun& run);
    RRun* newRowRun();
    void resolveRow();
    void resolveRun(RRun& run, struct PixelAccumulator& accumulator, int32_t shift);
    void sumPixel(RRun& run, int32_t x, int32_t pixelRow, uint32_t sums[4]);
    void subRowColor(RRun& run, int32_t subRow, int32_t x, uint32_t key, WidePixel& out);
    void writePixel(int32_t x, const WidePixel& pixel);
    void ensureRunAllocator();

    RasterRowState m_row;
    PlatformBitmap* m_surface = nullptr;
    int32_t m_factor = 2;
    SRECT m_clip{0, 0, 0, 0};
    SRECT m_bounds;
    REdge** m_buckets = nullptr;
    int32_t m_bucketCapacity = 0;
    int32_t m_bucketCount = 0;
    int32_t m_currentY = 0;
    SRECT m_edgeBounds{0x7fffffff, 0, 0x7fffffff, 0};
    RActiveEdge* m_activeEdges = nullptr;
    ChunkedAllocator* m_runAllocator = nullptr;
    int32_t m_runFactor = 0;
    RRun* m_runHead = nullptr;
    RRun* m_runCursor = nullptr;
    RColor* m_fillHead = nullptr;
    RColor* m_fillTail = nullptr;
    int32_t m_lastRunX = 0;
    ChunkedAllocator m_edgeAllocator;
    TempAlloc m_tempAlloc;
    int32_t m_classCounts[3] = {};
    // log2 of the factor while the aligned-rows shortcut paints at factor 1.
    int32_t m_rowShift = 0;
    int32_t m_depthCounter = 0;
    int32_t m_gpuUploadFlags = 0;
    int32_t m_swfVersion = 0;
    uint32_t m_renderFlags = 0;
    int32_t m_bandIndex = -1;
    int32_t m_bandRows[3] = {};
    bool m_needsSort = false;
    bool m_hasEdges = false;
    bool m_nothingToPaint = true;
    bool m_floatEdges = false;
    bool m_topLevelAlphaErase = false;
    bool m_linearLight = false;
    bool m_abortRequested = false;
    RColor* m_backgroundFill = nullptr;
    REdge* m_backgroundEdges = nullptr;
    RColor* m_clearFill = nullptr;
    REdge* m_clearEdges = nullptr;
    // Bitmap rectangles of the pass, each with its own fill and edges: the
    // queued edges must not move when the list grows.
    SRECT m_clipRects[kMaxClipRects];
    int32_t m_clipRectCount = 0;
    std::atomic<bool> m_busy{false};
    RasterContext* m_bandContexts[kMaxBands] = {};
    bool m_allowsBackgroundWork = true;
    bool m_paintingBands = false;
    TVgc::TelemetryTarget* m_telemetry = nullptr;
    razuvez::VmCore* m_sampledCore = nullptr;
    GradRampHashTable* m_gradientRamps = nullptr;
    int32_t m_lastBandCount = 0;
    RectSource** m_rectSources = nullptr;
    int32_t m_rectCount = 0;
    int32_t m_rectCapacity = 0;
};

} // namespace coreplayer
