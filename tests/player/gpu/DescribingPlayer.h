#pragma once

#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/gpu/GLPlatform.h"

namespace coreplayer {

// A player whose stage surface the test describes, or cannot.
class DescribingPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    bool describeStageSurface(GLDrawableConfig& config) override
    {
        if (!surface)
            return false;
        config = *surface;
        return true;
    }

    std::optional<GLDrawableConfig> surface;
};

} // namespace coreplayer
