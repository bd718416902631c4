#pragma once

// The render target of a display object drawn through a bitmap cache: one
// surface holding the object as drawn at its transform, and one holding
// what its filters made of it. It keeps the cache's parameters and state
// and decides when each surface must be made again: larger, in another
// format, or (in software, where surfaces only grow) when less than three
// quarters of it would be used; the GPU wants exact sizes. Before each
// frame's drawing, validation (BitmapCacheTargetValidate.cpp) places the
// surfaces in device space, decides whether the object is cached at all,
// what of the surfaces must be drawn again and what of the parent painted.

#include <cstdint>
#include <memory>

#include "player/display/RenderTarget.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/render/cache/ProjectedSurface.h"
#include "player/render/filters/NodeList.h"

namespace coreplayer {

class CacheSurfaceHost;
class CacheValidationHost;
class CorePlayer;
class CachedSurfaceItem;
class GpuSurface;
class PlatformBitmap;
class RColor;
class RasterContext;
class SBitmapCore;
struct BitmapFill;
struct LayerStack;
struct REdge;

class BitmapCacheTarget final : public RenderTarget {
public:
    enum State : uint32_t {
        // The player renders in mode 2 (read when the target is made).
        kRenderMode2 = 0x001,
        // No surface could be made; none is asked for until a reset.
        kCreationFailed = 0x002,
        kWasVisible = 0x004,
        // The filter surface is new: the filters must run again.
        kFilterSurfaceNew = 0x008,
        kWasFiltered = 0x010,
        kForceRedraw = 0x020,
        kSizeWarned = 0x040,
        kSurfaceLocked = 0x080,
        kFilterSurfaceLocked = 0x100,
        // A 3-D object draws into this target.
        kDraws3D = 0x200,
    };
    static constexpr int32_t kUnset = -1;
    // The background colour of a cache without an opaque background.
    static constexpr uint32_t kNoBackground = 0xffffffff;
    // Cache flags that need a surface: cached, filtered, 3-D.
    static constexpr uint32_t kNeedsSurfaceMask = 0x32;

    // The object as the display list renders it: into its parent's device
    // space (sub-pixels), under its concatenated colour transform.
    struct RenderRecord {
        MATRIX matrix;
        ColorTransform transform;
    };

    // What one validation knows of the object and its frame.
    struct Validation {
        Validation(CacheValidationHost& host, RenderTarget& parent) : host(host), parent(parent) {}

        CacheValidationHost& host;
        // The target the object draws into.
        RenderTarget& parent;
        // The display list's anti-aliasing factor: 1, 2, 4, 8 or 16.
        int32_t factor = 1;
        double stageScaleX = 1.0;
        double stageScaleY = 1.0;
        // The object is visible in its parent.
        bool visible = true;
        // The object was marked dirty (flag 2) since the last frame.
        bool moved = false;
        // The object's content changed in a way only drawing shows.
        bool contentChanged = false;
        // A sprite or clip without drawing commands: a scroll only moves
        // its pixels.
        bool scrollsByMoving = false;
        // The display list suspends caching.
        bool cachingSuspended = false;
        // The view's content in pixels; empty tests nothing off screen.
        SRECT contentPixels;
        // The display list's clip, sub-pixels; empty clips nothing.
        SRECT clip;
    };

    // What the cache draws from. Its flags are the target's cache flags
    // (RenderTarget::cacheFlags), whoever sets them.
    struct CacheParameters {
        uint32_t flags = 0;
        // Twips.
        int32_t scrollX = 0;
        int32_t scrollY = 0;
        int32_t scrollWidth = 0;
        int32_t scrollHeight = 0;
        // 0x00RRGGBB.
        uint32_t backgroundColor = kNoBackground;

        bool operator==(const CacheParameters&) const = default;
    };

    // A new target counted once, for its creator; initial, when given, is
    // both the current and the previous parameters.
    static BitmapCacheTarget* create(DisplayList* displayList, CacheSurfaceHost* host,
                                     const CacheParameters* initial, bool renderMode2);

