#pragma once

// What the coordinate walks ask of the surface of a node's bitmap cache: its
// mappings, its area and origin on the stage, and the 3-D projection of a
// node drawn in 3-D from its cache. The renderer's caches provide it and set
// it on the cache target; until a target has one, its node draws uncached
// and every walk treats it so.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class CacheSurface {
public:
    virtual ~CacheSurface() = default;

    // The cache holds the node's 3-D projection: the node is drawn from
    // this surface, which starts a space of its own.
    virtual bool holdsProjection() const = 0;
    // An active cache draws its node this frame, its surface moved by offset.
    virtual bool active() const = 0;
    // The surface is being redrawn: the node's uncached children draw into
    // it, the cached ones draw themselves.
    virtual bool redrawInProgress() const { return false; }

    // From the node's space into the surface, device units.
    virtual const MATRIX& matrix() const = 0;
    // The node's 3-D mapping as the two-dimensional walks append it.
    virtual const MATRIX& matrix3D() const = 0;
    // A power of two, at least 1.
    virtual int32_t antialiasFactor() const = 0;
    // The surface's origin and area, and an active cache's offset, in the
    // stage's device units.
    virtual SPOINT origin() const = 0;
    virtual SRECT area() const = 0;
    virtual SPOINT offset() const = 0;
    // The clip of a cache asked for with a scroll rectangle, twips.
    virtual SRECT scrollRect() const = 0;

    // A stage point in twips mapped into the node's space through its
    // projection.
    virtual void stageToNode(SPOINT& point) const = 0;
    // The node's subtree projected onto the stage, and in the node's own
    // space.
    virtual SRECT projectedBounds() const = 0;
    virtual SRECT unprojectedBounds() const = 0;
    // Bounds of descendants projected through the node's perspective; false
    // when the node has no perspective and the rectangle stays as it was.
    virtual bool projectThroughPerspective(SRECT& rect) const = 0;
    // For a node with a cacheAsBitmapMatrix: the matrix the cache keeps for
    // it, and a matrix carried on into this surface.
    virtual MATRIX keptCacheAsBitmapMatrix() const = 0;
    virtual void mapIntoSurface(MATRIX& matrix) const = 0;
};

} // namespace coreplayer
