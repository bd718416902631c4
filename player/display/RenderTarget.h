#pragma once

// The surface a node draws into: the stage's of a display list, or the
// bitmap cache of a cached or filtered node. Counted by the nodes that draw
// into it; this is the least form the display objects need (the flags, the
// redraw mark and the display list), which the renderer's cache targets
// extend.

#include <cstdint>

namespace coreplayer {

class DisplayList;

class RenderTarget {
public:
    enum CacheFlags : uint32_t {
        kCacheAsBitmap = 0x2,
        kOpaqueBackground = 0x4,
        kScrollRect = 0x8,
        kFilters = 0x10,
        // Any of these asks for a bitmap cache.
        kCachingMask = 0x3e,
    };

    // A new target counted once, for its creator.
    static RenderTarget* create(DisplayList* displayList, uint32_t cacheFlags);
    void addRef() { ++m_refCount; }
    // The last release frees the target.
    void release();
    int32_t refCount() const { return m_refCount; }

    DisplayList* displayList() const { return m_displayList; }
    uint32_t cacheFlags() const { return m_cacheFlags; }
    void setCacheFlags(uint32_t flags) { m_cacheFlags = flags; }
    bool asksForCaching() const { return m_cacheFlags & kCachingMask; }
    bool needsRedraw() const { return m_redraw; }
    void setRedraw(bool on) { m_redraw = on; }

private:
    RenderTarget(DisplayList* displayList, uint32_t cacheFlags) : m_displayList(displayList), m_cacheFlags(cacheFlags) {}
    ~RenderTarget() = default;

    int32_t m_refCount = 1;
    DisplayList* m_displayList;
    uint32_t m_cacheFlags;
    bool m_redraw = false;
};

} // namespace coreplayer
