/*
 * Turns the change marks on nodes into rectangles that the render target draws again. One walk
 * goes down the tree with the device matrix and the marks inherited from above; a changed node
 * invalidates the area it had, takes new bounds and invalidates those too. A node with no
 * inherited marks and none of its own ends the walk there, so a change deep in the tree is reached
 * only if the nodes above it carry kDescendantChanged. Caches that were turned off and bitmaps
 * with changed pixels are handled on the way, before the general path.
 */
#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/bitmap/BitmapFillBinding.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"

namespace coreplayer {

namespace {

constexpr int32_t kTwipsPerPixel = 20;
// kDescendantChanged lets the walk pass through a node without redrawing it, which is why
// kInheritedMarks leaves it out.
constexpr uint32_t kSomethingToDo = SObject::kChangeMarks | SObject::kDescendantChanged;
// The node's own marks that its descendants inherit.
constexpr uint32_t kInheritedMarks =
    SObject::kChangeMarks | SObject::kCacheRedraw | SObject::kMaskRelationChanged;
constexpr uint32_t kMarksClearedAfterChange = SObject::kChangeMarks | SObject::kDescendantChanged | SObject::kCacheRedraw
    | SObject::kMaskRelationChanged;

TagDispatchHost* hostOfList(const DisplayList* list)
{
    return list && list->rootMovie() ? list->rootMovie()->tagHost() : nullptr;
}

} // namespace

RenderTarget* SObject::getRenderTarget()
{
    if (!m_renderTarget) {
        RenderTarget* target = RenderTarget::create(nullptr, 0);
        setRenderTarget(target);
        // The reference from create is given up only after setRenderTarget, so the target is held
        // throughout.
        target->release();
    }
    return m_renderTarget;
}

// Children mark what they change on the stage, in its space, where the
// cache around them is composited; the cache itself draws again when any
// of them changes (markCachesChanged).
RenderTarget* SObject::childTarget() const
{
    return m_renderTarget;
}

// Works from the bounds the last walk stored, so it must run before they are replaced. A node not
// marked as drawn has nothing on the stage to invalidate.
void SObject::invalidateDrawnArea()
{
    if (!(m_flags & kDrawn) || !m_renderTarget)
        return;
    if (m_player->gpu().cachesInUse)
        markCachesChanged();
    const BitmapCacheTarget* cache = activeBitmapCache();
    m_renderTarget->invalidateRect(cache ? cache->stageVisibleBounds() : m_bounds, true);
}

void SObject::collectDirtyRegions(const MATRIX& parentDeviceMatrix, uint32_t inheritedFlags)
{
    const TagDispatchHost* host = hostOfList(getTargetDisplayList());
    // The marks stay set while the debugger holds the player, so a later walk still finds them.
    if (host && host->debuggerHoldsPlayer())
        return;
    DirtyWalk walk;
    walk.telemetry = host && host->telemetryOn();
    collectDirtyRegions(walk, parentDeviceMatrix, inheritedFlags);
}

void SObject::collectDirtyRegions(const DirtyWalk& walk, const MATRIX& parentDeviceMatrix, uint32_t inheritedFlags)
{
    // Comes before the early return, so that a visited node without changes loses its mark from an
    // earlier frame.
    if (walk.telemetry) {
        if (m_flags & kChangeMarks)
            m_flags |= kChangedThisFrame;
        else
            m_flags &= ~kChangedThisFrame;
    }
    if (!inheritedFlags && !(m_flags & kSomethingToDo))
        return;
    if ((m_flags & (kChangeMarks | kCacheRedraw)) && m_player->gpu().cachesInUse)
        markCachesChanged();
    MATRIX own = m_matrix;
    MATRIX parent = parentDeviceMatrix;
    MATRIX device;
    MATRIX::concat(own, parent, device);
    // Called for its side effect too, as it records the cache flags for the next walk. The added
    // kChanged redraws the whole subtree and also rules out the bitmap shortcut below.
    if (takeCacheTurnedOff())
        inheritedFlags |= kChanged;
    // The shortcut skips the children, so it needs kChangeMark27 to be the only mark: the mask
    // includes kDescendantChanged, which sends the node down the general path. A false result does
    // the same.
    if (m_kind == SCharacter::kBitmapWrapper && !inheritedFlags && (m_flags & kSomethingToDo) == kChangeMark27
        && redrawChangedPixels(device))
        return;
    uint32_t down = inheritedFlags | (m_flags & kInheritedMarks);
    if ((m_flags & kIsMask) || aux().clipDepth)
        down |= kInsideMaskOrClip;
    // A hidden mask or clip layer still shapes what others draw, so its subtree is not treated as
    // hidden.
    if (!(m_flags & kVisible) && !(down & kInsideMaskOrClip))
        down |= kHiddenAbove;
    if (down & kChangeMarks) {
        releaseRenderData();
        if (m_flags & kDrawn) {
            // The old area goes to the old render target, before the target and m_bounds are
            // replaced below. A node moving from 0..100 to 50..150 invalidates both spans.
            if (m_renderTarget)
                m_renderTarget->invalidateRect(m_bounds, true);
            m_flags &= ~kDrawn;
        }
        // What its cache showed beyond its drawing, filters' reach included,
        // goes too: hidden, the cache is not validated again to clear it.
        if (const BitmapCacheTarget* cache = activeBitmapCache(); cache && m_renderTarget)
            m_renderTarget->invalidateRect(cache->stageVisibleBounds(), true);
        if (m_parent)
            setRenderTarget(m_parent->childTarget());
        // Bounds are renewed for hidden nodes as well; only the invalidation is skipped.
        getBounds(device, m_bounds);
        if (!(down & kHiddenAbove) && m_renderTarget)
            m_renderTarget->invalidateRect(m_bounds, true);
        m_flags &= ~kMarksClearedAfterChange;
    } else {
        m_flags &= ~(kDescendantChanged | kCacheRedraw);
    }
    // Children lie where a scroll rectangle moves them.
    if (const BitmapCacheTarget* cache = ownBitmapCache(); cache && (cache->cacheFlags() & RenderTarget::kScrollRect)) {
        // Done after the node's own bounds were taken, so just the children move: a scrollX of 200
        // shifts them 200 units towards negative x in the node's space.
        const BitmapCacheTarget::CacheParameters scroll = cache->parameters();
        MATRIX moved;
        MATRIX::setTranslation(-scroll.scrollX, -scroll.scrollY, moved, m_player);
        MATRIX::concat(moved, device, device);
    }
    for (SObject* child = m_firstChild; child; child = child->m_nextSibling)
        child->collectDirtyRegions(walk, device, down);
}

// The cache's area is where the node drew while it had a surface; without
// one it drew uncached, within its bounds.
bool SObject::takeCacheTurnedOff()
{
    RenderTarget* cache = aux().cacheTarget;
    if (!cache)
        return false;
    // Compared before the flags are copied, so the switch from caching to not caching is reported
    // once.
    const bool turnedOff = (cache->previousCacheFlags() & RenderTarget::kCachingMask) && !cache->asksForCaching();
    cache->setPreviousCacheFlags(cache->cacheFlags());
    if (!turnedOff)
        return false;
    if (BitmapCacheTarget* bitmapCache = cache->bitmapCache()) {
        dropCache(*bitmapCache);
        if (m_renderTarget)
            m_renderTarget->invalidateRect(m_bounds, true);
        return true;
    }
    // The clip rectangle has to be read before releaseSurface gives the surface up.
    if (m_renderTarget)
        m_renderTarget->invalidateRect(cache->surface() ? cache->clipRect() : m_bounds, true);
    cache->releaseSurface();
    return true;
}

bool SObject::redrawChangedPixels(const MATRIX& deviceMatrix)
{
    SBitmapCore* bitmap = m_character ? m_character->shownBitmap() : nullptr;
    if (!bitmap)
        return false;
    // Several objects may show one script bitmap data: each binding keeps
    // what its own object has not redrawn yet.
    BitmapFillBinding* binding = m_character->bitmapBinding;
    const SRECT changed = binding ? binding->dirtyRect() : bitmap->changedPixels();
    if (changed.isEmpty())
        return false;
    // Cleared before the checks that can still fail. Nothing is lost, since a false result makes
    // the caller invalidate the whole node.
    if (binding)
        binding->clearDirtyRect();
    else
        bitmap->clearChangedPixels();
    // The fields run xmin, xmax, ymin, ymax. On a bitmap 20 pixels wide, a change from -5 to 30 is
    // cut to 0..20, which is 0..400 twips.
    const SRECT pixels{std::max(changed.xmin, 0), std::min(changed.xmax, bitmap->width()), std::max(changed.ymin, 0),
                       std::min(changed.ymax, bitmap->height())};
    if (pixels.xmax <= pixels.xmin || pixels.ymax <= pixels.ymin)
        return false;
    const SRECT twips{pixels.xmin * kTwipsPerPixel, pixels.xmax * kTwipsPerPixel, pixels.ymin * kTwipsPerPixel,
                      pixels.ymax * kTwipsPerPixel};
    SRECT device;
    MATRIX::transformRect(deviceMatrix, twips, device);
    if (m_renderTarget)
        m_renderTarget->invalidateRect(device, true);
    if (!bitmap->hasBits())
        return false;
    // Only this mark goes: kDrawn and the render data stay, which is what the shortcut saves over
    // the general path.
    m_flags &= ~kChangeMark27;
    getBounds(deviceMatrix, m_bounds);
    return true;
}

} // namespace coreplayer