    CacheParameters parameters() const;
    void setParameters(const CacheParameters& parameters);
    const CacheParameters& previousParameters() const { return m_previousParameters; }
    NodeList& filterList() { return m_filterList; }
    const NodeList& filterList() const { return m_filterList; }
    bool filtered() const { return cacheFlags() & kFilters; }
    bool opaque() const { return cacheFlags() & kOpaqueBackground; }
    // 0x00RRGGBB.
    void setBackgroundColor(uint32_t rgb) { m_parameters.backgroundColor = rgb; }
    // The object's bounds in its own space, twips: a turned or skewed
    // object's opaque background is this rectangle turned with it.
    void setOpaqueArea(const SRECT& local) { m_opaqueArea = local; }
    const SRECT& opaqueArea() const { return m_opaqueArea; }
    // The list the node's placement or script gave, read into filters when
    // it changed; the filters flag then says whether any was read.
    void takeFilters();
    // The view and accounting the surfaces come from, the display list's.
    void setHost(CacheSurfaceHost* host) { m_host = host; }
    BitmapCacheTarget* bitmapCache() override { return this; }
    const BitmapCacheTarget* bitmapCache() const override { return this; }

    uint32_t state() const { return m_state; }
    void setState(uint32_t bits, bool on) { m_state = on ? m_state | bits : m_state & ~bits; }
    bool updating() const { return m_updating; }
    void setUpdating(bool on) { m_updating = on; }
    bool evicted() const { return m_evicted; }
    bool cacheActive() const { return m_cacheActive; }
    void setCacheActive(bool on) { m_cacheActive = on; }

    // ---- Surfaces -----------------------------------------------------------------

    // The sizes the surfaces are wanted at, in pixels (kUnset until sized).
    void setSurfaceSize(int32_t width, int32_t height);
    void setFilterSize(int32_t width, int32_t height);
    int32_t surfaceWidth() const { return m_surfaceWidth; }
    int32_t surfaceHeight() const { return m_surfaceHeight; }
    int32_t allocatedWidth() const { return m_allocatedWidth; }
    int32_t allocatedHeight() const { return m_allocatedHeight; }
    int32_t filterAllocatedWidth() const { return m_filterAllocatedWidth; }
    int32_t filterAllocatedHeight() const { return m_filterAllocatedHeight; }
    PlatformBitmap* unfilteredSurface() const { return m_unfiltered.get(); }
    PlatformBitmap* filterSurface() const { return m_filterSurface.get(); }
    // The picture the GPU keeps of the object in place of the unfiltered
    // surface, made by the renderer into this holder; it goes with the
    // unfiltered surface, and the renderer clears the holder when it goes
    // first.
    GpuSurface*& gpuSurface() { return m_gpuSurface; }
    // The picture, just drawn, accounted in the player's bitmap cache
    // under the object's character type (again when its size changed) and
    // marked as used; touchGpuSurface marks it used when it is composed
    // without being drawn.
    void accountGpuSurface(int32_t characterType);
    void touchGpuSurface();
    // The purge of the picture's accounting: the picture goes, and the
    // target, evicted, has its display list repainted.
    void dropPurgedPicture();

    // The format the unfiltered surface is wanted in: premultiplied (2)
    // unless the target is opaque, unfiltered and upright outside render
    // mode 2 and not forced, then opaque (1), or 16-bit (0) over a 16-bit
    // parent.
    uint32_t wantedFormat(const RenderTarget& parent, bool forcePremultiplied) const;
    bool needsNewSurface(const RenderTarget& parent, bool forcePremultiplied, bool gpu);
    bool needsNewFilterSurface(bool gpu);
    // Makes the surfaces asked for that need it, each accounted under the
    // object's character type; the unfiltered one invalidated whole, the
    // filter one marked new. False, with the failure kept, when the host
    // cannot make one or its size is past what a surface can hold.
    bool ensureSurfaces(const RenderTarget& parent, int32_t characterType, bool forcePremultiplied,
                        bool wantUnfiltered, bool wantFilterSurface, uint32_t unfilteredFlags, uint32_t filterFlags);
    // Frees the surfaces that are now too large or of the wrong format;
    // true when it freed any.
    bool shrinkSurfaces(const RenderTarget& parent, bool forcePremultiplied);
    // Frees both surfaces; with reset the target is as made, its failure
    // forgotten and its previous parameters the current ones.
    void releaseSurfaces(bool reset);
    // The accounting purged one of the surfaces: the cache draws again.
    void dropPurgedSurface(CachedSurfaceItem& item);

