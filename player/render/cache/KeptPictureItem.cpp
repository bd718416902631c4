/*
 * Counts a kept picture in the bitmap cache under the cached-surface category and hands a purge on
 * to the target that holds the picture.
 */
#include "player/render/cache/KeptPictureItem.h"

#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/cache/CachedSurfaceItem.h"

namespace coreplayer {

KeptPictureItem::KeptPictureItem(BitmapCache* owner, BitmapCacheTarget& target, uint32_t bytes, int32_t purpose)
    : BitmapCacheItem(owner), m_target(target), m_bytes(bytes), m_purpose(purpose)
{
}

KeptPictureItem::~KeptPictureItem()
{
    // Done here because the base destructor could no longer reach this class's category() and
    // byteSize().
    untrack();
}

int32_t KeptPictureItem::category() const
{
    return CachedSurfaceItem::kCachedSurface;
}

bool KeptPictureItem::canPurge() const
{
    return !m_target.updating() && !CachedSurfaceItem::keptPurpose(m_purpose);
}

void KeptPictureItem::purge()
{
    m_target.dropPurgedPicture();
}

} // namespace coreplayer
