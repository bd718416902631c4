/*
 * Works out the boxes of display nodes, from one node's own content to a whole subtree.
 * getLocalBounds picks the content box in the node's own space, and getBounds maps it through a
 * matrix with separate padding for strokes. computeBounds answers from a cached surface if the
 * node has one; otherwise it builds a starting matrix and lets subtreeBounds unite the node's box
 * with those of its descendants. A box drawn through a surface is already projected, so it has to
 * be mapped back before it can join flat ones.
 */
#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/display/CacheSurface.h"
#include "player/display/DisplayList.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTransform.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/TextLineDrawing.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/SwfStream.h"

namespace coreplayer {

namespace {

constexpr int32_t kFirstVersionWithStrokePadding = 8;
constexpr int32_t kFirstVersionWithPixelRoundUp = 9;
// A stroke's corner reaches about √2 further out under rotation.
constexpr int32_t kRotatedOverhangPercent = 142;
constexpr uint32_t kNonScalingLinesMode = 2;
// Both low bits are set, so masking with 3 gives mode 3, the widest choice of padding.
constexpr uint32_t kNoDrawingSummary = 255;
constexpr int32_t kFirstVersionWithCacheMatrices = 8;

bool drawsItsCharacterBounds(int32_t kind)
{
    return kind == SCharacter::kShape || kind == SCharacter::kMorphShape || kind == SCharacter::kStaticText
        || kind == SCharacter::kEditText || kind == SCharacter::kVideo || kind == SCharacter::kBitmapWrapper;
}

// The line kinds a drawing holds, as a shape's flags tell them.
uint32_t drawingLineScaling(const GraphicsCommandList& drawing)
{
    // The bits must agree with the modes strokePaddedBounds tests: 2 means only non-scaling lines,
    // 3 means both kinds.
    return (drawing.hasScalingLine() ? 1u : 0u) | (drawing.hasNonScalingLine() ? 2u : 0u);
}

void mapRectBack(const MATRIX& forward, const SRECT& in, SRECT& out, const CorePlayer* player)
{
    MATRIX inverse;
    MATRIX::invert(forward, inverse, player);
    MATRIX::transformRect(inverse, in, out);
}

} // namespace

void SObject::getLocalBounds(bool withStrokes, SRECT& out) const
{
    out.setEmpty();
    // Content before SWF 8 knows only the bounds with strokes.
    if (getSwfVersion() < kFirstVersionWithStrokePadding)
        withStrokes = true;
    // A drawing takes precedence over the character. A node that matches none of the cases, such
    // as a plain container, keeps the empty box.
    if (const GraphicsCommandList* drawing = shownDrawing()) {
        // Inexact stroke bounds are measured only when asked for, and this must happen before
        // strokeBounds is read below.
        if (withStrokes && drawing->strokeBoundsInexact())
            measureDrawingStrokeBounds(*aux().graphics);
        out = withStrokes ? drawing->strokeBounds() : drawing->fillBounds();
    }
    else if (m_kind == SCharacter::kEditText && aux().textField)
        out = aux().textField->fittedBox();
    else if (m_kind == SCharacter::kTextObject && aux().textLine)
        out = aux().textLine->localBounds();
    else if (m_character && drawsItsCharacterBounds(m_kind))
        out = withStrokes ? m_character->bounds : m_character->edgeBounds;
}

// Covers the node's own content, not its children, and stays empty without a character. A morph's
// boxes are interpolated between its start and end shapes by the node's ratio.
void SObject::getBounds(const MATRIX& matrix, SRECT& out) const
{
    out.setEmpty();
    if (!m_character)
        return;
    const uint16_t ratio = aux().morphRatio;
    if (getSwfVersion() < kFirstVersionWithStrokePadding) {
        SRECT local;
        if (m_kind == SCharacter::kMorphShape)
            SRECT::interpolate(m_character->bounds, m_character->morph.endBounds, ratio, local);
        else
            getLocalBounds(true, local);
        MATRIX::transformRect(matrix, local, out);
        return;
    }
    SRECT edge;
    SRECT full;
    uint32_t lineScaling = 0;
    if (m_kind == SCharacter::kMorphShape) {
        SRECT::interpolate(m_character->edgeBounds, m_character->morph.endEdgeBounds, ratio, edge);
        SRECT::interpolate(m_character->bounds, m_character->morph.endBounds, ratio, full);
        lineScaling = m_character->morph.morphFlags;
    } else {
        getLocalBounds(false, edge);
        getLocalBounds(true, full);
        const GraphicsCommandList* drawing = shownDrawing();
        lineScaling = drawing ? drawingLineScaling(*drawing) : m_character->shapeFlags;
        if (m_kind != SCharacter::kShape) {
            // With no stroke overhang, or a matrix that hardly changes anything, the full box can
            // be mapped directly and needs no padding worked out.
            if (SRECT::nearlyEqual(edge, full, 0) || MATRIX::isNearIdentity(matrix)) {
                MATRIX::transformRect(matrix, full, out);
                return;
            }
            if (!drawing)
                lineScaling = kNoDrawingSummary;
        }
    }
    strokePaddedBounds(edge, full, matrix, out, lineScaling);
}

void SObject::strokePaddedBounds(const SRECT& edge, const SRECT& full, const MATRIX& matrix, SRECT& out, uint32_t lineScaling) const
{
    // Set before the early return, so an empty edge or full box still yields the mapped edge box,
    // without padding.
    MATRIX::transformRect(matrix, edge, out);
    if (edge.isEmpty() || full.isEmpty())
        return;
    // The largest overhang of the four sides is used for all of them. An edge box of 0 to 100
    // inside a full box of -20 to 130 gives 30, and 30 * 142 / 100 = 42 under rotation.
    int32_t overhang = std::max({edge.xmin - full.xmin, full.xmax - edge.xmax, edge.ymin - full.ymin, full.ymax - edge.ymax});
    if (MATRIX::isRotatedOrSkewed(matrix))
        overhang = overhang * kRotatedOverhangPercent / 100;
    const uint32_t mode = scale9Active() ? kNonScalingLinesMode : lineScaling & 3;
    const DisplayList* timelineList = m_thread ? m_thread->displayList() : nullptr;
    const int32_t timelineFactor = timelineList ? timelineList->stageTarget()->antialiasFactor() : 0;
    // The width of a stroke that ignores the node's matrix; without a timeline list the factor is
    // 0 and so is this.
    const int32_t fixed = overhang * timelineFactor / 20;
    // The length is doubled before mapping and halved after, to round to the nearest unit: an
    // overhang of 10 at scale 0.25 maps to 5, and (5 + 1) / 2 = 3.
    const int32_t scaled = (MATRIX::scaleLength(matrix, 2 * overhang) + 1) / 2;
    SPOINT spreadVector;
    MATRIX::deltaTransformPoint(matrix, SPOINT{2 * overhang, 2 * overhang}, spreadVector);
    const int32_t spread = (std::max(std::abs(spreadVector.x), std::abs(spreadVector.y)) + 1) / 2;
    // Modes 0 and 1 keep the scaled padding. Mode 2 takes the larger of the fixed and spread
    // values, and mode 3 the largest of all three.
    int32_t padding = scaled;
    if (mode == kNonScalingLinesMode)
        padding = std::max(fixed, spread);
    else if (mode == 3)
        padding = std::max({fixed, scaled, spread});
    SRECT::outset(out, padding);
    if (m_player->currentSwfVersion() >= kFirstVersionWithPixelRoundUp && !out.isEmpty()) {
        // Only the right and bottom edges grow, by half a factor rounded up: a factor of 4 adds 2.
        const int32_t factor = m_renderTarget ? m_renderTarget->antialiasFactor() : DisplayList::getAntialiasFactor(nullptr, m_player);
        out.xmax += (factor + 1) / 2;
        out.ymax += (factor + 1) / 2;
    }
}

bool SObject::scale9Active() const
{
    if (!aux().scale9Grid.isEmpty())
        return true;
    // A shape has to look at its parent's grid as well, because it is stretched as part of the
    // parent's content.
    return (m_kind == SCharacter::kShape || m_kind == SCharacter::kMorphShape) && m_parent && !m_parent->aux().scale9Grid.isEmpty();
}

// ---- Subtree bounds ----------------------------------------------------------------------

void SObject::computeBounds(SRECT& out, bool toStage, bool withoutStrokes, bool applyScaleFactor) const
{
    out.setEmpty();
    // A cached surface answers for the whole subtree, so the children are not walked. Its
    // unprojected box serves when there is no parent or the parent has a surface too; under a flat
    // parent the projected box is mapped back into the parent's space.
    if (const CacheSurface* surface = cachedSurface()) {
        if (toStage) {
            out = surface->projectedBounds();
        } else if (!m_parent || m_parent->cachedSurface()) {
            out = surface->unprojectedBounds();
        } else {
            RenderTransform parentToSurface = RenderTransform::identity(m_player);
            surfaceTransform(m_parent, parentToSurface, true, false, false, false);
            parentToSurface.prependMatrix(m_parent->matrix());
            mapRectBack(parentToSurface.matrix, surface->projectedBounds(), out, m_player);
        }
        return;
    }
    MATRIX toSpace;
    MATRIX::setIdentity(toSpace, m_player);
    const SObject* stoppedAt = nullptr;
    // Without toStage the matrix stays identity, and the result is in the parent's space because
    // subtreeBounds applies the node's own matrix.
    if (toStage)
        stoppedAt = matrixToStage(toSpace);
    subtreeBounds(toSpace, out, false, withoutStrokes, toStage, applyScaleFactor, nullptr);
    // The walk ended at an ancestor with a surface, so the box is still in that ancestor's space
    // and needs its projection.
    if (stoppedAt)
        stoppedAt->cachedSurface()->projectThroughPerspective(out);
}

// The parent chain's matrices up to the stage matrix, or up to an ancestor
// drawn in 3-D, which is answered.
const SObject* SObject::matrixToStage(MATRIX& out) const
{
    const DisplayList* list = getTargetDisplayList();
    const bool cacheMatrices = m_player->swfVersion() >= kFirstVersionWithCacheMatrices;
    // Starts at the parent, since subtreeBounds adds this node's matrix itself.
    for (const SObject* a = m_parent; a; a = a->m_parent) {
        if (a->cachedSurface())
            return a;
        // At the root node the stage matrix is used in place of the node's own matrix.
        if (list && a == list->rootNode()) {
            MATRIX stage = list->stageMatrix();
            MATRIX::concat(out, stage, out);
            return nullptr;
        }
        const CacheSurface* previous = cacheMatrices ? a->previousCacheSurface() : nullptr;
        if (previous) {
            MATRIX cache = previous->matrix3D();
            MATRIX::concat(out, cache, out);
        }
        MATRIX own = a->m_matrix;
        MATRIX::concat(out, own, out);
    }
    return nullptr;
}

void SObject::subtreeBounds(const MATRIX& matrix, SRECT& out, bool identity, bool withoutStrokes, bool stopAt3D,
                            bool applyScaleFactor, const MATRIX* matrixOverride) const
{
    MATRIX objectMatrix;
    // The override wins over identity, and identity over the given matrix. Both apply to the top
    // node only, since the recursion below passes neither on.
    if (matrixOverride) {
        objectMatrix = *matrixOverride;
    } else if (identity) {
        MATRIX::setIdentity(objectMatrix, m_player);
    } else {
        MATRIX own = m_matrix;
        MATRIX after = matrix;
        MATRIX::concat(own, after, objectMatrix);
    }
    const CacheSurface* previous = previousCacheSurface();
    // A scroll rectangle bounds what shows, so it replaces the node's content and children.
    if (previous && (aux().cacheTarget->previousCacheFlags() & RenderTarget::kScrollRect)) {
        MATRIX::transformRect(objectMatrix, previous->scrollRect(), out);
        return;
    }
    SRECT local;
    getLocalBounds(!withoutStrokes, local);
    MATRIX::transformRect(objectMatrix, local, out);
    for (const SObject* child = m_firstChild; child; child = child->m_nextSibling) {
        SRECT childBounds;
        if (const CacheSurface* surface = child->cachedSurface()) {
            childBounds = surface->projectedBounds();
            // Toward the stage a projected box is already in the right space; otherwise it must
            // come back into this node's space before the union.
            if (!stopAt3D)
                childBounds = projectionBackInto(childBounds, objectMatrix);
        } else {
            child->subtreeBounds(objectMatrix, childBounds, false, withoutStrokes, stopAt3D, applyScaleFactor, nullptr);
        }
        SRECT::unionWith(out, out, childBounds);
    }
}

// A child's projected bounds back in this node's space (through the inverse
// of the node's own surface mapping), then under the node's matrix.
SRECT SObject::projectionBackInto(const SRECT& projected, const MATRIX& objectMatrix) const
{
    RenderTransform toSurface = RenderTransform::identity(m_player);
    surfaceTransform(this, toSurface, true, false, false, false);
    toSurface.prependMatrix(m_matrix);
    SRECT local;
    mapRectBack(toSurface.matrix, projected, local, m_player);
    SRECT out;
    MATRIX::transformRect(objectMatrix, local, out);
    return out;
}

void SObject::characterScalingGrid(const SCharacter* character, SRECT& out)
{
    out.setEmpty();
    if (!character || !character->scalingGrid || character->scalingGridLength <= 0)
        return;
    SwfStream stream;
    stream.attachRaw(character->scalingGrid, 0, character->scalingGridLength);
    // Read into a local so that a stream error leaves out empty instead of half filled.
    SRECT grid;
    stream.readRect(grid);
    if (!stream.error())
        out = grid;
}

} // namespace coreplayer
