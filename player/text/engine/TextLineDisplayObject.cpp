/*
 * Draws the glyphs of a text line's node, splitting them between device glyphs and outlines. In a
 * software update drawDirect settles how device glyphs are drawn and may paint them at once; build
 * then adds edges and fills for what remains, and relies on that stored choice unless a GPU
 * drawing is given, when it decides for itself. On the surface path the glyphs are drawn into a
 * cached bitmap sized to the visible area, which is then composited as a bitmap fill. The line's
 * state is borrowed and may be null, while the surface and its bitmap core live and go together.
 */
#include "player/text/engine/TextLineDisplayObject.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/DrawingFillMatrix.h"
#include "player/display/RectangleEdges.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuPathSink.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/text/device/DeviceGlyphRun.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/device/EDevice.h"
#include "player/text/engine/TextLineDeviceField.h"
#include "player/text/engine/TextLineDrawingState.h"
#include "player/text/engine/TextLineGlyphWalker.h"
#include "player/text/engine/TextLineSurfaceItem.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer {

namespace {

// The cached surfaces are the lines' own; the lock only guards their locks.
TVgc::SpinLock g_surfaceLock;

constexpr int32_t kTwipsPerPixel = 20;
// Advanced glyph runs up to this many twips times the run's y scale.
constexpr double kLargestAdvancedTwips = 2000;
// Glyph images up to this many device pixels.
constexpr double kLargestImagePixels = 100;

DisplayList* targetListOf(const SObject& node)
{
    DisplayList* list = node.getTargetDisplayList();
    return list ? list : node.player()->mainDisplayList();
}

int32_t factorOf(const SObject& node, const RasterContext* context)
{
    // A context brings its own factor; without one it comes from the antialiasing of the list the
    // node draws to.
    return context ? context->factor() : DisplayList::getAntialiasFactor(targetListOf(node), node.player());
}

} // namespace

TextLineDisplayObject* TextLineDisplayObject::attach(SObject& node, const TextLineDrawingState* line)
{
    auto* drawing = new (std::nothrow) TextLineDisplayObject(node.player(), line);
    // Nothing on the node has been touched yet, so a failed allocation leaves it as it was.
    if (!drawing)
        return nullptr;
    // Set only here. A drawing constructed directly has no node, and releaseSurface then just
    // drops the surface.
    drawing->m_node = &node;
    node.setBoundsField(SRECT());
    node.setFlags(SObject::kVisible);
    node.setScales(100.0, 100.0);
    MATRIX identity;
    MATRIX::setIdentity(identity, node.player());
    node.setMatrixField(identity);
    // Last step: ownership passes to the node, and the pointer returned is only borrowed.
    node.adoptTextLineDrawing(drawing);
    return drawing;
}

// The initializers rely on the declaration order in the class: the field must exist before the
// device that is created from it. If either is missing the device stays null, and the drawing
// paths test for that.
TextLineDisplayObject::TextLineDisplayObject(CorePlayer* player, const TextLineDrawingState* line)
    : m_player(player)
    , m_line(line)
    , m_deviceField(new (std::nothrow) TextLineDeviceField(player))
    , m_device(m_deviceField ? EDevice::create(m_deviceField.get()) : nullptr)
{
}

// The surface goes before the core that reads it.
TextLineDisplayObject::~TextLineDisplayObject()
{
    // Spelled out because the members' own order would destroy the core first, as it is declared
    // after the surface.
    m_surface.reset();
    m_bitmapCore.reset();
}

// Counts four bytes per surface pixel, widened before multiplying. A 100 by 50 surface with core,
// fill and edges gives 304 + 20000 + 416 + 152 + 256 = 21128.
uint64_t TextLineDisplayObject::memorySize() const
{
    uint64_t bytes = kObjectBytes;
    if (m_surface)
        bytes += uint64_t(m_surface->width()) * uint64_t(m_surface->height()) * 4;
    if (m_bitmapCore)
        bytes += kBitmapCoreBytes;
    if (m_hasBitmapFill)
        bytes += kBitmapFillBytes;
    if (m_hasFillEdges)
        bytes += kFillEdgeBytes;
    return bytes;
}

SRECT TextLineDisplayObject::localBounds() const { return m_line ? m_line->inkBounds : SRECT(); }

SRECT TextLineDisplayObject::logicalBounds() const { return m_line ? m_line->logicalBounds : SRECT(); }

int32_t TextLineDisplayObject::surfaceWidth() const { return m_surface ? m_surface->width() : 0; }

int32_t TextLineDisplayObject::surfaceHeight() const { return m_surface ? m_surface->height() : 0; }

