/*
 * Works out where points of a display object land when a grid splits its content into nine
 * separately scaled cells. build chooses between the node's own grid, set up by init and compute,
 * and the mapping in force for its parent. The result is a chain of matrices: inner leads into
 * grid space, one of cells applies there, and outer comes last. The mapping methods read these
 * fields without changing them, so the mapping must be filled first.
 */
#include "player/display/Scale9Mapping.h"

#include <cmath>

#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/geom/FixedPoint.h"

namespace coreplayer {

namespace {

// Children of content up to this version are measured without their matrices.
constexpr int32_t kLastVersionWithUntransformedChildren = 11;

// The four column (or row) edges of the target: the margins keep their size
// unless the span is too small to hold them, then they shrink together.
void targetEdges(int32_t start, int32_t end, int32_t lowMargin, int32_t highMargin, int32_t edges[4])
{
    edges[0] = start;
    edges[3] = end;
    if (int64_t{start} + lowMargin < int64_t{end} - highMargin) {
        edges[1] = start + lowMargin;
        edges[2] = end - highMargin;
        return;
    }
    // shrink is a 16.16 factor. A span of 60 with margins 80 and 40 gives 60/121, so the margins
    // become 39.67 and 19.83, rounded to 40 and 20: the inner edges meet and the middle has no
    // width. The added 1 keeps two exact halves from both rounding up and crossing.
    const int64_t shrink = start == end ? 0 : fixedDiv(end - start, lowMargin + highMargin + 1);
    edges[1] = start + static_cast<int32_t>((lowMargin * shrink + 0x8000) >> 16);
    edges[2] = end - static_cast<int32_t>((highMargin * shrink + 0x8000) >> 16);
}

// What one node draws itself, as the grid measures it.
void ownContent(const SObject& node, SRECT& out)
{
    out.setEmpty();
    const SCharacter* record = node.character();
    switch (node.kind()) {
    case SCharacter::kEditText:
    case SCharacter::kTextObject:
    case SCharacter::kStaticText:
        return;
    case SCharacter::kMorphShape:
        if (record)
            SRECT::interpolate(record->edgeBounds, record->morph.endEdgeBounds, node.aux().morphRatio, out);
        return;
    default:
        node.getLocalBounds(false, out);
    }
}

void transformFloat(const MATRIX& m, const FloatPoint& p, FloatPoint& out)
{
    MATRIX asFloat = m;
    MATRIX::toFloat(asFloat);
    MATRIX::transformFloatPoint(asFloat, p, out);
}

// Both limits belong to the outside: with low 200 and high 800, 200 gives 0, 201 and 799 give 1,
// 800 gives 2.
int32_t rowOrColumn(int32_t v, int32_t low, int32_t high)
{
    if (v <= low)
        return 0;
    return v < high ? 1 : 2;
}

} // namespace

void Scale9Mapping::init(const CorePlayer* player, const MATRIX& matrix)
{
    grid.setEmpty();
    for (MATRIX& cell : cells)
        MATRIX::setIdentity(cell, player);
    MATRIX::setIdentity(inner, player);
    outer = matrix;
}

// A false return can leave grid overwritten while cells still hold what init put there, so the
// object is no usable mapping then.
bool Scale9Mapping::compute(const SObject& node)
{
    grid = node.aux().scale9Grid;
    if (grid.xmin >= grid.xmax || grid.ymin >= grid.ymax)
        return false;
    MATRIX scale = node.matrix();
    if (!MATRIX::isUprightScale(scale))
        return false;
    SRECT content;
    contentBounds(node, content);
    if (content.isEmpty())
        return false;
    scale.b = scale.c = 0;
    const int32_t left = grid.xmin - content.xmin;
    const int32_t right = content.xmax - grid.xmax;
    const int32_t top = grid.ymin - content.ymin;
    const int32_t bottom = content.ymax - grid.ymax;
    // A grid touching the content's edge would leave an outer row or column without size, and
    // mapRect a source cell with nothing to scale.
    if (left <= 0 || right <= 0 || top <= 0 || bottom <= 0)
        return false;
    // The corners go through the node's matrix but the margins are passed unscaled. Content
    // 0..1000 with grid 200..800 at double scale gives target columns 0, 200, 1800 and 2000, so
    // the middle grows from 600 to 1600. The node's own matrix is thus already in the cells.
    SPOINT topLeft, bottomRight;
    MATRIX::transformPoint(scale, SPOINT{content.xmin, content.ymin}, topLeft);
    MATRIX::transformPoint(scale, SPOINT{content.xmax, content.ymax}, bottomRight);
    int32_t toColumns[4], toRows[4];
    targetEdges(topLeft.x, bottomRight.x, left, right, toColumns);
    targetEdges(topLeft.y, bottomRight.y, top, bottom, toRows);
    const int32_t fromColumns[4] = {content.xmin, grid.xmin, grid.xmax, content.xmax};
    const int32_t fromRows[4] = {content.ymin, grid.ymin, grid.ymax, content.ymax};
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            const SRECT from{fromColumns[column], fromColumns[column + 1], fromRows[row], fromRows[row + 1]};
            const SRECT to{toColumns[column], toColumns[column + 1], toRows[row], toRows[row + 1]};
            MATRIX::mapRect(from, to, cells[row * 3 + column], node.player());
        }
    }
    return true;
}

