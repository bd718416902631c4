#include "player/view/NullViewClient.h"

#include "player/core/player/DisplayContext.h"

namespace coreplayer {

std::unique_ptr<DisplayContext> NullViewClient::createDisplayContext(int32_t, uint32_t, const SRECT&, const SRECT&)
{
    return nullptr;
}

} // namespace coreplayer
