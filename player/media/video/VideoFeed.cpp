#include "player/media/video/VideoFeed.h"

namespace coreplayer {

int32_t VideoSurfaceGeometry::shownWidth() const
{
    if (aspectDenominator == 0)
        return 0;
    return int32_t(int64_t(width - padLeft - padRight) * aspectNumerator / aspectDenominator);
}

} // namespace coreplayer