    // ---- Validation ---------------------------------------------------------------

    // The object's bounds in the parent's device space become the cache
    // bounds, relative to the object's origin and snapped out to whole
    // pixels; bounds grows through the filters as they reach. With a cache
    // matrix the record's matrix is that matrix and the bounds are measured
    // under it: the cache bounds grow by 2 pixels instead of snapping.
    // Whether the object has a cache matrix: its cacheAsBitmapMatrix scaled
    // to device sub-pixels, the space its surface is drawn in whatever its
    // placement (set before the bounds are computed).
    void setHasCacheMatrix(bool has) { m_hasCacheMatrix = has; }
    bool hasCacheMatrix() const { return m_hasCacheMatrix; }
    void computeCacheBounds(const RenderRecord& record, SRECT& bounds, int32_t factor, int32_t swfVersion,
                            double stageScaleX, double stageScaleY);
    // A node drawn in 3-D: its surface holds it in its own space (a cache
    // matrix of the identity, set with setHasCacheMatrix) and reaches the
    // parent's device space through its projection, which the target keeps
    // from then on; none places the surface flat again.
    void setProjection(std::unique_ptr<ProjectedSurface> projection) { m_projection = std::move(projection); }
    ProjectedSurface* projection() const { return m_projection.get(); }
    // Answers whether the object must be drawn into its surface; the
    // record's matrix then draws it there. Dirty rectangles of the surface
    // and of the parents say what to paint.
    bool validate(Validation& frame, RenderRecord& record);
    // True when the object is drawn without its cache: nothing asks for a
    // surface, a surface could not be made, a size is refused or empty.
    bool cannotCache(CacheValidationHost& host) const;
    bool isOnScreen(const Validation& frame) const;

    const SRECT& cacheBounds() const { return m_cacheBounds; }
    const SRECT& filteredBounds() const { return m_filteredBounds; }
    const SRECT& deviceBounds() const { return m_deviceBounds; }
    const SRECT& cachedDeviceBounds() const { return m_cachedDeviceBounds; }
    const SRECT& visibleBounds() const { return m_visibleBounds; }
    SPOINT origin() const { return m_origin; }
    SPOINT filterOffset() const { return m_filterOffset; }
    int32_t filterWidth() const { return m_filterWidth; }
    int32_t filterHeight() const { return m_filterHeight; }
    const MATRIX& contentMatrix() const { return m_contentMatrix; }
    const ColorTransform& contentTransform() const { return m_contentTransform; }
    const ColorTransform& surfaceTransform() const { return m_surfaceTransform; }
    const MATRIX& drawMatrix() const { return m_drawMatrix; }
    // With a cache matrix: the surface's sub-pixels into the parent's
    // device space (the inverse content matrix, then the placement).
    const MATRIX& surfaceMatrix() const { return m_surfaceMatrix; }
    // The matrix the object is drawn into its surface with, placed by
    // placed: the content matrix with a cache matrix, else the draw matrix
    // followed by placed.
    MATRIX contentDrawMatrix(const MATRIX& placed) const;
    // The scroll rectangle's origin in device sub-pixels, in whole pixels,
    // that the content is drawn moved back by (0 without a scroll
    // rectangle).
    SPOINT scrollShift() const { return m_scrollShift; }
    // Pixels the surface's contents move by before the next update.
    SPOINT pendingScroll() const { return m_pendingScroll; }
    void clearPendingScroll() { m_pendingScroll = SPOINT{}; }
    RenderTarget* parentTarget() const { return m_parentTarget; }

    // ---- Update and composite (BitmapCacheTargetUpdate.cpp) ---------------------

