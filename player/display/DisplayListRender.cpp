// The frame render pass of a display list: the calculation pass turns
// change marks into dirty rectangles, then each rectangle (or, with the GPU,
// all of them in one frame) is painted: surface locked, background, the
// tree's render update, the focus rectangle and the redraw outline, paint,
// unlock; the frame is presented once, when its rectangles are painted.

#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTelemetry.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/display/StageVideoHost.h"
#include "player/geom/Curve.h"
#include "player/gpu/GpuRenderer.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

// The focus rectangle's border is this many pixels wide.
constexpr int32_t kFocusBorderPixels = 3;
// Stage video pictures one software paint draws, or plane holes it leaves, at most.
constexpr int32_t kMostStageVideoPictures = 16;

SRECT unionOfRects(const SRECT* rects, int32_t count)
{
    SRECT area = rects[0];
    for (int32_t i = 1; i < count; ++i)
        area = DirtyRects::unionOf(area, rects[i]);
    return area;
}

// The four bars of width w along the inside of r, as closed outlines.
void addBars(EdgeBuilder& builder, const SRECT& r, int32_t w)
{
    const SRECT bars[4] = {
        {r.xmin, r.xmin + w, r.ymin, r.ymax},
        {r.xmax - w, r.xmax, r.ymin, r.ymax},
        {r.xmin, r.xmax, r.ymin, r.ymin + w},
        {r.xmin, r.xmax, r.ymax - w, r.ymax},
    };
    for (const SRECT& bar : bars) {
        const SPOINT corners[4] = {
            {bar.xmin, bar.ymin}, {bar.xmax, bar.ymin}, {bar.xmax, bar.ymax}, {bar.xmin, bar.ymax}};
        for (int32_t i = 0; i < 4; ++i) {
            CURVE side;
            CURVE::setLine(side, corners[i], corners[(i + 1) % 4]);
            builder.addCurve(side);
        }
    }
}

} // namespace

// ---- The frame -------------------------------------------------------------------------

void DisplayList::renderFrame()
{
    // Script that asked for a render event changes the stage before it is drawn.
    if (m_player)
        m_player->broadcasts().broadcastRender();
    renderPending();
}

void DisplayList::renderPending()
{
    SRECT rects[DirtyRects::kCapacity];
    const int32_t count = collectDirtyRects(rects);
    if (count > 0 && getGPURenderer()) {
        m_repaintStage = !paintFrameRects(rects, count);
    } else {
        for (int32_t i = 0; i < count && !m_player->life().aborting; ++i)
            paintDirtyRect(rects[i]);
        if (count > 0 && m_view)
            m_view->presentFrame();
    }
    clearDirtyRects();
}

int32_t DisplayList::collectDirtyRects(SRECT* out)
{
    // Once a frame, before the frame is measured: a second collection in the
    // same frame finds the list rendering already.
    if (!m_rendering)
        layoutStageVideos();
    m_rendering = true;
    resetTelemetryRegions();
    calculate();
    // A view that cannot draw now gets everything next frame.
    if (m_view && !m_view->canDrawNow()) {
        m_repaintStage = true;
        return 0;
    }
    return m_stageTarget->surface() ? m_stageTarget->paintRects(out) : 0;
}

bool DisplayList::paintDirtyRect(const SRECT& rect)
{
    const bool painted = updateDisplayFrame(&rect, 1);
    addPresentRect(rect);
    if (!painted)
        m_repaintStage = true;
    return painted;
}

void DisplayList::layoutStageVideos()
{
    if (!m_stageVideoHost)
        return;
    // A picture places itself only in the part of its viewport the window shows.
    const PlatformBitmap* surface = m_stageTarget->surface();
    const SRECT window = surface ? SRECT{0, surface->width(), 0, surface->height()} : SRECT{};
    m_stageVideoHost->layoutStageVideos(surface ? &window : nullptr);
}

void DisplayList::clearDirtyRects()
{
    m_stageTarget->clearDirty();
    // What could not be painted now is painted with everything else next
    // frame: its rectangles would be lost with the dirty set.
    if (m_repaintStage)
        invalidateStage();
    m_repaintStage = false;
    if (m_telemetry && m_telemetry->tracksRegions())
        m_telemetry->clearModifiedMarks();
    m_rendering = false;
    if (GpuRenderer* gpu = getGPURenderer())
        gpu->releaseQueuedResources();
}

bool DisplayList::paintFrameRects(const SRECT* rects, int32_t count)
{
    const bool painted = updateDisplayFrame(rects, count);
    for (int32_t i = 0; i < count; ++i)
        addPresentRect(rects[i]);
    return painted;
}

