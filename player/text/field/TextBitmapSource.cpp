/*
 * Lets a player's bitmap cache count and reclaim the surface a field has drawn its text on, and
 * lets a caller hold off that reclaiming per cache. The lock is a process-wide list guarded by a
 * mutex, which canPurge consults for the cache that owns the item.
 */
#include "player/text/field/TextBitmapSource.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "player/render/bitmap/BitmapCache.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

// The accountings whose players hold the purge lock; few, and rarely any.
std::mutex g_lockedLock;
// Entries are bare addresses and own nothing, so a cache has to be unlocked before it is
// destroyed.
std::vector<const BitmapCache*> g_locked;

} // namespace

// The lock is a flag, not a count: locking twice adds one entry, and a single unlock removes it.
void TextBitmapSource::setPurgeLock(const BitmapCache& cache, bool locked)
{
    std::lock_guard<std::mutex> hold(g_lockedLock);
    const auto at = std::find(g_locked.begin(), g_locked.end(), &cache);
    if (locked && at == g_locked.end())
        g_locked.push_back(&cache);
    else if (!locked && at != g_locked.end())
        g_locked.erase(at);
}

bool TextBitmapSource::purgeLocked(const BitmapCache& cache)
{
    std::lock_guard<std::mutex> hold(g_lockedLock);
    return std::find(g_locked.begin(), g_locked.end(), &cache) != g_locked.end();
}

// The size is taken once, here, and clamped to 32 bits: a negative size counts as 0, a larger one
// as UINT32_MAX.
TextBitmapSource::TextBitmapSource(BitmapCache& cache, const PlatformBitmap& bitmap, RichEditField& field)
    : BitmapCacheItem(&cache)
    , m_field(field)
    , m_size(uint32_t(std::clamp<int64_t>(bitmap.byteSize(), 0, UINT32_MAX)))
{
}

// An item without an owner cannot be purged; testing that first also guards the dereference.
bool TextBitmapSource::canPurge() const { return owner() && !purgeLocked(*owner()); }

// The field deletes the surface, and with it this item.
void TextBitmapSource::purge() { m_field.releaseBitmapCache(); }

} // namespace coreplayer
