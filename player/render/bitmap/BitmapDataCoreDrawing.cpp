// Drawing into a bitmap data: another bitmap's pixels as a rectangle with a
// bitmap fill, a display object's subtree through the stage's own render
// update, the access check that keeps other origins' content unread, and
// the resampled copy a displacement map reads.

#include <algorithm>
#include <cmath>
#include <memory>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/display/BlendStack.h"
#include "player/display/DisplayList.h"
#include "player/display/DrawingFillMatrix.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SubtreeWalk.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/net/security/SecurityContext.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapCacheItem.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/SharedCoreHandle.h"
#include "player/render/cache/QuadEdges.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/PlatformBitmapItem.h"
#include "player/render/surface/SurfaceLock.h"
#include "player/swf/LoaderLink.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

constexpr int32_t kTwipsPerPixel = 20;
constexpr const char* kUnknownUrl = "unknown URL";
// The quality words of the raster context: bitmaps smoothed, and averaged
// over their footprint when drawn smaller.
constexpr uint32_t kSmoothed = RasterContext::kSmoothBitmaps;
constexpr uint32_t kSmoothedAndAveraged = RasterContext::kSmoothBitmaps | RasterContext::kAverageMinifiedBitmaps;
constexpr uint32_t kSmoothingBit = 1;
constexpr uint32_t kAveragingBit = 4;
constexpr uint32_t kScaledSurfaceFlags = 0x100;

// A matrix in twips-based display units made one into the rasterizer's
// sub-pixels, in 16.16 or float form.
MATRIX toRasterSpace(const MATRIX& matrix, int32_t factor, bool asFloat = false)
{
    const double scale = double(factor) / kTwipsPerPixel;
    MATRIX out;
    if (asFloat)
        MATRIX::toFloat(out);
    MATRIX::setFromDoubles(out, int32_t(std::lrint(matrix.tx * scale)), int32_t(std::lrint(matrix.ty * scale)),
                           MATRIX::getA(matrix) * scale, MATRIX::getB(matrix) * scale,
                           MATRIX::getC(matrix) * scale, MATRIX::getD(matrix) * scale);
    return out;
}

// Sub-pixels back to the whole pixels they touch.
SRECT toPixels(const SRECT& area, int32_t factor)
{
    if (area.isEmpty() || factor <= 0)
        return SRECT{};
    return SRECT{area.xmin / factor, (area.xmax + factor - 1) / factor, area.ymin / factor,
                 (area.ymax + factor - 1) / factor};
}

SRECT clippedTo(const SRECT& area, const SRECT& clip)
{
    SRECT out{std::max(area.xmin, clip.xmin), std::min(area.xmax, clip.xmax), std::max(area.ymin, clip.ymin),
              std::min(area.ymax, clip.ymax)};
    if (out.xmin >= out.xmax || out.ymin >= out.ymax)
        return SRECT{};
    return out;
}

// The raster context's quality word for a drawing at the factor.
uint32_t qualityWordFor(int32_t quality, uint32_t smoothing, DisplayList* list)
{
    switch (quality) {
    case 1:
        return 0;
    case 2:
    case 4:
    case 8:
    case 16:
        return ((smoothing & kSmoothingBit) ? kSmoothedAndAveraged : kSmoothed) | (smoothing & kAveragingBit);
    default:
        return list ? list->rasterContext().renderFlags() : kSmoothed;
    }
}

// The blend mode code a draw names applies unless it is normal; any
// other code blends the drawing onto the pixels there as one layer.
constexpr int32_t kPaintedOver = 1;

bool blendsAsLayer(int32_t blendMode)
{
    return blendMode != kPaintedOver;
}

