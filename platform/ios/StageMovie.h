#pragma once

// The movie a stage shows, as the player's main movie: a movie that keeps
// how its load ended, so that the stage knows when to show it and what to
// tell when it cannot.

#include <cstdint>

#include "player/swf/ScriptPlayer.h"

namespace vyr {

class StageMovie final : public coreplayer::ScriptPlayer {
public:
    enum class Load { kLoading, kComplete, kFailed };

    using ScriptPlayer::ScriptPlayer;

    // A completion the movie defers (its data held) is no end yet.
    void loadComplete(bool success, int32_t version) override;
    Load load() const { return m_load; }

private:
    Load m_load = Load::kLoading;
};

} // namespace vyr
