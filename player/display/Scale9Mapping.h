#pragma once

// The mapping of a display object with a scale-9 grid: its content is cut by
// the grid into nine cells, and each cell gets the matrix that keeps the
// corners at their unscaled size while the edges stretch along one axis and
// the centre along both. Every point of the object's outlines, strokes and
// fills goes through it; line widths do not take a cell's scale.
//
// A point is first carried by `inner` into the grid's space (identity for the
// node that owns the grid, the child's matrix for a shape child), then by the
// matrix of the cell it lies in, then by `outer`.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class CorePlayer;
class SObject;

struct Scale9Mapping {
    // Row by row from the top left; 4 is the centre.
    static constexpr int32_t kCellCount = 9;

    SRECT grid;
    MATRIX cells[kCellCount];
    MATRIX outer;
    MATRIX inner;

    // Empty grid, identity cells and inner in the player's form, outer the
    // given matrix.
    void init(const CorePlayer* player, const MATRIX& matrix);
    // The cells of the node's grid under its own matrix; false when the grid
    // does not apply (no grid inside the content, a node that is not a plain
    // positive scale, no content).
    bool compute(const SObject& node);

    // The mapping for node, in out, or null when none applies. parent is the
    // mapping in force for the node's parent: a shape or morph shape without
    // a grid of its own takes it, carried through its own matrix.
    static const Scale9Mapping* build(const SObject& node, const MATRIX& matrix, Scale9Mapping& out,
                                      const Scale9Mapping* parent);
    // The rectangle the grid divides: the node's own drawing and that of its
    // children, in the node's space.
    static void contentBounds(const SObject& node, SRECT& out);

    // 0..8 for a point in grid space; a point on a grid line belongs to the
    // outer cell.
    int32_t cellOf(const SPOINT& point) const;
    void mapPoint(const SPOINT& point, SPOINT& out) const;
    void mapPointFloat(const FloatPoint& point, FloatPoint& out) const;
    // The cell matrix of a point in grid space, rounded to the twip.
    const MATRIX& cellMatrix(const FloatPoint& point) const;
    // The bounds of the four mapped corners.
    void mapRect(const SRECT& rect, SRECT& out) const;
    // The mapped (xmin, ymin), (xmax, ymin) and (xmin, ymax): what a fill's
    // matrix is rebuilt from.
    void mapCorners(const SRECT& rect, SPOINT& topLeft, SPOINT& topRight, SPOINT& bottomLeft) const;
    // A line width through inner and outer only.
    int32_t mapLength(int32_t length) const;
};

} // namespace coreplayer
