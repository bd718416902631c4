#pragma once

// The movie a stage shows, as the player's main movie: a movie that keeps
// how its load ended, so that the stage knows when to show it and what to
// tell when it cannot. As the player's root movie it answers the version
// that the reading of its own placements asks of the player.

#include <cstdint>

#include "player/core/player/RootMovieInfo.h"
#include "player/swf/ScriptPlayer.h"

namespace vyr {

class StageMovie final : public coreplayer::ScriptPlayer, public coreplayer::RootMovieInfo {
public:
    enum class Load { kLoading, kComplete, kFailed };

    using ScriptPlayer::ScriptPlayer;

    // A completion the movie defers (its data held) is no end yet.
    void loadComplete(bool success, int32_t version) override;
    Load load() const { return m_load; }

    int32_t swfVersion() const override { return ScriptPlayer::swfVersion(); }
    bool namesUndefinedAsText() const override { return caseSensitive(); }

private:
    Load m_load = Load::kLoading;
};

} // namespace vyr
