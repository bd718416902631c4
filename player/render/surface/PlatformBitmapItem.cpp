/*
 * Charges a surface's bytes to the cache through an item that the surface holds.
 */
#include "player/render/surface/PlatformBitmapItem.h"

#include <algorithm>

#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

void trackPlatformBitmap(BitmapCache& cache, PlatformBitmap& bitmap, int32_t category)
{
    // Clamped so that the conversion to 32 bits below cannot wrap.
    const int64_t size = std::clamp<int64_t>(bitmap.byteSize(), 0, UINT32_MAX);
    auto* item = new PlatformBitmapItem(&cache, category, uint32_t(size));
    bitmap.setAccountingItem(item);
    item->track();
}

} // namespace coreplayer
