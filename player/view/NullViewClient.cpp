#include "player/view/NullViewClient.h"

#include "player/core/player/DisplayContext.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

std::unique_ptr<DisplayContext> NullViewClient::createDisplayContext(int32_t, uint32_t, const SRECT&, const SRECT&)
{
    return nullptr;
}

std::unique_ptr<PlatformBitmap> NullViewClient::createSurface(int32_t, int32_t, uint32_t, uint32_t)
{
    return nullptr;
}

} // namespace coreplayer
