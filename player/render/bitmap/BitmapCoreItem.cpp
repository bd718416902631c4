/*
 * Implements the size, purge and guarded rebuild of a core's cache item, and the shared purge
 * rule.
 */
#include "player/render/bitmap/BitmapCoreItem.h"

#include "player/render/bitmap/CpuCount.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

bool bitmapCoreCanPurge(const SBitmapCore& core)
{
    if (getCpuCount() < 2)
        return core.hasBits();
    return core.lockCount() == 0;
}

uint32_t BitmapCoreItem::byteSize() const
{
    return uint32_t(int64_t(m_core.rowBytes()) * m_core.height());
}

void BitmapCoreItem::purge()
{
    m_core.releaseBits(false);
}

void BitmapCoreItem::rebuild()
{
    // A nested call returns at once, before the outer buildPixels has finished, which breaks the
    // recursion.
    if (m_busy)
        return;
    m_busy = true;
    buildPixels();
    m_busy = false;
}

} // namespace coreplayer
