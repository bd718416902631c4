#include "player/render/bitmap/CharacterImageItem.h"

#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/CpuCount.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

bool bitmapCoreCanPurge(const SBitmapCore& core)
{
    if (getCpuCount() < 2)
        return core.hasBits();
    return core.lockCount() == 0;
}

CharacterImageItem::CharacterImageItem(BitmapDecodeHost& host, SBitmapCore& core, BitmapCharacterMovie* movie)
    : BitmapCacheItem(&host.bitmapCache()), m_host(host), m_core(core), m_movie(movie)
{
}

CharacterImageItem::~CharacterImageItem()
{
    untrack();
}

uint32_t CharacterImageItem::byteSize() const
{
    return uint32_t(int64_t(m_core.rowBytes()) * m_core.height());
}

bool CharacterImageItem::canPurge() const
{
    if (m_core.purgeOnlyWhenIdle()
        && (m_core.pinCount() != 0 || m_core.lockCount() != 0 || m_core.hasGpuTexture() || m_core.halfLevel()))
        return false;
    return bitmapCoreCanPurge(m_core);
}

void CharacterImageItem::purge()
{
    m_core.releaseBits(false);
}

void CharacterImageItem::rebuild()
{
    if (m_busy)
        return;
    m_busy = true;
    buildCharacterBits(m_core, m_host, m_movie, false);
    m_busy = false;
}

} // namespace coreplayer
