/*
 * Maps view points to player pixels and letterboxes the root view's frame, both from the same
 * full-screen source description. When the source doesn't apply or is empty, the correction drops
 * out and the input passes through unchanged. No state is kept: results depend on the arguments
 * alone.
 */
#include "platform/ios/stage/CTStageGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vyr {

StagePoint CTStageGeometry::scaleFactor(StageSize bounds, StageSize content)
{
    // The content needs a size on both axes; a zero would give infinity or NaN.
    return {bounds.width / content.width, bounds.height / content.height};
}

bool CTStageGeometry::sourceApplies(const FullScreenSource& source)
{
    return source.applies && !source.rect.isEmpty();
}

StagePoint CTStageGeometry::convertPointToPlayerPoint(StagePoint p, const FullScreenSource& source,
                                                      double displayScale)
{
    if (!sourceApplies(source))
        return p;
    const double windowWidth = source.window.width * displayScale;
    const double windowHeight = source.window.height * displayScale;
    const int32_t extentX = source.rect.xmax - source.rect.xmin;
    const int32_t extentY = source.rect.ymax - source.rect.ymin;
    const auto sx = static_cast<float>((source.landscape ? windowHeight : windowWidth) / double(extentX));
    const auto sy = static_cast<float>((source.landscape ? windowWidth : windowHeight) / double(extentY));
    // The smaller scale is the one at which the whole source fits. A 320 by 480 window in
    // landscape at display scale 2 gives 960 by 640; a 480 by 240 source then scales by 2 and
    // 2.67, so 2 is used and (100, 50) becomes (50, 25).
    const float s = sx < sy ? sx : sy;
    return {static_cast<double>(std::lrintf(static_cast<float>(p.x / s))),
            static_cast<double>(std::lrintf(static_cast<float>(p.y / s)))};
}

StagePoint CTStageGeometry::scaledPoint(StagePoint viewPoint, const FullScreenSource& source, double displayScale,
                                        StagePoint factor)
{
    const StagePoint q =
        convertPointToPlayerPoint({viewPoint.x * displayScale, viewPoint.y * displayScale}, source, displayScale);
    return {q.x / factor.x, q.y / factor.y};
}

StageRect CTStageGeometry::fullScreenRect(StageRect frame, const FullScreenSource& source, bool oldLandscape)
{
    if (!sourceApplies(source))
        return frame;
    // In old landscape the frame's axes are swapped to match the window's, and swapped back at the
    // end.
    const bool a = oldLandscape;
    const double x0 = a ? frame.y : frame.x;
    const double y0 = a ? frame.x : frame.y;
    const double w0 = a ? frame.height : frame.width;
    const double h0 = a ? frame.width : frame.height;
    const double extentX = source.rect.xmax - source.rect.xmin;
    const double extentY = source.rect.ymax - source.rect.ymin;
    const auto sx = static_cast<float>(source.window.width / extentX);
    const auto sy = static_cast<float>(source.window.height / extentY);
    StageRect out;
    // The tighter axis fills the frame and the other is centred. A 480 by 320 window with a 320 by
    // 320 source gives scales 1.5 and 1, so the width is 320 with 80 left on each side.
    if (sx >= sy) {
        out.width = std::rint(static_cast<float>(extentX) * sy);
        out.height = h0;
        out.x = x0 + (source.window.width - out.width) * 0.5;
        out.y = y0;
    } else {
        out.width = w0;
        out.height = std::rint(static_cast<float>(extentY) * sx);
        out.x = x0;
        out.y = y0 + (source.window.height - out.height) * 0.5;
    }
    if (a) {
        std::swap(out.x, out.y);
        std::swap(out.width, out.height);
    }
    return out;
}

} // namespace vyr