// The result may be out, parent or null: use the returned pointer, and keep what it points to
// alive as long as it is used.
const Scale9Mapping* Scale9Mapping::build(const SObject& node, const MATRIX& matrix, Scale9Mapping& out,
                                          const Scale9Mapping* parent)
{
    if (node.kind() != SCharacter::kShape && node.kind() != SCharacter::kMorphShape)
        parent = nullptr;
    if (node.aux().scale9Grid.isEmpty()) {
        if (!parent)
            return nullptr;
        // The copy keeps the parent's grid, cells and outer, and the matrix argument plays no
        // part. inner becomes the node's matrix followed by the parent's inner.
        out = *parent;
        MATRIX own = node.matrix();
        MATRIX parentInner = parent->inner;
        MATRIX::concat(own, parentInner, out.inner);
        return &out;
    }
    out.init(node.player(), matrix);
    return out.compute(node) ? &out : parent;
}

void Scale9Mapping::contentBounds(const SObject& node, SRECT& out)
{
    out.setEmpty();
    // A button divides the bounds of its up, over and down states; until
    // buttons keep their states no grid applies to them.
    if (node.kind() == SCharacter::kButton)
        return;
    // A sprite that hears the mouse divides its whole subtree, in its own space.
    if (node.wantsMouseEvents()) {
        node.subtreeBounds(MATRIX{}, out, true, true, false, false, nullptr);
        return;
    }
    ownContent(node, out);
    for (const SObject* child = node.firstChild(); child; child = child->nextSibling()) {
        SRECT part;
        ownContent(*child, part);
        if (part.isEmpty())
            continue;
        // A child with bounds 0..100 moved by 500 counts as 0..100 at version 11 and as 500..600
        // at version 12.
        if (child->getSwfVersion() > kLastVersionWithUntransformedChildren)
            MATRIX::transformRect(child->matrix(), part, part);
        SRECT::unionWith(out, out, part);
    }
}

// With a grid of 200..800 on both axes, (900, 500) lies in row 1, column 2: cell 5, numbered as
// compute fills them.
int32_t Scale9Mapping::cellOf(const SPOINT& point) const
{
    return rowOrColumn(point.y, grid.ymin, grid.ymax) * 3 + rowOrColumn(point.x, grid.xmin, grid.xmax);
}

void Scale9Mapping::mapPoint(const SPOINT& point, SPOINT& out) const
{
    SPOINT inGrid, inCell;
    MATRIX::transformPoint(inner, point, inGrid);
    MATRIX::transformPoint(cells[cellOf(inGrid)], inGrid, inCell);
    MATRIX::transformPoint(outer, inCell, out);
}

void Scale9Mapping::mapPointFloat(const FloatPoint& point, FloatPoint& out) const
{
    FloatPoint inGrid, inCell;
    transformFloat(inner, point, inGrid);
    transformFloat(cellMatrix(inGrid), inGrid, inCell);
    transformFloat(outer, inCell, out);
}

const MATRIX& Scale9Mapping::cellMatrix(const FloatPoint& point) const
{
    // Rounding serves to pick the cell: with a grid line at xmin 200, 200.4 takes column 0 and
    // 200.6 column 1, while mapPointFloat still transforms the unrounded point.
    const SPOINT rounded{static_cast<int32_t>(std::lrintf(point.x)), static_cast<int32_t>(std::lrintf(point.y))};
    return cells[cellOf(rounded)];
}

void Scale9Mapping::mapRect(const SRECT& rect, SRECT& out) const
{
    // out is cleared before rect is read, so the two must not be the same object.
    out.setEmpty();
    const SPOINT corners[4] = {{rect.xmin, rect.ymin}, {rect.xmin, rect.ymax}, {rect.xmax, rect.ymin}, {rect.xmax, rect.ymax}};
    for (const SPOINT& corner : corners) {
        SPOINT mapped;
        mapPoint(corner, mapped);
        SRECT::includePoint(out, mapped);
    }
}

void Scale9Mapping::mapCorners(const SRECT& rect, SPOINT& topLeft, SPOINT& topRight, SPOINT& bottomLeft) const
{
    mapPoint(SPOINT{rect.xmin, rect.ymin}, topLeft);
    mapPoint(SPOINT{rect.xmax, rect.ymin}, topRight);
    mapPoint(SPOINT{rect.xmin, rect.ymax}, bottomLeft);
}

int32_t Scale9Mapping::mapLength(int32_t length) const
{
    // With the cells left out, a line keeps one width even where it crosses a grid line.
    MATRIX first = inner;
    MATRIX then = outer;
    MATRIX both;
    MATRIX::concat(first, then, both);
    return MATRIX::scaleLength(both, length);
}

} // namespace coreplayer