    // Moves the unfiltered surface's pixels by the pending scroll.
    void applyPendingScroll();
    // Runs the filter list from the unfiltered surface into the filter
    // surface, each filter reading the one before it through a surface of
    // its own that goes once the next has run; then the content's colour
    // transform, which filters do not see. False when a surface is missing
    // or a filter fails.
    bool applyFilters(CorePlayer& player, double scaleX, double scaleY);
    // The surface can be copied one to one into the destination: no clip
    // or mask in force, no colour transform or layer to apply, the linear
    // part it was drawn with (with a cache matrix: a surface matrix that
    // only moves it), whole pixels, and a 16-bit destination only under an
    // opaque background.
    bool canCompositeByCopy(const PlatformBitmap& destination, const RenderRecord& record, bool clipped,
                            bool layered, int32_t factor) const;
    // Blends the filtered (or unfiltered) surface into the destination at
    // its place, within clip (pixels); true when done or nothing lies in
    // the clip.
    bool compositeByCopy(PlatformBitmap& destination, const SRECT& clip, int32_t factor);
    // Queues the filtered (or unfiltered) surface on context as a rectangle
    // filled with its pixels one to one at the cached device bounds (with a
    // cache matrix, a quad of them under the surface matrix), under the
    // surface's colour transform, the clip chain and the layers. The
    // fill and its edges stay with the target until the next composite.
    bool compositeAsBitmapFill(RasterContext& context, RColor* clipChain, const LayerStack* layers);
    // Queues the opaque background: over the device bounds, or, under a
    // turned or skewed matrix, the opaque area under it.
    void paintOpaqueBackground(RasterContext& context, RColor* clipChain, const LayerStack* layers,
                               const MATRIX* turned);
    // An object drawn without a surface through a scroll rectangle: the
    // rectangle's area under placed queued as a clip inside clipChain;
    // answers the clip the object is drawn under (clipChain without a
    // scroll rectangle).
    RColor* addScrollClip(RasterContext& context, RColor* clipChain, const MATRIX& placed);
    // Where the parent's device space lies in the stage's: the sum of the
    // origins of the active caches the object is drawn inside.
    SPOINT stageOffset() const { return m_stageOffset; }
    void setStageOffset(SPOINT offset) { m_stageOffset = offset; }
    // The visible bounds on the stage, for invalidations made there.
    SRECT stageVisibleBounds() const;
    // A surface validation has drawn again holds the object where it lies;
    // one kept holds it at the phase against its whole-pixel origin it was
    // drawn at. The move (sub-pixels) that puts the object placed on the
    // stage where its surface shows it.
    SPOINT keptPhaseShift(const MATRIX& placed) const;
    // ---- Masks by a cached surface (BitmapCacheTargetUpdate.cpp) ---------------

    // Whether the surface can mask, or be masked, by its pixels' alpha: the
    // cache is active, flat in its parent's pixels (no cache matrix), of a
    // positive size and without an opaque background.
    bool masksByPixels() const;
    // Records the mask whose surface masks the object this frame (null:
    // none, the mask if any clips by its geometry). True when that differs
    // from the last frame's, or the mask's surface lies elsewhere against
    // the object's: the masked pixels the surface holds are then wrong.
    bool noteCachedMask(const BitmapCacheTarget* mask);
    bool maskedByCache() const { return m_maskedByCache; }
    // Multiplies the unfiltered surface by the alpha of the mask's surface
    // (its filter surface when it is filtered) where the two overlap in the
    // parent's pixels, and clears the rest: nothing of the object shows
    // outside its mask. Both lie in the same parent.
    void applyCachedMask(BitmapCacheTarget& mask);
    // The whole surface is drawn again.
    void invalidateWholeSurface();

    // The context the object is drawn into its surface with, made on first
    // use.
    RasterContext& rasterContext();
    bool drawsWith(const RasterContext& context) const { return m_rasterContext.get() == &context; }

private:
    BitmapCacheTarget(DisplayList* displayList, CacheSurfaceHost* host, bool renderMode2);
    ~BitmapCacheTarget() override;

    bool gpu() const;
    std::unique_ptr<PlatformBitmap> makeSurface(int32_t width, int32_t height, uint32_t format, uint32_t flags,
                                                int32_t category, int32_t characterType);
    void dropUnfiltered();
    void dropFilterSurface();
    void deleteCompositeFills();

