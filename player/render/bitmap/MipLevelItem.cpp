/*
 * Rebuilds a level's pixels by handing the work to its core.
 */
#include "player/render/bitmap/MipLevelItem.h"

#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

void MipLevelItem::buildPixels()
{
    core().buildLevel(nullptr);
}

} // namespace coreplayer
