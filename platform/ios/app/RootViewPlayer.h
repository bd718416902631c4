#pragma once

// What the root views and their controller ask of the runtime's player:
// its version, its view's size and its main display list's stage, and the
// stage events its view dispatches on rotations and full-screen changes.
// Every call enters the player through its entry guard; without a player
// (or its main display list's view) each does nothing and answers its
// "none".

#include <cstdint>
#include <optional>

#include "player/geom/SRect.h"

namespace vyr {

class RootViewPlayer {
public:
    virtual ~RootViewPlayer() = default;

    // A player whose main display list has a window with a view.
    virtual bool hasView() = 0;
    virtual int32_t apiVersion() = 0;
    // The player's view size in points; the stage view of its main display
    // list recomputed, rendering at once (the load code ready) or marking
    // the stage for redraw.
    virtual void resizeView(int32_t width, int32_t height, bool render) = 0;
    virtual void invalidateStage() = 0;
    // The main display list's background colour as ARGB; none without one.
    virtual std::optional<uint32_t> backgroundColor() = 0;
    // The full-screen source rectangle the stage shows, in pixels; none
    // when it is not set.
    virtual std::optional<coreplayer::SRECT> fullScreenSourceRect() = 0;
    // The cancelable "orientationChanging" between the orientation names;
    // false when script prevented it.
    virtual bool dispatchOrientationChanging(const char* before, const char* after) = 0;
    // After a completed rotation: the stage's view takes the new
    // orientation first, then script hears "orientationChange".
    virtual void dispatchOrientationChange(const char* before, const char* after) = 0;
    // The view tells script of its new full-screen state.
    virtual void reportFullScreen(bool on) = 0;
};

} // namespace vyr
