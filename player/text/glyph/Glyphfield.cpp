/*
 * Renders glyph images and keeps them, with the outlines behind them, in two caches under one
 * lock. A request looks for its image first; on a miss the outline is found or built, placed and
 * rendered, and the image is inserted. A cached image is placed anew for each pen from the snap
 * record stored with it. Images are counted: the cache and each caller hold references of their
 * own, and callers give theirs back through the release methods. Some methods call others that
 * take the lock again, so it has to admit its holder twice.
 */
#include "player/text/glyph/Glyphfield.h"

#include <cstring>
#include <new>

#include "player/core/util/ScopedLock.h"
#include "player/text/glyph/BuiltinCSMTable.h"
#include "player/text/glyph/GlyphImageKey.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

const GlyphCacheConfig Glyphfield::kOutlineCacheConfig{3145728, 13631488, GlyphCacheConfig::kOwnsOutlines, 13,
                                                       GlyphOutlineKey::kWords};
const GlyphCacheConfig Glyphfield::kImageCacheConfig{10480000, 13631488, GlyphCacheConfig::kCountsImages, 13,
                                                     GlyphImageKey::kWords};

namespace {

constexpr int32_t kNewerContentVersion = 9;

GlyphImageResult resultFor(GlyphImage* image, const GlyphPlacement& placement)
{
    ++image->referenceCount;
    // Mirrors the placement's vertical span: y 4 and height 10 give top -14 and bottom -4.
    const int32_t top = -placement.y - image->height;
    return {image, placement.x, top, placement.x + image->width, top + image->height};
}

GlyphSnapRecord snapOf(const GlyphImage& image)
{
    GlyphSnapRecord snap;
    std::memcpy(static_cast<void*>(&snap), image.extra, sizeof snap);
    return snap;
}

} // namespace

// Players on several threads may ask at once: the first makes it, under
// the lock that it then guards its caches with.
Glyphfield* Glyphfield::instance(int32_t rootSwfVersion)
{
    static TVgc::TMutex processLock;
    static Glyphfield* renderer = nullptr;
    ScopedLock hold(processLock);
    // The version of the call that creates the renderer is the one it keeps; later calls' versions
    // are ignored. A failed creation leaves the pointer null, so the next call tries again.
    if (!renderer)
        renderer = create(processLock, rootSwfVersion).release();
    return renderer;
}

std::unique_ptr<Glyphfield> Glyphfield::create(TVgc::PlatformCriticalSection& rendererLock, int32_t rootSwfVersion)
{
    GlyphfieldContext* context = GlyphfieldContext::create(nullptr);
    if (!context)
        return nullptr;
    return std::unique_ptr<Glyphfield>(new Glyphfield(rendererLock, rootSwfVersion, context));
}

Glyphfield::Glyphfield(TVgc::PlatformCriticalSection& rendererLock, int32_t rootSwfVersion, GlyphfieldContext* context)
    : m_lock(rendererLock), m_rootSwfVersion(rootSwfVersion), m_context(context)
{
    fillBuiltinCSMTable(m_builtinTable);
}

// Takes the lock it was created with, which therefore has to outlive the renderer, and empties the
// caches before the context goes.
Glyphfield::~Glyphfield()
{
    ScopedLock hold(m_lock);
    m_imageCache.reset();
    m_outlineCache.reset();
    GlyphfieldContext::destroy(m_context);
}

void Glyphfield::advanceFrame(int32_t nowMilliseconds)
{
    ScopedLock hold(m_lock);
    m_stamp = nowMilliseconds;
    // Before the player's first 30 s nothing can be that old: a purge at
    // stamp 0 would drop every glyph of the first frame at the second.
    if (nowMilliseconds > kExpiryMilliseconds)
        expire(nowMilliseconds - kExpiryMilliseconds);
}

// Purges both caches by one stamp; either may be missing until the first request creates them.
void Glyphfield::expire(int32_t stamp)
{
    ScopedLock hold(m_lock);
    if (m_outlineCache)
        m_outlineCache->purge(stamp);
    if (m_imageCache)
        m_imageCache->purge(stamp);
}

