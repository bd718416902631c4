#pragma once

// The stage view's coordinates: view points, device pixels (points times
// the display scale) and player pixels (the stage content's), with the
// letterboxing of a full-screen source rectangle.

#include <cstdint>

#include "platform/ios/stage/StagePoint.h"
#include "player/geom/SRect.h"

namespace vyr {

struct StageSize {
    double width = 0;
    double height = 0;
};

struct StageRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const StageRect&) const = default;
};

// What the full-screen correction depends on. The source rectangle counts
// only while the player shows full screen, has a view and scales on the CPU.
struct FullScreenSource {
    bool applies = false;
    // In pixels; empty when its xmin is the empty mark.
    coreplayer::SRECT rect;
    // The key window's bounds in points.
    StageSize window;
    // The status bar's orientation is landscape (3 or 4).
    bool landscape = false;
};

class CTStageGeometry {
public:
    // Bounds in points over the content in pixels, per axis.
    static StagePoint scaleFactor(StageSize bounds, StageSize content);
    // A device-pixel point into the full-screen source rectangle's pixels;
    // unchanged unless the source applies and is not empty.
    static StagePoint convertPointToPlayerPoint(StagePoint devicePixels, const FullScreenSource& source,
                                                double displayScale);
    // View points to player pixels.
    static StagePoint scaledPoint(StagePoint viewPoint, const FullScreenSource& source, double displayScale,
                                  StagePoint scaleFactor);
    // The root view's frame: the screen's frame (already in the stage
    // view's transform), letterboxed to the source rectangle's aspect when
    // it applies. oldLandscape: below system 8 in landscape, where the
    // window's axes are the portrait screen's.
    static StageRect fullScreenRect(StageRect frame, const FullScreenSource& source, bool oldLandscape);

private:
    static bool sourceApplies(const FullScreenSource& source);
};

} // namespace vyr
