#pragma once

// A live source a movie plays back itself (a microphone the script set to
// loop back): the movie keeps it in a slot of its own, which the source
// clears when it lets the movie go, and leaves it when the movie goes.

namespace coreplayer {

class ScriptPlayer;

class LocalPlaybackSource {
public:
    virtual ~LocalPlaybackSource() = default;
    virtual void addPlaybackTarget(ScriptPlayer* movie, void** backSlot) = 0;
    virtual void removePlaybackTarget(ScriptPlayer* movie) = 0;
};

} // namespace coreplayer