// Sizes are in 1/2048 pixel. For the advanced route, size 24576 is 12 pixels or 240 twips: a run
// scale of 1 stays under the limit, while a scale of 10 gives 2400 and falls back to plain.
TextLineDisplayObject::OutlineRoute TextLineDisplayObject::chooseOutlineRoute(const OutlineRouteQuery& query)
{
    if (query.plainForced || (query.rendering && !query.gpu))
        return OutlineRoute::kPlain;
    if (query.advancedRendering) {
        if (query.degenerate)
            return OutlineRoute::kPlain;
        // Multiplied in 64 bits, since a large size times 20 can pass the int32_t range.
        const int64_t twips = int64_t(query.size) * kTwipsPerPixel / 2048;
        return double(twips) * query.runYScale <= kLargestAdvancedTwips ? OutlineRoute::kAdvanced : OutlineRoute::kPlain;
    }
    // The glyph's size in device pixels. Size 24576 with factor 4 and matrix scale 0.2 gives 12
    // pixels, an image; scale 2 gives 120, so plain. The lower bound of 1 keeps a zero factor from
    // dividing.
    const double pixels = query.matrixScale * kTwipsPerPixel / std::max(query.antialiasFactor, 1) * query.size / 2048;
    return pixels <= kLargestImagePixels ? OutlineRoute::kImage : OutlineRoute::kPlain;
}

// Device text drawn straight into the target cannot be clipped by a shape,
// changed by a colour transform or blended by a layer afterwards: those go
// through the surface.
TextLineDisplayObject::DevicePath TextLineDisplayObject::chooseDevicePath(const DevicePathQuery& query)
{
    // Tested before the target, so these cases choose the surface even when there is no target to
    // draw into.
    if (query.gpu || query.targetRefusesDeviceText || query.clipped || query.colorTransformActive || query.insideLayer)
        return DevicePath::kCachedSurface;
    return query.hasTarget ? DevicePath::kDirect : DevicePath::kNone;
}

bool TextLineDisplayObject::drawsDeviceGlyphs() const
{
    // Complements hasOutlineGlyphs: the devicesAsOutlines switch moves device glyphs from this
    // test to that one, so they are not drawn twice. A line that mixes font kinds can pass both.
    return m_line && !m_line->devicesAsOutlines && m_line->deviceGlyphCount >= 1 && m_line->engineLine;
}

bool TextLineDisplayObject::hasOutlineGlyphs() const
{
    if (!m_line || !m_line->engineLine)
        return false;
    return m_line->outlineGlyphCount > 0 || (m_line->devicesAsOutlines && m_line->deviceGlyphCount > 0);
}

TextLineDisplayObject::DevicePath TextLineDisplayObject::devicePathOf(SObject&, RasterContext* context,
                                                                      const RenderTransform& transform,
                                                                      GpuDrawing* gpu, bool clipped) const
{
    if (!drawsDeviceGlyphs())
        return DevicePath::kNone;
    // Without a target the target tests below are all false, and the result is kNone unless
    // another condition asks for the surface.
    PlatformBitmap* target = context ? context->surface() : nullptr;
    DevicePathQuery query;
    query.gpu = gpu != nullptr;
    query.hasTarget = target && target->drawingSurface();
    query.targetRefusesDeviceText = target && !target->supportsDeviceText();
    query.clipped = clipped;
    query.colorTransformActive = transform.colorTransform.flags != 0;
    query.insideLayer = !transform.blendStack.empty();
    return chooseDevicePath(query);
}

SRECT TextLineDisplayObject::devicePixels(const RenderTransform& transform, int32_t factor) const
{
    SRECT device;
    MATRIX::transformRect(transform.matrix, localBounds(), device);
    if (device.isEmpty())
        return device;
    // Outward: a glyph's edge pixel is drawn even when it is partly covered.
    const auto down = [factor](int32_t v) { return int32_t(std::floor(double(v) / factor)); };
    const auto up = [factor](int32_t v) { return int32_t(std::ceil(double(v) / factor)); };
    // The rectangle lists both x edges before the y edges. With factor 4, xmin -5 becomes -2 and
    // xmax 9 becomes 3; plain integer division would give -1 and 2 and cut off a column on each
    // side.
    return SRECT{down(device.xmin), up(device.xmax), down(device.ymin), up(device.ymax)};
}

// Needs a device between beginDraw and endDraw and a line with a recording; the callers see to
// both. Each batch the walker gathers shares a font, size and colour and is drawn as one run.
void TextLineDisplayObject::drawDeviceGlyphsInto(const MATRIX& matrix, int32_t factor, const ColorTransform& colors)
{
    TextLineGlyphWalker walker(TextLineGlyphWalker::kDeviceFontGlyphs, m_line->deviceGlyphCount);
    if (!walker.usable())
        return;
    GlyphRunTransform transform;
    transform.a = float(MATRIX::getA(matrix));
    transform.b = float(MATRIX::getB(matrix));
    transform.c = float(MATRIX::getC(matrix));
    transform.d = float(MATRIX::getD(matrix));
    transform.tx = matrix.tx;
    transform.ty = matrix.ty;
    transform.colorTransform = colors;
    walker.walk(m_line->engineLine, m_line->lineRotation,
                [&](const GlyphBatch& batch, const DeviceGlyphItem* items, int32_t count) {
                    DeviceGlyphRun run;
                    run.font = batch.font;
                    run.size = batch.size;
                    run.argb = batch.color;
                    run.rotation = batch.runRotation;
                    m_device->drawGlyphRun(factor, transform, run, batch.rotation, count, items);
                });
}

