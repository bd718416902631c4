#pragma once

// What a cache target asks of the projection of a node drawn in 3-D: its
// surface holds the node flat in the node's own space, and this places the
// surface's quad in the parent's device space and queues it there in
// perspective. The display list's nodes provide it.

#include <cstdint>

#include "player/geom/Matrix4x4.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class RasterContext;
class RColor;
class SBitmapCore;
struct LayerStack;

class ProjectedSurface {
public:
    virtual ~ProjectedSurface() = default;

    // Projects a surface of width × height pixels whose sub-pixels
    // fromSurface takes to the node's twips; out is its device bounds in
    // sub-pixels, empty when nothing of it shows.
    virtual bool place(const Matrix4x4& fromSurface, int32_t width, int32_t height, SRECT& out) = 0;
    // The projection moved since the placement before.
    virtual bool placementChanged() const = 0;
    // Queues the placed quad filled with source in perspective.
    virtual bool draw(RasterContext& context, SBitmapCore* source, RColor* clipChain, const LayerStack* layers) = 0;
};

} // namespace coreplayer
