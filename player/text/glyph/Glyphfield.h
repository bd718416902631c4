#pragma once

// The process's glyph renderer: the rasterizer context, the outline and image
// caches and the built-in cutoff table, shared by every player. Every touch
// of the caches, images included, happens under the renderer lock (the
// platform globals' critical section), whichever player's thread asks.

#include <cstdint>
#include <memory>

#include "player/render/raster/GlyphRunList.h"
#include "player/text/glyph/CSMTable.h"
#include "player/text/glyph/GlyphCache.h"
#include "player/text/glyph/GlyphImage.h"
#include "player/text/glyph/GlyphImageKey.h"
#include "player/text/glyph/GlyphOutline.h"
#include "player/text/glyph/GlyphPlacement.h"
#include "player/text/glyph/GlyphfieldContext.h"

namespace TVgc {
class PlatformCriticalSection;
}

namespace coreplayer {

// Where a glyph's outline comes from on a cache miss.
class GlyphOutlineSource {
public:
    virtual ~GlyphOutlineSource() = default;
    // Null when the glyph has none.
    virtual std::unique_ptr<GlyphOutline> buildOutline() = 0;
    // Outlines of the SWF font tags are kept; engine outlines fetched at a
    // size for one image are used once.
    virtual bool keepsOutline() const = 0;
};

// A glyph the font engine rasterises itself, rendered on an image-cache
// miss under the renderer lock.
class DeviceGlyphSource {
public:
    virtual ~DeviceGlyphSource() = default;
    // A new image with no reference yet; null when there is none.
    virtual GlyphImage* renderImage() = 0;
};

// One glyph image asked for by a renderer.
struct GlyphImageOrder {
    GlyphRenderRequest request;
    uint32_t fontIdentity = 0;
    uint32_t glyphCode = 0;
    float outlineSize = 0;
    int32_t currentSwfVersion = 0;
    int32_t movieSwfVersion = 0;
    // Angle 0, or a player drawing on the GPU.
    bool useImageCache = false;
};

// The image with one reference for the caller, and its device rectangle.
struct GlyphImageResult {
    GlyphImage* image = nullptr;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// It also gives back the images of the glyph runs it rendered for, and
// lives as long as any run.
class Glyphfield final : public GlyphImageFetcher {
public:
    static constexpr int32_t kExpiryMilliseconds = 30000;
    static constexpr int32_t kMaxImageSide = 1023;
    static constexpr int32_t kSnapWords = 12;

    static const GlyphCacheConfig kOutlineCacheConfig;
    static const GlyphCacheConfig kImageCacheConfig;

    // Null when its context cannot be had.
    static std::unique_ptr<Glyphfield> create(TVgc::PlatformCriticalSection& rendererLock, int32_t rootSwfVersion);
    // The process's renderer, made by the first player that asks, with its
    // root movie's version, over the process's renderer lock; it lives as
    // long as the process. Null when it cannot be made.
    static Glyphfield* instance(int32_t rootSwfVersion);
    ~Glyphfield() override;
    Glyphfield(const Glyphfield&) = delete;
    Glyphfield& operator=(const Glyphfield&) = delete;

    const CSMTable& builtinTable() const { return m_builtinTable; }
    TVgc::PlatformCriticalSection& rendererLock() const { return m_lock; }
    int32_t rootSwfVersion() const { return m_rootSwfVersion; }
    int32_t displayMode() const { return m_displayMode; }
    int32_t defaultGridFit() const { return m_defaultGridFit; }
    void setDefaultGridFit(int32_t gridFit) { m_defaultGridFit = gridFit; }

    // Each frame: the stamp becomes the player's time, and what was last used
    // 30 s or more before goes.
    void advanceFrame(int32_t nowMilliseconds);
    void expire(int32_t stamp);

    GlyphImageResult renderGlyphImage(const GlyphImageOrder& order, GlyphOutlineSource& source);
    // The glyph's outline cached and placed for the order, no image made;
    // false when it has no outline.
    bool placeGlyph(const GlyphImageOrder& order, GlyphOutlineSource& source, GlyphPlacementValues& values);
    // The device glyph's image under the key, the cache's or rendered and
    // cached; one reference for the caller. Null when it has none.
    GlyphImage* deviceGlyphImage(const GlyphImageKey& key, DeviceGlyphSource& source);
    void releaseGlyphImage(GlyphImage* image);
    // A run's entries hold their images from the moment they are recorded.
    GlyphRunImage imageFor(GlyphEntry& entry) override { return entry.image; }
    void releaseImages(GlyphEntry* entries, int32_t count) override;
    void retainImage(const void* handle) override;
    void releaseImage(const void* handle) override;

    size_t cachedImages() const;
    size_t cachedOutlines() const;

private:
    Glyphfield(TVgc::PlatformCriticalSection& rendererLock, int32_t rootSwfVersion, GlyphfieldContext* context);

    bool ensureCaches();
    GlyphImageResult cachedImage(const GlyphImageOrder& order, GlyphImage* image);
    // The normalised outline: the cache's, or built into `owned` when not kept.
    const GlyphfieldOutline* outlineFor(const GlyphImageOrder& order, GlyphOutlineSource& source,
                                        std::unique_ptr<GlyphfieldOutline>& owned);
    GlyphImage* renderedImage(const GlyphImageOrder& order, const GlyphfieldOutline& outline,
                              GlyphPlacement& placement);

    TVgc::PlatformCriticalSection& m_lock;
    int32_t m_rootSwfVersion;
    GlyphfieldContext* m_context;
    CSMTable m_builtinTable;
    std::unique_ptr<GlyphCache> m_outlineCache;
    std::unique_ptr<GlyphCache> m_imageCache;
    int32_t m_displayMode = 0;
    int32_t m_defaultGridFit = 999;
    int32_t m_stamp = 0;
};

} // namespace coreplayer
