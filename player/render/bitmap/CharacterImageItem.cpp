/*
 * Ties a bitmap character's core to the cache: it decides when pixels may be dropped and forwards
 * full and reduced decodes to free functions, handing them the same core, host and movie.
 */
#include "player/render/bitmap/CharacterImageItem.h"

#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

CharacterImageItem::CharacterImageItem(BitmapDecodeHost& host, SBitmapCore& core, BitmapCharacterMovie* movie)
    : BitmapCoreItem(&host.bitmapCache(), core), m_host(host), m_movie(movie)
{
}

CharacterImageItem::~CharacterImageItem()
{
    // Runs while this class's overrides still apply; after this body a virtual call reaches the
    // base's.
    untrack();
}

bool CharacterImageItem::canPurge() const
{
    const SBitmapCore& c = core();
    // For a core so marked, a single pin is enough to refuse, before the general test is asked.
    if (c.purgeOnlyWhenIdle() && (c.pinCount() != 0 || c.lockCount() != 0 || c.hasGpuTexture() || c.halfLevel()))
        return false;
    return bitmapCoreCanPurge(c);
}

void CharacterImageItem::buildPixels()
{
    buildCharacterBits(core(), m_host, m_movie, false);
}

bool CharacterImageItem::decodeReduced(SBitmapCore& level, int32_t reduction)
{
    return decodeReducedLevel(core(), m_host, m_movie, level, reduction);
}

} // namespace coreplayer