// One pass over a locked surface within clip (pixels): painted over, or
// blended onto, the pixels already there.
class OverPaint {
public:
    OverPaint(PlatformBitmap& surface, const SRECT& clip, int32_t factor, uint32_t qualityWord,
              const DisplayList* list)
        : m_clip(clip)
    {
        if (list)
            list->setUpCacheContext(m_context);
        m_context.setRenderFlags(qualityWord);
        m_context.beginPaint(&surface, &m_clip, factor);
        m_context.resetEdges();
        m_context.row().blendWithDestination = true;
    }
    ~OverPaint()
    {
        m_context.resetEdges();
        m_context.beginPaint(nullptr, nullptr, 0);
    }
    RasterContext& context() { return m_context; }
    // A drawing blended by a mode of its own: alpha and erase there act
    // on the bitmap's pixels, as they would on a layer's beneath them.
    void blendWith(int32_t blendMode) { m_context.setTopLevelAlphaErase(blendsAsLayer(blendMode)); }

private:
    SRECT m_clip;
    RasterContext m_context;
};

// The core's rectangle filled with its pixels through the matrix.
void paintCore(RasterContext& context, SBitmapCore& core, const MATRIX& device, const ColorTransform& colour,
               int32_t blendMode, bool smoothing, int32_t factor)
{
    MATRIX pixelsToTwips;
    MATRIX::setScaleFixed(kTwipsPerPixel << 16, kTwipsPerPixel << 16, pixelsToTwips);
    RColor fill;
    fill.setBitmap(&colour, &core, pixelsToTwips, true, smoothing);
    setBitmapFillMatrix(fill, device, nullptr, false, factor);
    fill.prepare(&context);
    const SRECT twips{0, core.width() * kTwipsPerPixel, 0, core.height() * kTwipsPerPixel};
    const SPOINT local[4] = {{twips.xmin, twips.ymin}, {twips.xmax, twips.ymin}, {twips.xmax, twips.ymax},
                             {twips.xmin, twips.ymax}};
    SPOINT corners[4];
    for (int32_t i = 0; i < 4; ++i)
        MATRIX::transformPoint(device, local[i], corners[i]);
    REdge edges[4];
    if (quadToEdges(corners, &fill, edges) > 0) {
        fill.setDepthKey(0);
        std::unique_ptr<LayerStack> layers;
        if (blendsAsLayer(blendMode)) {
            BlendStack blend;
            blend.push(uint8_t(blendMode), nullptr);
            layers.reset(blend.toLayerStack());
        }
        if (context.addEdges(edges, &fill, nullptr, layers.get()))
            context.paintDirtyBits();
    }
    context.resetEdges();
    fill.releasePrepared();
}

// The Loader of a loaded movie whose root the object is; null for any
// other object, and once the Loader let the movie go.
const LoaderLink* loaderOfMovieRoot(const SObject& object)
{
    if (!object.hasFlags(SObject::kMovieRootOfScriptMovie) || !object.thread())
        return nullptr;
    const ScriptPlayer* movie = object.thread()->movie();
    return movie ? movie->loaderLink() : nullptr;
}

// The security context an object's content answers to: that of the code
// that made its script object, else its movie's.
const SecurityContext* contextOf(const SObject& object)
{
    if (const ScriptEventReceiver* script = object.scriptObject()) {
        if (const SecurityContext* creator = script->creatorSecurityContext())
            return creator;
    }
    const SCharacter* character = object.character();
    const ScriptPlayer* movie = character ? character->movie : nullptr;
    return movie ? movie->securityContext() : nullptr;
}

bool refuse(BitmapDataCore::DrawRefusal& refusal, int32_t code, const char* url)
{
    refusal.code = code;
    refusal.url = url && *url ? url : kUnknownUrl;
    return false;
}

const char* urlOf(const SecurityContext* context)
{
    return context ? context->url().url().text() : nullptr;
}

bool mayDraw(const SecurityContext* requester, const SObject& object, BitmapDataCore::DrawRefusal& refusal)
{
    const SecurityContext* content = nullptr;
    // A loaded movie's root answers to what its load decided: content its
    // Loader may not read is refused by the URL it came from.
    if (const LoaderLink* loader = loaderOfMovieRoot(object)) {
        LoaderLink::LoadRecord record;
        if (loader->accessQuery(object, record) == LoaderLink::kRecordDecides) {
            content = record.context;
            if (!content && record.url && !record.contentAccessGranted)
                return refuse(refusal, SecurityContext::kAccessRefusedByPolicy, record.url);
        }
    }
    if (!content)
        content = contextOf(object);
    // Content no security context names is refused rather than let
    // through: nothing can say its origin lets the requester read it.
    if (!content || !requester)
        return refuse(refusal, SecurityContext::kAccessRefusedByPolicy, nullptr);
    if (content == requester)
        return true;
    const int32_t verdict = requester->accessLevel(content);
    if (verdict != SecurityContext::kAccessAllowed)
        return refuse(refusal, verdict, urlOf(content));
    return true;
}

