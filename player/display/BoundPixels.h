#pragma once

// What a display object or fill bound to a script bitmap data draws: the
// bitmap data's own surface, or the movie's bitmap it still only shares.

#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/BitmapFillBinding.h"
#include "player/render/bitmap/SharedCoreHandle.h"

namespace coreplayer {

inline SBitmapCore* boundPixels(const BitmapFillBinding& binding)
{
    BitmapDataCore& core = binding.core();
    if (core.sharesCharacterCore() && core.sharedCore()->core())
        return core.sharedCore()->core();
    return &core;
}

} // namespace coreplayer