size_t Glyphfield::cachedImages() const
{
    ScopedLock hold(m_lock);
    return m_imageCache ? m_imageCache->entries() : 0;
}

size_t Glyphfield::cachedOutlines() const
{
    ScopedLock hold(m_lock);
    return m_outlineCache ? m_outlineCache->entries() : 0;
}

// Creates whichever cache is missing, so a failed attempt is repeated on the next request. Callers
// hold the lock.
bool Glyphfield::ensureCaches()
{
    if (!m_outlineCache)
        m_outlineCache = GlyphCache::create(kOutlineCacheConfig);
    if (!m_imageCache)
        m_imageCache = GlyphCache::create(kImageCacheConfig);
    return m_outlineCache && m_imageCache;
}

// The image cache is looked up under the same hold as the rendering and
// the insertion: another player's thread may move or evict the entry.
GlyphImageResult Glyphfield::renderGlyphImage(const GlyphImageOrder& order, GlyphOutlineSource& source)
{
    ScopedLock hold(m_lock);
    if (!ensureCaches())
        return {};
    const GlyphImageKey key = GlyphImageKey::of(order.request, order.fontIdentity, order.glyphCode,
                                                order.currentSwfVersion, order.movieSwfVersion);
    GlyphCache::InsertionPoint point;
    if (order.useImageCache) {
        bool found;
        // On a miss, point keeps the place for the insertion below, so nothing in between may
        // change the image cache.
        void* item = m_imageCache->lookup(key.words, true, found, m_stamp, &point);
        if (found)
            return cachedImage(order, static_cast<GlyphImage*>(item));
    }
    // Keeps an outline that the cache did not take alive until rendering is done.
    std::unique_ptr<GlyphfieldOutline> owned;
    const GlyphfieldOutline* outline = outlineFor(order, source, owned);
    if (!outline)
        return {};
    GlyphPlacement placement;
    GlyphImage* image = renderedImage(order, *outline, placement);
    if (!image)
        return {};
    // The cache's own reference, added only if the insertion succeeds; resultFor() adds the
    // caller's. For an image left out of the cache the caller's is the only one added.
    if (order.useImageCache && m_imageCache->insert(point, key.words, image, m_stamp) == 0)
        ++image->referenceCount;
    return resultFor(image, placement);
}

// Looked up, rendered and inserted under one hold, as the outlined images are.
GlyphImage* Glyphfield::deviceGlyphImage(const GlyphImageKey& key, DeviceGlyphSource& source)
{
    ScopedLock hold(m_lock);
    if (!ensureCaches())
        return nullptr;
    GlyphCache::InsertionPoint point;
    bool found;
    auto* image = static_cast<GlyphImage*>(m_imageCache->lookup(key.words, true, found, m_stamp, &point));
    if (!found) {
        image = source.renderImage();
        if (!image)
            return nullptr;
        if (m_imageCache->insert(point, key.words, image, m_stamp) == 0)
            ++image->referenceCount;
    }
    // The caller's reference, added on a hit as on a miss.
    ++image->referenceCount;
    return image;
}

void Glyphfield::releaseGlyphImage(GlyphImage* image)
{
    ScopedLock hold(m_lock);
    coreplayer::releaseGlyphImage(image);
}

// Entries are cleared as their images are released, so a second call on the same entries releases
// nothing twice.
void Glyphfield::releaseImages(GlyphEntry* entries, int32_t count)
{
    ScopedLock hold(m_lock);
    for (int32_t i = 0; i < count; ++i) {
        GlyphEntry& entry = entries[i];
        if (entry.image.handle)
            coreplayer::releaseGlyphImage(static_cast<GlyphImage*>(const_cast<void*>(entry.image.handle)));
        entry.image = {};
        entry.noFetch = 0;
    }
}

void Glyphfield::retainImage(const void* handle)
{
    ScopedLock hold(m_lock);
    ++static_cast<GlyphImage*>(const_cast<void*>(handle))->referenceCount;
}

