/*
 * Reports a surface's size to the bitmap cache and passes a purge on to the line that uses it.
 */
#include "player/text/engine/TextLineSurfaceItem.h"

#include <algorithm>
#include <cstdint>

#include "player/render/surface/PlatformBitmap.h"
#include "player/text/engine/TextLineDisplayObject.h"

namespace coreplayer {

// Clamping keeps a size beyond 32 bits from wrapping to a small one.
TextLineSurfaceItem::TextLineSurfaceItem(BitmapCache& cache, const PlatformBitmap& surface,
                                         TextLineDisplayObject& line)
    : BitmapCacheItem(&cache), m_line(line), m_size(uint32_t(std::clamp<int64_t>(surface.byteSize(), 0, UINT32_MAX)))
{
}

int32_t TextLineSurfaceItem::category() const { return TextLineDisplayObject::kSurfaceCategory; }

void TextLineSurfaceItem::purge() { m_line.releaseSurface(); }

} // namespace coreplayer