void TextLineDisplayObject::drawDirect(SObject& node, RasterContext& context, const RenderTransform& transform,
                                       bool clipped)
{
    // Stored even when nothing is painted here: a software build that follows reads it to know
    // whether the surface is needed, and only this call knows about clipping.
    m_devicePath = devicePathOf(node, &context, transform, nullptr, clipped);
    if (m_devicePath == DevicePath::kDirect)
        drawIntoTarget(node, context, transform);
}

void TextLineDisplayObject::drawIntoTarget(SObject&, RasterContext& context, const RenderTransform& transform)
{
    CGBitmapSurface* target = context.surface() ? context.surface()->drawingSurface() : nullptr;
    if (!target || !m_device)
        return;
    const int32_t factor = context.factor();
    SRECT clip = devicePixels(transform, factor);
    SRECT visible = context.clip();
    // The context's clip is in device units finer than a pixel by the factor, so it is brought to
    // whole pixels before it meets the glyph area.
    divideRectByFactor(visible, factor);
    SRECT::intersect(clip, clip, visible);
    if (clip.isEmpty() || clip.xmin >= clip.xmax || clip.ymin >= clip.ymax)
        return;
    // What is queued paints first, so that the glyphs lie above it.
    context.flush();
    std::unique_ptr<DrawingContext> drawing(DrawingContext::create(target, &clip));
    if (!drawing)
        return;
    m_device->beginDraw(drawing.get());
    m_device->setClip(clip.xmin, clip.ymin, clip.xmax, clip.ymax);
    // A default colour transform loses nothing: the direct path is not chosen while the node's own
    // transform is active.
    drawDeviceGlyphsInto(transform.matrix, factor, ColorTransform());
    m_device->endDraw();
}

void TextLineDisplayObject::build(SObject& node, RasterContext* context, const RenderTransform& transform,
                                  bool geometryOnly, GpuDrawing* gpu, REdge*& edges, RColor*& fills)
{
    if (!m_line || !m_line->engineLine)
        return;
    if (gpu)
        m_devicePath = devicePathOf(node, context, transform, gpu, false);
    // The glyph test is repeated because the stored path may be older than the line: showLine
    // swaps the line without resetting it. A geometry-only pass skips the surface but still builds
    // outlines.
    if (!geometryOnly && m_devicePath == DevicePath::kCachedSurface && drawsDeviceGlyphs())
        drawThroughSurface(node, context, transform, gpu, edges, fills);
    if (hasOutlineGlyphs())
        buildOutlines(node, context, transform, geometryOnly, gpu, edges, fills);
}

// On success a surface of exactly this size is in place, but one that is reused still holds its
// old pixels; the caller clears it.
bool TextLineDisplayObject::prepareSurface(int32_t width, int32_t height)
{
    if (m_surface && m_surface->width() == width && m_surface->height() == height)
        return true;
    // Asked while the node builds its drawing again: it holds none to drop.
    dropSurface();
    // Held in a local until it is complete, so that a failure on the way frees it and leaves the
    // member null.
    auto surface = std::unique_ptr<HeapBitmapSurface>(new (std::nothrow) HeapBitmapSurface(
        g_surfaceLock, width, height, kPlatformPremultiplied32, kSurfaceCpuAddressable));
    if (!surface || !surface->createContext())
        return false;
    // Without a player there is no accounting item, which is why drawThroughSurface tests for one.
    if (m_player) {
        auto* item = new (std::nothrow) TextLineSurfaceItem(m_player->bitmapCache(), *surface, *this);
        if (!item)
            return false;
        surface->setAccountingItem(item);
        item->track();
    }
    m_surface = std::move(surface);
    return true;
}

void TextLineDisplayObject::releaseSurface()
{
    if (!m_surface)
        return;
    // The node's kept drawing reads the surface through its core.
    if (m_node) {
        // The kept drawing goes while the surface and core it refers to still exist. The node is
        // then marked changed, so that it builds its drawing again.
        m_node->releaseRenderData();
        m_node->setDirty(SObject::kChanged);
    }
    dropSurface();
}