    // Validation's steps.
    void splitTransform(const RenderRecord& record);
    void placeSurfaces(const Validation& frame, const RenderRecord& record);
    bool decideCaching(Validation& frame, const RenderRecord& record, bool& shrunk);
    bool decideRedraw(Validation& frame, const RenderRecord& record, bool activated);
    void scrollByMoving(Validation& frame, const RenderRecord& record, bool& redraw);
    void repaintAround(const Validation& frame, bool widen);
    void placeThroughSurfaceMatrix(const Validation& frame, const RenderRecord& record);
    void placeThroughProjection(const Validation& frame);
    // The surface the composite reads, locked for its life, as a bitmap
    // core; null when there is none or nothing of it shows.
    SBitmapCore* compositeSource();
    bool decideRedrawWithCacheMatrix(Validation& frame, bool activated);
    // The filtered bounds in the surface's space, sub-pixels.
    SRECT filteredInSurface() const;
    void setSurfaceFillMatrix(BitmapFill& record, const SRECT& at) const;
    // Where the surface the composite reads lies in the parent, pixels.
    SRECT shownPixels() const;
    SPOINT scrollOrigin(const RenderRecord& record, int32_t shift) const;
    // The same a, b, c and d, exactly.
    static bool sameLinearPart(const MATRIX& a, const MATRIX& b);

    CacheSurfaceHost* m_host;
    CacheParameters m_parameters;
    CacheParameters m_previousParameters;
    NodeList m_filterList;
    uint32_t m_state = 0;
    bool m_updating = false;
    bool m_evicted = false;
    bool m_cacheActive = false;

    int32_t m_surfaceWidth = kUnset;
    int32_t m_surfaceHeight = kUnset;
    int32_t m_allocatedWidth = kUnset;
    int32_t m_allocatedHeight = kUnset;
    std::unique_ptr<PlatformBitmap> m_unfiltered;
    int32_t m_filterWidth = 0;
    int32_t m_filterHeight = 0;
    int32_t m_filterAllocatedWidth = kUnset;
    int32_t m_filterAllocatedHeight = kUnset;
    std::unique_ptr<PlatformBitmap> m_filterSurface;
    GpuSurface* m_gpuSurface = nullptr;

    // Validation's record, sub-pixels unless said otherwise.
    RenderTarget* m_parentTarget = nullptr;
    int32_t m_factor = 1;
    SRECT m_cacheBounds;
    SRECT m_filteredBounds;
    SRECT m_deviceBounds;
    SRECT m_cachedDeviceBounds;
    SRECT m_visibleBounds;
    SRECT m_previousDeviceBounds;
    SRECT m_previousCachedDeviceBounds;
    SRECT m_previousVisibleBounds;
    SPOINT m_origin;
    SPOINT m_filterOffset;
    // Pixels.
    SPOINT m_pendingScroll;
    SPOINT m_scrollShift;
    MATRIX m_contentMatrix;
    ColorTransform m_contentTransform;
    ColorTransform m_surfaceTransform;
    MATRIX m_previousContentMatrix;
    ColorTransform m_previousContentTransform;
    ColorTransform m_previousSurfaceTransform;
    // The record's translation at the last validation.
    SPOINT m_previousTranslation;
    MATRIX m_drawMatrix;
    bool m_hasCacheMatrix = false;
    MATRIX m_surfaceMatrix;
    MATRIX m_previousSurfaceMatrix;
    std::unique_ptr<ProjectedSurface> m_projection;
    SRECT m_previousCacheBounds;
    SPOINT m_stageOffset;
    // The object's translation less the surface's origin when validation
    // last had the surface drawn.
    SPOINT m_drawnPhase;
    SRECT m_opaqueArea;
    bool m_validatedOnce = false;
    // The mask's shown pixels against the surface's origin when its cache
    // last masked the object.
    bool m_maskedByCache = false;
    SRECT m_maskArea;

    std::unique_ptr<RasterContext> m_rasterContext;
    // What a composite or a background queues on the parent's context.
    RColor* m_surfaceFill = nullptr;
    SBitmapCore* m_surfaceCore = nullptr;
    REdge* m_surfaceEdges = nullptr;
    RColor* m_backgroundFill = nullptr;
    REdge* m_backgroundEdges = nullptr;
    RColor* m_scrollClipFill = nullptr;
    REdge* m_scrollClipEdges = nullptr;
};

} // namespace coreplayer
