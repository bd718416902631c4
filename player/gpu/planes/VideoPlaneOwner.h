#pragma once

// What a video plane asks of the view it is shown in to work out where it
// lies in the window: the view's own word on where the stage sits, whether
// it is full screen, its content area, the player's stage and whether the
// stage is drawn in software.

#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class VideoPlaneOwner {
public:
    // Where the stage lies in the window: the window origin of the view and
    // the rectangle of the window the stage occupies.
    virtual void stagePlacement(SPOINT& origin, SRECT& visible) = 0;
    virtual bool placementFullScreen() = 0;
    // The client's content area in pixels.
    virtual SRECT placementContentRect() = 0;
    // The player's stage in pixels; empty while it has none.
    virtual SRECT placementStageRect() = 0;
    // No GPU renderer draws the stage.
    virtual bool placementDrawsInSoftware() = 0;

protected:
    ~VideoPlaneOwner() = default;
};

} // namespace coreplayer
