#pragma once

// A player for the scene painter's strokes: the stroker builds its edges
// from a player's edge blocks. It runs on the process's page heap, made for
// the painting when the process has none, with a collector of its own, and
// follows the rules of a version 10 movie.

#include <memory>
#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/RootMovieInfo.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/HeapEntryFrame.h"

namespace scene {

class ScenePlayer {
public:
    ScenePlayer();
    ~ScenePlayer();
    ScenePlayer(const ScenePlayer&) = delete;
    ScenePlayer& operator=(const ScenePlayer&) = delete;

    coreplayer::CorePlayer* player() const { return m_player; }

private:
    class Globals : public coreplayer::PlatformGlobals {
    public:
        coreplayer::CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override;
    };
    class Movie : public coreplayer::RootMovieInfo {
    public:
        int32_t swfVersion() const override;
        bool namesUndefinedAsText() const override { return true; }
    };

    bool m_ownsHeap = false;
    std::optional<TVgc::HeapEntryFrame> m_frame;
    TVgc::GC* m_gc = nullptr;
    std::optional<TVgc::GCThreadScope> m_scope;
    std::unique_ptr<Globals> m_globals;
    Movie m_movie;
    coreplayer::CorePlayer* m_player = nullptr;
};

} // namespace scene