void Glyphfield::releaseImage(const void* handle)
{
    releaseGlyphImage(static_cast<GlyphImage*>(const_cast<void*>(handle)));
}

// The key leaves out the pen's whole pixels, so the image may have been rendered for another
// place. Its size and snap record are reused, and the position is worked out for this request; the
// offsets are not passed on.
GlyphImageResult Glyphfield::cachedImage(const GlyphImageOrder& order, GlyphImage* image)
{
    GlyphPlacement placement{0, 0, image->width, image->height};
    float offsets[2];
    m_context->placeCachedImage(order.request, snapOf(*image), placement, offsets,
                                order.currentSwfVersion >= kNewerContentVersion);
    return resultFor(image, placement);
}

// Returns the cached outline or builds one. A built outline passes to the cache if the source lets
// it be kept and the insertion succeeds; otherwise it stays in owned, and the returned pointer is
// good only as long as the caller keeps owned.
const GlyphfieldOutline* Glyphfield::outlineFor(const GlyphImageOrder& order, GlyphOutlineSource& source,
                                                std::unique_ptr<GlyphfieldOutline>& owned)
{
    const GlyphOutlineKey key = GlyphOutlineKey::of(order.fontIdentity, order.glyphCode, order.outlineSize);
    bool found;
    GlyphCache::InsertionPoint point;
    void* cached = m_outlineCache->lookup(key.words, true, found, m_stamp, &point);
    if (found)
        return static_cast<const GlyphfieldOutline*>(cached);
    const std::unique_ptr<GlyphOutline> built = source.buildOutline();
    if (!built)
        return nullptr;
    owned = m_context->normalizeOutline(built.get());
    if (!owned)
        return nullptr;
    if (source.keepsOutline() && m_outlineCache->insert(point, key.words, owned.get(), m_stamp) == 0)
        return owned.release();
    return owned.get();
}

// Places the outline as renderedImage() does but makes no image. placeOutline() fills the first
// four values, and the transform's tx and ty become the last two.
bool Glyphfield::placeGlyph(const GlyphImageOrder& order, GlyphOutlineSource& source, GlyphPlacementValues& values)
{
    ScopedLock hold(m_lock);
    if (!ensureCaches())
        return false;
    std::unique_ptr<GlyphfieldOutline> owned;
    const GlyphfieldOutline* outline = outlineFor(order, source, owned);
    if (!outline)
        return false;
    GlyphRenderTransform transform;
    GlyphPlacement placement;
    GlyphSnapRecord snap;
    m_context->placeOutline(*outline, order.request, transform, placement, values.values, snap,
                            order.currentSwfVersion >= kNewerContentVersion);
    values.values[4] = transform.tx;
    values.values[5] = transform.ty;
    return true;
}

GlyphImage* Glyphfield::renderedImage(const GlyphImageOrder& order, const GlyphfieldOutline& outline,
                                      GlyphPlacement& placement)
{
    GlyphRenderTransform transform;
    GlyphSnapRecord snap;
    float advance[4];
    m_context->placeOutline(outline, order.request, transform, placement, advance, snap,
                            order.currentSwfVersion >= kNewerContentVersion);
    // Checked before the image is created, so an oversized glyph allocates no image and yields
    // null, which renderGlyphImage() turns into an empty result.
    if (placement.width > kMaxImageSide || placement.height > kMaxImageSide)
        return nullptr;
    const uint16_t kind = order.request.displayMode != 0 ? GlyphImage::kArgb : GlyphImage::kCoverage;
    GlyphImage* image = createGlyphImage(kind, placement.width, placement.height, kSnapWords);
    if (!image)
        return nullptr;
    m_context->renderGlyph(&outline, transform, image);
    writeSkipCounts(image);
    // cachedImage() reads this back through snapOf(), so kSnapWords has to leave room for the
    // record's twelve words.
    std::memcpy(image->extra, &snap, sizeof snap);
    return image;
}

} // namespace coreplayer