// A draw of display objects in progress, marked by the outermost one only.
class DrawInProgress {
public:
    explicit DrawInProgress(CorePlayer& player) : m_player(player), m_outermost(player.bitmapDrawCount() == 0)
    {
        if (m_outermost)
            m_player.enterBitmapDraw(false);
    }
    ~DrawInProgress()
    {
        if (m_outermost)
            m_player.enterBitmapDraw(true);
    }
    DrawInProgress(const DrawInProgress&) = delete;
    DrawInProgress& operator=(const DrawInProgress&) = delete;

private:
    CorePlayer& m_player;
    bool m_outermost;
};

// The render of a subtree into a bitmap: counted by the player, and the
// stage's target told, so that what the render changes on the nodes does
// not ask the stage to repaint.
class OffscreenRender {
public:
    OffscreenRender(CorePlayer& player, DisplayList* list)
        : m_player(player), m_stage(list ? list->stageTarget() : nullptr),
          m_wasOffscreen(m_stage && m_stage->offscreenDraw())
    {
        m_player.enterOffscreenRender(false);
        if (m_stage)
            m_stage->setOffscreenDraw(true);
    }
    ~OffscreenRender()
    {
        if (m_stage)
            m_stage->setOffscreenDraw(m_wasOffscreen);
        m_player.enterOffscreenRender(true);
    }
    OffscreenRender(const OffscreenRender&) = delete;
    OffscreenRender& operator=(const OffscreenRender&) = delete;

private:
    CorePlayer& m_player;
    RenderTarget* m_stage;
    bool m_wasOffscreen;
};

} // namespace

SRECT BitmapDataCore::drawBitmapData(BitmapDataCore& source, const MATRIX& matrix, const ColorTransform& colour,
                                     int32_t blendMode, const SRECT& clip, bool smoothing, int32_t factor)
{
    syncToPlatformBitmap();
    if (!m_surface || factor <= 0)
        return SRECT{};
    SBitmapCore* core = &source;
    if (SharedCoreHandle* shared = source.sharedCore()) {
        core = shared->core();
        if (BitmapCacheItem* item = core ? core->cacheItem() : nullptr)
            item->touch();
    }
    if (!core || core->width() <= 0 || core->height() <= 0)
        return SRECT{};
    const SRECT bounds = clippedTo(clip, SRECT{0, getWidth(), 0, getHeight()});
    if (bounds.isEmpty())
        return SRECT{};
    const MATRIX device = toRasterSpace(matrix, factor);
    SRECT covered;
    MATRIX::transformRect(device, SRECT{0, core->width() * kTwipsPerPixel, 0, core->height() * kTwipsPerPixel},
                          covered);
    const SRECT changed = clippedTo(toPixels(covered, factor), bounds);
    if (!changed.isEmpty()) {
        OverPaint pass(*m_surface, bounds, factor, smoothing ? kSmoothed : 0, nullptr);
        pass.blendWith(blendMode);
        paintCore(pass.context(), *core, device, colour, blendMode, smoothing, factor);
    }
    // A bitmap drawn into itself still tells whoever shows it.
    if (!changed.isEmpty())
        invalidateRect(changed, true);
    return changed;
}

int64_t BitmapDataCore::checkDrawAccess(const SecurityContext* requester, const SObject& object,
                                        DrawRefusal& refusal)
{
    int64_t count = 0;
    bool refused = false;
    walkSubtreeParentsFirst(&object, [&](const SObject* node) {
        if (refused)
            return;
        refused = !mayDraw(requester, *node, refusal);
        ++count;
    });
    return refused ? -1 : count;
}