void DisplayList::calculate()
{
    if (GpuRenderer* gpu = getGPURenderer())
        gpu->beginCalculation();
    TVgc::TelemetrySpan span(".rend.calc", m_telemetry);
    if (m_needsCalc) {
        m_rootNode->collectDirtyRegions(m_stageMatrix, 0);
        m_needsCalc = false;
        m_hitCache.valid = false;
    }
    prepareCaches();
    collectChangedBounds();
}

// ---- One paint ---------------------------------------------------------------------------

bool DisplayList::updateDisplayFrame(const SRECT* rects, int32_t count)
{
    if (count <= 0)
        return true;
    const uint64_t startTime = m_telemetry && m_telemetry->tracksRegions() ? m_telemetry->clock() : 0;
    GpuRenderer* gpu = getGPURenderer();
    PlatformBitmap* surface = m_stageTarget->surface();
    // The window must not show a half-painted surface: its section is held
    // from the lock until the painted rectangle is handed to the view.
    if (gpu)
        gpu->beginRender();
    else if (m_view)
        m_view->enterWindowSection();
    const SRECT area = unionOfRects(rects, count);
    PaintResult result = kPaintFailed;
    SRECT painted;
    if (surface && surface->lock(&area)) {
        result = gpu ? paintWithGpu(*gpu, rects, count, area) : paintInSoftware(rects, count, area);
        painted = m_rasterContext->bounds();
        m_rasterContext->beginPaint(nullptr, nullptr, 0);
        surface->unlock();
    }
    if (gpu) {
        gpu->endRender(surface);
    } else if (m_view) {
        if (result == kPainted)
            m_view->present(painted);
        m_view->leaveWindowSection();
    }
    if (result == kPainted && startTime)
        m_telemetry->reportRegion(".rend.update", painted, startTime);
    return result != kPaintFailed;
}

void DisplayList::beginRasterPaint(const SRECT* rects, int32_t count, const SRECT& area)
{
    RasterContext& context = *m_rasterContext;
    context.beginPaint(m_stageTarget->surface(), &area, m_stageTarget->antialiasFactor());
    context.setSwfVersion(governingSwfVersion());
    takeRasterSettings(context);
    context.resetEdges();
    context.setClipRects(rects, count);
    // What lays itself out in device pixels follows a new device scale first.
    MATRIX identity;
    MATRIX::setIdentity(identity, m_player);
    updateScaleSensitive(context, identity);
}

// Fills sample bitmaps by the rules of the version that governs now, from
// 8 on at pixel centres. A player not told of its main movie still draws
// by the version of the movie this list shows.
int32_t DisplayList::governingSwfVersion() const
{
    const int32_t version = m_player->currentSwfVersion();
    if (version != 0 || !m_rootMovie)
        return version;
    return m_rootMovie->swfVersion();
}

// The quality flags the stage matrix was computed with decide whether
// bitmaps are smoothed, and averaged when drawn smaller.
void DisplayList::takeRasterSettings(RasterContext& context)
{
    if (!m_stageSettings.rasterSettingsChanged)
        return;
    context.setRenderFlags(uint32_t(m_stageSettings.qualityFlags));
    m_stageSettings.rasterSettingsChanged = false;
}

// Black is a colour like any other: only a transparent stage has no
// background, so the colour goes out opaque.
uint32_t DisplayList::frameBackground() const
{
    return m_transparentBackground ? 0 : 0xff000000 | (uint32_t(m_backgroundColor) & 0xffffff);
}

DisplayList::PaintResult DisplayList::paintInSoftware(const SRECT* rects, int32_t count, const SRECT& area)
{
    beginRasterPaint(rects, count, area);
    RasterContext& context = *m_rasterContext;
    // The planes the display context draws below the stage show through it.
    SRECT holes[kMostStageVideoPictures];
    const int32_t holeCount = m_stageVideoHost ? m_stageVideoHost->videoPlaneHoles(holes, kMostStageVideoPictures) : 0;
    context.addBackground(frameBackground(), m_transparentBackground, holes, holeCount);
    addStageVideoPictures(context);
    updateTree();
    if (m_player->life().aborting) {
        context.releaseBackground();
        context.freeRectFills();
        context.resetEdges();
        return kPaintAborted;
    }
    RColor focusFill;
    RColor outlineFill;
    REdge* focusEdges = nullptr;
    SRECT focus;
    const int32_t factor = m_stageTarget->antialiasFactor();
    if (focusRectToDraw(focus))
        focusEdges = queueBars(focusFill, kFocusRectColor, focus, kFocusBorderPixels * factor);
    REdge* outlineEdges = nullptr;
    if (m_showsRedrawRegions) {
        const SRECT& b = context.bounds();
        const SRECT device{b.xmin * factor, b.xmax * factor, b.ymin * factor, b.ymax * factor};
        outlineEdges = queueBars(outlineFill, m_redrawRegionColor, device, factor);
    }
    context.paintDirtyBits();
    context.resetEdges();
    EdgeBuilder::freeEdges(*m_player, focusEdges);
    EdgeBuilder::freeEdges(*m_player, outlineEdges);
    focusFill.releasePrepared();
    outlineFill.releasePrepared();
    context.releaseBackground();
    context.freeRectFills();
    return kPainted;
}

