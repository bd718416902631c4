#pragma once

// The player's loads on this platform: its streams are the platform's
// provider, everything else is the player's own.

#include "player/core/legacy/PlayerLoaderHost.h"

namespace vyr {

class CTLoaderHost final : public coreplayer::PlayerLoaderHost {
public:
    using PlayerLoaderHost::PlayerLoaderHost;

    coreplayer::URLStream* newUrlStream(coreplayer::URLStreamClient* client) override;
};

} // namespace vyr