// Does not touch the node, so the caller must be sure that no kept drawing still uses the surface.
// Clearing the flags also takes the fill and edges out of the memory size.
void TextLineDisplayObject::dropSurface()
{
    m_hasBitmapFill = m_hasFillEdges = false;
    m_surface.reset();
    m_bitmapCore.reset();
}

void TextLineDisplayObject::drawThroughSurface(SObject& node, RasterContext* context,
                                               const RenderTransform& transform, GpuDrawing* gpu, REdge*& edges,
                                               RColor*& fills)
{
    const int32_t factor = factorOf(node, context);
    SRECT area = devicePixels(transform, factor);
    // A pixel more on each side, so that ink just past the rounded bounds still lands on the
    // surface. The context's clip may cut it back again.
    SRECT::outset(area, 1);
    if (context) {
        SRECT visible = context->clip();
        divideRectByFactor(visible, factor);
        SRECT::intersect(area, area, visible);
    }
    if (area.isEmpty() || area.xmin >= area.xmax || area.ymin >= area.ymax || !m_device)
        return;
    if (!prepareSurface(area.xmax - area.xmin, area.ymax - area.ymin))
        return;
    if (BitmapCacheItem* item = m_surface->accountingItem())
        item->touch();
    // Cleared to zero each time, or the glyphs of the previous update would show through in a
    // reused surface.
    PlatformBitmap::fillRect(m_surface.get(), SRECT{0, m_surface->width(), 0, m_surface->height()}, 0);
    // The area's corner is the drawing's origin: with xmin 30, device column 30 lands in surface
    // column 0. compositeSurface adds the same offset back.
    std::unique_ptr<DrawingContext> drawing(DrawingContext::create(m_surface.get(), nullptr, area.xmin, area.ymin));
    if (!drawing) {
        dropSurface();
        return;
    }
    m_device->beginDraw(drawing.get());
    // The colour transform applies when the surface is composited.
    drawDeviceGlyphsInto(transform.matrix, factor, ColorTransform());
    m_device->endDraw();
    // The drawing context is let go before the surface's pixels are used as a bitmap.
    drawing.reset();
    compositeSurface(node, context, area, transform, gpu, edges, fills);
}

void TextLineDisplayObject::compositeSurface(SObject& node, RasterContext* context, const SRECT& area,
                                             const RenderTransform& transform, GpuDrawing* gpu, REdge*& edges,
                                             RColor*& fills)
{
    if (!m_bitmapCore)
        m_bitmapCore.reset(new (std::nothrow) SBitmapCore);
    if (!m_bitmapCore)
        return;
    // Done on every update, since the core is kept while the surface under it may be new.
    m_bitmapCore->initFromPlatformBitmap(m_surface.get(), m_surface->width(), m_surface->height());
    const int32_t factor = factorOf(node, context);
    // Surface pixels onto device pixels at the area's corner.
    MATRIX atArea;
    atArea.tx = area.xmin;
    atArea.ty = area.ymin;
    MATRIX toDevice;
    // Scales pixels up to device units. With factor 4 and xmin 30, surface column 5 is pixel 35
    // and ends up at 140.
    MATRIX::setScaleFixed(factor * MATRIX::kOne, factor * MATRIX::kOne, toDevice);
    if (gpu) {
        GpuFill fill;
        fill.kind = GpuFill::kBitmap;
        fill.bitmap = m_bitmapCore.get();
        fill.matrix = atArea;
        // A copy, so that everything but the matrix still applies. The rectangle is given in whole
        // pixels, and the replaced matrix scales it.
        RenderTransform pixels = transform;
        pixels.matrix = toDevice;
        m_hasBitmapFill = true;
        if (gpu->fillRectangle(fill, pixels, nullptr))
            gpu->emitRectangle(float(area.xmin), float(area.ymin), float(area.xmax), float(area.ymax));
        return;
    }
    auto* fill = new (std::nothrow) RColor;
    if (!fill)
        return;
    // The node's colour transform enters here, once; the glyphs were drawn into the surface
    // without it.
    fill->setBitmap(&transform.colorTransform, m_bitmapCore.get(), atArea, true, false);
    setBitmapFillMatrix(*fill, toDevice, nullptr, false, factor);
    fill->setDepthKey(1);
    // Put at the head of the caller's list, in front of the fills already there.
    fill->setNextInList(fills);
    fills = fill;
    if (context)
        fill->prepare(context);
    m_hasBitmapFill = true;
    MATRIX identity;
    MATRIX::setIdentity(identity, m_player);
    // Already in device units, hence the identity matrix: pixels 30 to 120 with factor 4 become
    // 120 to 480.
    const SRECT raster{area.xmin * factor, area.xmax * factor, area.ymin * factor, area.ymax * factor};
    buildRectangleEdges(raster, identity, fill, targetListOf(node), &edges, nullptr, *m_player, nullptr);
    m_hasFillEdges = true;
}

} // namespace coreplayer