void DisplayList::addStageVideoPictures(RasterContext& context)
{
    if (!m_stageVideoHost)
        return;
    RasterContext::BitmapRect rects[kMostStageVideoPictures];
    SBitmapCore* pictures[kMostStageVideoPictures];
    const int32_t count = m_stageVideoHost->softwareVideoPlanes(rects, pictures, kMostStageVideoPictures);
    context.addBitmapRects(rects, pictures, count, false);
}

void DisplayList::drawStageVideoPictures(GpuRenderer& gpu)
{
    if (!m_stageVideoHost)
        return;
    RasterContext::BitmapRect rects[kMostStageVideoPictures];
    SBitmapCore* pictures[kMostStageVideoPictures];
    const int32_t count = m_stageVideoHost->softwareVideoPlanes(rects, pictures, kMostStageVideoPictures);
    for (int32_t i = 0; i < count; ++i)
        gpu.drawPicture(*pictures[i], rects[i].source, rects[i].destination);
}

DisplayList::PaintResult DisplayList::paintWithGpu(GpuRenderer& gpu, const SRECT* rects, int32_t count,
                                                   const SRECT& area)
{
    beginRasterPaint(rects, count, area);
    const int32_t factor = m_stageTarget->antialiasFactor();
    gpu.setAntialiasFactor(factor);
    if (!gpu.beginFrame(m_stageTarget->surface(), rects, count, frameBackground()))
        return kPaintFailed;
    if (m_stageVideoHost)
        m_stageVideoHost->drawContextPlanes();
    drawStageVideoPictures(gpu);
    updateTree();
    if (m_player->life().aborting)
        return kPaintAborted;
    SRECT focus;
    if (focusRectToDraw(focus))
        gpu.drawRectOutline(focus, kFocusRectColor, kFocusBorderPixels * factor);
    if (m_showsRedrawRegions) {
        const SRECT& b = m_rasterContext->bounds();
        gpu.drawRectOutline(SRECT{b.xmin * factor, b.xmax * factor - 1, b.ymin * factor, b.ymax * factor - 1},
                            m_redrawRegionColor, 1);
    }
    return kPainted;
}

// The render update from the root, in stage coordinates: each node meeting
// a painted rectangle is built and queued on the raster context, or drawn
// by the GPU.
void DisplayList::updateTree()
{
    RenderTransform transform = RenderTransform::identity(m_player);
    transform.matrix = m_stageMatrix;
    transform.colorTransform = m_stageColorTransform;
    transform.concat(m_rootNode->matrix(), &m_rootNode->aux().colorTransform);
    m_rootNode->update(*m_rasterContext, transform, nullptr, nullptr, false);
}

// ---- Overlays --------------------------------------------------------------------------------

bool DisplayList::focusRectToDraw(SRECT& out) const
{
    const SObject* focused = trackedButton(kTrackedA);
    if (!m_showsFocusRect || m_focusRect.isEmpty() || !focused || focused->renderTarget() != m_stageTarget)
        return false;
    out = m_focusRect;
    return true;
}

REdge* DisplayList::queueBars(RColor& fill, uint32_t argb, const SRECT& rect, int32_t width)
{
    RasterContext& context = *m_rasterContext;
    fill.setSolid(nullptr, int32_t(argb >> 16 & 0xff), int32_t(argb >> 8 & 0xff), int32_t(argb & 0xff),
                  int32_t(argb >> 24));
    fill.prepare(&context);
    REdge* edges = nullptr;
    EdgeBuilder builder(m_player, this, &edges);
    builder.fill0 = &fill;
    builder.edgeStyle = REdge::kNonZero;
    addBars(builder, rect, width);
    context.addEdges(edges, &fill, nullptr, nullptr);
    return edges;
}

// ---- Telemetry -------------------------------------------------------------------------------

void DisplayList::setTelemetry(RenderTelemetry* telemetry)
{
    m_telemetry = telemetry;
    m_rasterContext->setTelemetry(telemetry);
}

void DisplayList::resetTelemetryRegions()
{
    if (m_telemetry && m_telemetry->tracksRegions())
        m_telemetry->resetRegions();
}

} // namespace coreplayer
