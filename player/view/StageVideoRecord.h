#pragma once

// The view's side of one stage video: the rectangle of the stage it shows
// its video in, the pan and zoom of the picture, its place among the
// stage's videos, the placeholder display object the view puts on the
// display list for it and the plane that shows it. The script StageVideo
// is one; the view keeps them in its list and hands their values to the
// planes at each update.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class IVideoPlane;
class SObject;
class View;

class StageVideoRecord {
public:
    // An edge of this value is no coordinate: the device rectangle is
    // then the undefined one.
    static constexpr double kUndefinedCoordinate = 134217727.0;

    // In stage pixels, as script set it.
    double xmin = 0;
    double ymin = 0;
    double xmax = 0;
    double ymax = 0;
    bool viewportSet = false;
    double panX = 0;
    double panY = 0;
    double zoomX = 1;
    double zoomY = 1;
    int32_t depth = 0;
    // The viewport on the device, as the view last worked it out.
    SRECT deviceRect{0, 0, 0, 0};
    // Placed by the view on its display list; the list keeps it.
    SObject* placeholder = nullptr;
    // The plane showing the video; not owned.
    IVideoPlane* plane = nullptr;
    // The view whose list holds the record; null once it let go.
    View* view = nullptr;

    // The view lets go of the record: the source is detached, the plane
    // and placeholder links go.
    virtual void remove() = 0;
    // Once a frame: the part of the picture the plane shows, within the
    // device rectangle cut to the clip (none: uncut).
    virtual void layoutVideo(const SRECT* clip) = 0;

protected:
    ~StageVideoRecord() = default;
};

} // namespace coreplayer
