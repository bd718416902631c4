// A stream decoded to a hardware plane shows under the stage: the node
// tells the plane where the video lies on the surface, cut to a
// rectangular clip, and leaves a transparent hole there for the plane to
// show through.

#include <algorithm>

#include "player/display/ClipChain.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/VideoPlayback.h"
#include "player/geom/Matrix.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

bool showsOnPlane(const VideoPlayback& playback)
{
    const bool planeDecoding = playback.decodingMode == VideoPlayback::kPlaneDecoding
                               || playback.decodingMode == VideoPlayback::kPlaneOnlyDecoding;
    return playback.overlay && planeDecoding && !playback.nativeFrame
           && playback.overlayFormat != VideoPlayback::kUnplacedFormat;
}

// The part of the picture that shows in cut, the cut part of destination,
// scaled as the whole picture is over the whole destination.
OverlayRect cutSource(const VideoPlayback& playback, const OverlayRect& destination, const OverlayRect& cut)
{
    const float sx = float(playback.videoWidth) / float(destination.width);
    const float sy = float(playback.videoHeight) / float(destination.height);
    return OverlayRect{int32_t(sx * float(cut.x - destination.x)), int32_t(sy * float(cut.y - destination.y)),
                       int32_t(sx * float(cut.width)), int32_t(sy * float(cut.height))};
}

} // namespace

// The plane is told only when its place changed, not when only the part of
// the picture did: placing a plane costs the platform a new layout. What is
// queued is painted before the hole, so that the hole is not painted over.
void SObject::placeVideoOverlay(RasterContext& context, const RenderTransform& transform, RColor* clipColor)
{
    VideoPlayback* playback = aux().streamData;
    if (!playback || !showsOnPlane(*playback) || m_character->edgeBounds.isEmpty())
        return;
    PlatformBitmap* surface = context.surface();
    const bool painter = surface && !surface->gpuDrawing();
    if (painter)
        context.flush();
    const int32_t f = context.factor();
    SRECT mapped;
    MATRIX::transformRect(transform.matrix, m_character->edgeBounds, mapped);
    OverlayRect destination{mapped.xmin / f, mapped.ymin / f, (mapped.xmax - mapped.xmin) / f,
                            (mapped.ymax - mapped.ymin) / f};
    OverlayRect source{0, 0, playback->videoWidth, playback->videoHeight};
    SRECT chain;
    if (clipColor && destination.width > 0 && destination.height > 0
        && ClipChain::asRectangle(*this, clipColor, &chain, true, f)) {
        const int32_t x0 = std::max(destination.x, chain.xmin);
        const int32_t y0 = std::max(destination.y, chain.ymin);
        const int32_t x1 = std::min(destination.x + destination.width, chain.xmax);
        const int32_t y1 = std::min(destination.y + destination.height, chain.ymax);
        // Wholly outside the clip the plane keeps the uncut rectangles:
        // the hole below is cut to the pass's clip all the same.
        if (x0 < x1 && y0 < y1) {
            const OverlayRect cut{x0, y0, x1 - x0, y1 - y0};
            source = cutSource(*playback, destination, cut);
            destination = cut;
        }
    }
    if (!playback->placed || !(playback->lastDestination == destination)) {
        playback->overlay->place(destination, source);
        playback->lastDestination = destination;
        playback->placed = true;
    }
    if (painter && playback->overlay->isActive() && !playback->pendingFrame) {
        const SRECT area{destination.x, destination.x + destination.width, destination.y,
                         destination.y + destination.height};
        for (int32_t k = 0; k < context.clipRectCount(); ++k) {
            SRECT part;
            SRECT::intersect(part, area, context.clipRectPixels(k));
            if (!part.isEmpty() && part.xmin < part.xmax && part.ymin < part.ymax)
                PlatformBitmap::fillRect(surface, part, 0);
        }
    }
    // The flush dropped the clip's edges, which what follows under it needs.
    if (painter && clipColor)
        reregisterClips(context, clipColor);
}

} // namespace coreplayer