int32_t BitmapDataCore::drawDisplayObject(const SecurityContext* requester, SObject& object, const MATRIX& matrix,
                                          const ColorTransform& colour, int32_t blendMode, const SRECT& clip,
                                          DrawRefusal& refusal, int32_t quality, uint32_t smoothing,
                                          bool linearLight)
{
    const int64_t count = checkDrawAccess(requester, object, refusal);
    if (count < 0)
        return kDrawRefused;
    if (count > kMaxDrawnObjects)
        TVgc::GCHeap::failTooLarge();
    const DrawInProgress inProgress(m_player);
    syncToPlatformBitmap();
    if (!m_surface)
        return 0;
    DisplayList* list = object.getTargetDisplayList();
    if (!list)
        list = m_player.mainDisplayList();
    const int32_t factor = quality == -1 ? DisplayList::getAntialiasFactor(list, &m_player) : quality;
    const SRECT bounds = clippedTo(clip, SRECT{0, getWidth(), 0, getHeight()});
    if (bounds.isEmpty() || factor <= 0)
        return 0;
    RenderTransform content = RenderTransform::identity(&m_player);
    // In the form of the subtree's own matrices, as the stage composes
    // them: where they are float, a 16.16 copy would round some points to
    // the next sub-pixel, moving edges by a quarter pixel.
    content.matrix = toRasterSpace(matrix, factor, object.matrix().isFloat());
    content.colorTransform = colour;
    if (blendsAsLayer(blendMode))
        content.blendStack.push(uint8_t(blendMode), nullptr);
    // The caches the subtree composites show what their objects hold now,
    // as the stage's next paint would validate them, not what they held at
    // the last one.
    if (list)
        list->prepareCaches();
    SRECT covered;
    object.subtreeBounds(content.matrix, covered, false, false, false, false, &content.matrix);
    const SRECT changed = clippedTo(toPixels(covered, factor), bounds);
    if (changed.isEmpty())
        return 0;
    {
        OverPaint pass(*m_surface, bounds, factor, qualityWordFor(quality, smoothing, list), list);
        pass.blendWith(blendMode);
        pass.context().setLinearLight(linearLight);
        const OffscreenRender render(m_player, list);
        object.drawOffscreen(pass.context(), content);
    }
    invalidateRect(changed, true);
    return 0;
}

PlatformBitmap* BitmapDataCore::makeScaledSurface(int32_t width, int32_t height, bool smoothing)
{
    if (m_scaledSurface && m_scaledSurfaceValid && m_scaledSurface->width() == width
        && m_scaledSurface->height() == height)
        return m_scaledSurface;
    syncToPlatformBitmap();
    if (!m_surface || width <= 0 || height <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return nullptr;
    if (!m_scaledSurface || m_scaledSurface->width() != width || m_scaledSurface->height() != height) {
        delete m_scaledSurface;
        m_scaledSurface = nullptr;
        auto* made = new HeapBitmapSurface(sharedSurfaceLock(), width, height, m_surface->format(),
                                           kScaledSurfaceFlags);
        if (!made->createContext() || !made->isValid() || !made->lock(nullptr)) {
            delete made;
            return nullptr;
        }
        trackPlatformBitmap(m_player.bitmapCache(), *made, kScaledSurfaceCategory);
        m_scaledSurface = made;
    }
    PlatformBitmap::fillRect(m_scaledSurface, SRECT{0, width, 0, height}, 0);
    // One more pixel each way than the sizes' ratio, so that the last row
    // and column are covered whole.
    const float sx = float(width + 1) / float(getWidth());
    const float sy = float(height + 1) / float(getHeight());
    MATRIX scale;
    MATRIX::setFromDoubles(scale, 0, 0, sx, 0, 0, sy);
    const int32_t factor = 1;
    {
        OverPaint pass(*m_scaledSurface, SRECT{0, width, 0, height}, factor, smoothing ? kSmoothed : 0, nullptr);
        paintCore(pass.context(), *this, toRasterSpace(scale, factor), ColorTransform{}, kPaintedOver, smoothing,
                  factor);
    }
    m_scaledSurfaceValid = true;
    updateMemoryReport();
    return m_scaledSurface;
}

} // namespace coreplayer
