/*
 * Tells how many bytes one surface of a cache target counts for and whether it may be purged,
 * judged by the target's state, and hands a purge on to the target.
 */
#include "player/render/cache/CachedSurfaceItem.h"

#include <algorithm>

#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

uint32_t clampedSize(int64_t bytes)
{
    return uint32_t(std::clamp<int64_t>(bytes, 0, UINT32_MAX));
}

} // namespace

bool CachedSurfaceItem::keptPurpose(int32_t purpose)
{
    return purpose == 4 || purpose == 9 || purpose == 14;
}

CachedSurfaceItem::CachedSurfaceItem(BitmapCache* owner, int32_t category, BitmapCacheTarget& target,
                                     PlatformBitmap& surface, int32_t purpose)
    : BitmapCacheItem(owner), m_category(category), m_target(target), m_surface(surface), m_purpose(purpose),
      m_fallbackSize(clampedSize(surface.byteSize()))
{
}

CachedSurfaceItem::~CachedSurfaceItem()
{
    // Done here because in the base destructor a virtual call would no longer reach this class's
    // overrides.
    untrack();
}

uint32_t CachedSurfaceItem::byteSize() const
{
    const uint32_t bytes = clampedSize(m_surface.byteSize());
    return bytes ? bytes : m_fallbackSize;
}

bool CachedSurfaceItem::canPurge() const
{
    if (m_target.updating() || keptPurpose(m_purpose))
        return false;
    const uint32_t state = m_target.state();
    // The two surfaces have separate lock bits, so the address tells which one applies.
    if (&m_surface == m_target.filterSurface())
        return !(state & BitmapCacheTarget::kFilterSurfaceLocked);
    return !(state & (BitmapCacheTarget::kSurfaceLocked | BitmapCacheTarget::kDraws3D));
}

void CachedSurfaceItem::purge()
{
    // The surface being dropped owns this item, so no member may be used after this call.
    m_target.dropPurgedSurface(*this);
}

} // namespace coreplayer
