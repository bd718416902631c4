// Point tests of the display tree: which nodes' drawings lie under a point
// in device units, with masks and clip layers cutting the test as they cut
// the drawing, and the nearest drawing a touch nearly hit.

#include <algorithm>
#include <deque>
#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/HitCandidate.h"
#include "player/display/NearestHit.h"
#include "player/display/PointHitQuery.h"
#include "player/display/RenderTransform.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/Scale9Mapping.h"
#include "player/display/TextLineDrawing.h"
#include "player/geom/Curve.h"
#include "player/render/raster/REdge.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

namespace {

// Edges a change made stale (the node or a parent moved since they were
// built, and no render has rebuilt them yet) go before a hit test builds
// its own under the transform it is given.
void dropStaleEdges(SObject& node)
{
    if (!node.edges() && !node.fills())
        return;
    for (const SObject* at = &node; at; at = at->parent()) {
        if (at->hasFlags(SObject::kChanged)) {
            node.releaseRenderData();
            return;
        }
    }
}

// Timelines of these versions count a clip layer by its plain shape test.
constexpr int32_t kLastVersionWithoutWinding = 5;

bool contains(const SRECT& r, const SPOINT& p)
{
    return !r.isEmpty() && p.x >= r.xmin && p.x <= r.xmax && p.y >= r.ymin && p.y <= r.ymax;
}

// Half of a small object's size short of the tolerance: a touch within it
// is near. Objects wider than twice the tolerance get no margin.
int32_t margin(int64_t tolerance, int64_t extent)
{
    return int32_t(std::clamp<int64_t>(tolerance - extent / 2, 0, INT32_MAX));
}

bool nearBounds(const SRECT& r, const SPOINT& p, int32_t tolerance)
{
    if (r.isEmpty())
        return false;
    const int64_t mx = margin(tolerance, int64_t(r.xmax) - r.xmin);
    const int64_t my = margin(tolerance, int64_t(r.ymax) - r.ymin);
    return p.x >= r.xmin - mx && p.x <= r.xmax + mx && p.y >= r.ymin - my && p.y <= r.ymax + my;
}

SObject* firstSiblingAbove(SObject* node, int32_t depth)
{
    while (node && node->depth() <= depth)
        node = node->nextSibling();
    return node;
}

CURVE curveOf(const REdge& edge)
{
    CURVE c;
    if (edge.isLine)
        CURVE::setLine(c, SPOINT{edge.x1, edge.y1}, SPOINT{edge.x2, edge.y2});
    else
        CURVE::set(c, SPOINT{edge.x1, edge.y1}, SPOINT{edge.cx, edge.cy}, SPOINT{edge.x2, edge.y2});
    return c;
}

// The 16.16 length of a column of the matrix.
int32_t fixedColumnLength(double x, double y)
{
    return SPOINT::approxLength(SPOINT{int32_t(x * 65536.0), int32_t(y * 65536.0)});
}

int32_t scaledTolerance(int32_t fixedLength, int32_t tolerance)
{
    return int32_t((int64_t(fixedLength) * tolerance + 0x8000) >> 16);
}

// Room for a child's scale-9 mapping, made only where a grid applies.
const Scale9Mapping* childMapping(const SObject& child, const MATRIX& parentMatrix, const Scale9Mapping* parentScale9,
                                  std::optional<Scale9Mapping>& slot)
{
    if (!parentScale9 && child.aux().scale9Grid.isEmpty())
        return nullptr;
    return Scale9Mapping::build(child, parentMatrix, slot.emplace(), parentScale9);
}

} // namespace

bool SObject::hitTestText(const RenderTransform& transform, const SPOINT& point, HitCandidate* candidate) const
{
    SRECT box;
    if (m_kind == SCharacter::kEditText) {
        if (const RichEdit* field = aux().textField)
            box = field->box();
    } else if (m_kind == SCharacter::kTextObject && aux().textLine) {
        box = aux().textLine->logicalBounds();
    } else if (m_character) {
        box = m_character->bounds;
    }
    MATRIX inverse;
    if (box.isEmpty() || !MATRIX::invert(transform.matrix, inverse, m_player))
        return false;
    SPOINT local;
    MATRIX::transformPoint(inverse, point, local);
    if (contains(box, local))
        return true;
    if (!candidate)
        return false;
    const int32_t mx = margin(scaledTolerance(fixedColumnLength(MATRIX::getA(inverse), MATRIX::getB(inverse)),
                                              candidate->tolerance),
                              int64_t(box.xmax) - box.xmin);
    const int32_t my = margin(scaledTolerance(fixedColumnLength(MATRIX::getC(inverse), MATRIX::getD(inverse)),
                                              candidate->tolerance),
                              int64_t(box.ymax) - box.ymin);
    if (local.x < int64_t(box.xmin) - mx || local.x > int64_t(box.xmax) + mx || local.y < int64_t(box.ymin) - my
        || local.y > int64_t(box.ymax) + my)
        return false;
    const SPOINT clamped{std::clamp(local.x, box.xmin, box.xmax), std::clamp(local.y, box.ymin, box.ymax)};
    SPOINT device;
    MATRIX::transformPoint(transform.matrix, clamped, device);
    candidate->offer(device);
    return false;
}

// The end of an edge nearest the query point; a point right on it gives
// no direction and is passed over.
void SObject::offerNearestEdgeEnd(HitCandidate& candidate) const
{
    bool any = false;
    SPOINT best;
    int64_t bestSquare = 0;
    const auto consider = [&](int32_t x, int32_t y) {
        const int64_t dx = int64_t(x) - candidate.query.x;
        const int64_t dy = int64_t(y) - candidate.query.y;
        const int64_t square = dx * dx + dy * dy;
        if (square != 0 && (!any || square < bestSquare)) {
            any = true;
            bestSquare = square;
            best = SPOINT{x, y};
        }
    };
    for (const REdge* edge = m_edges; edge; edge = edge->next) {
        consider(edge->x1, edge->y1);
        consider(edge->x2, edge->y2);
    }
    if (any)
        candidate.offer(best);
}

bool SObject::hitTestShape(const RenderTransform& transform, const Scale9Mapping* scale9, const SPOINT& point,
                           HitCandidate* candidate, bool shapeOnly)
{
    if (m_kind == SCharacter::kTextObject || m_kind == SCharacter::kEditText)
        return hitTestText(transform, point, candidate);
    if (shapeOnly)
        return wantsMouseEvents() && windingOf(transform, point, true, nullptr);
    dropStaleEdges(*this);
    if (contains(m_bounds, point)) {
        buildObjectDisplay(nullptr, transform, scale9, true, false);
        const bool hit = m_edges && REdge::hitTest(m_edges, m_fills, point);
        if (candidate)
            offerNearestEdgeEnd(*candidate);
        return hit;
    }
    if (candidate && nearBounds(m_bounds, point, candidate->tolerance)) {
        buildObjectDisplay(nullptr, transform, scale9, true, false);
        offerNearestEdgeEnd(*candidate);
    }
    return false;
}

SObject* SObject::windingAt(const RenderTransform& parentTransform, const Scale9Mapping*, const SPOINT& point,
                            bool fillsOnly, int32_t* count)
{
    RenderTransform transform = parentTransform;
    transform.concat(m_matrix, &aux().colorTransform);
    return windingOf(transform, point, fillsOnly, count);
}

SObject* SObject::windingOf(const RenderTransform& transform, const SPOINT& point, bool fillsOnly, int32_t* count)
{
    int32_t own = 0;
    const ScriptPlayer* movie = m_thread ? m_thread->movie() : nullptr;
    if (!count && m_thread && (!movie || movie->swfVersion() <= kLastVersionWithoutWinding)) {
        own = hitTestShape(transform, nullptr, point, nullptr, false) ? 1 : 0;
    } else {
        int32_t& total = count ? *count : own;
        dropStaleEdges(*this);
        buildObjectDisplay(nullptr, transform, nullptr, true, fillsOnly);
        for (const REdge* edge = m_edges; edge; edge = edge->next) {
            if (point.y < edge->y1 || point.y >= edge->y2 || !edge->fill0 || edge->fill1)
                continue;
            if (CURVE::countCrossings(curveOf(*edge), point, 0) & 1)
                total += int8_t(edge->direction);
        }
        for (SObject* child = m_firstChild; child; child = child->m_nextSibling)
            child->windingAt(transform, nullptr, point, fillsOnly, &total);
        if (count)
            return nullptr;
    }
    if (fillsOnly)
        return own ? this : nullptr;
    return own ? m_nextSibling : firstSiblingAbove(m_nextSibling, aux().clipDepth);
}

bool SObject::insideMask(const SObject* mask, const SPOINT& point) const
{
    RenderTransform transform;
    surfaceTransform(mask, transform, false, false, false, false);
    return const_cast<SObject*>(mask)->windingAt(transform, nullptr, point, true, nullptr) != nullptr;
}

// One node of the walk below: its space, its query, and where its children's
// two passes have got to.
struct SObject::HitTestStep {
    SObject* node;
    RenderTransform transform;
    const Scale9Mapping* scale9;
    PointHitQuery query;
    SObject* next;
    bool byFills = false;
    // The mapping of the child being walked, when it has one of its own.
    std::optional<Scale9Mapping> childScale9;
};

// Script builds chains of any depth, so the walk keeps its path on the heap
// (a deque, whose steps stay put while it grows: a child's mapping may live
// in its parent's step). Later hits overwrite earlier ones, so the topmost
// node wins. Among a node's children a clip layer that misses the point
// hides what it clips; the clip layers themselves are then tried as targets
// by their fills, and the sibling after a bracket, which may open the next
// one, is examined, not stepped over.
void SObject::hitTestPoint(SObject*& hit, const RenderTransform& parentTransform, const Scale9Mapping* scale9,
                           const PointHitQuery& query)
{
    std::deque<HitTestStep> path;
    enterHitTest(path, hit, parentTransform, scale9, query);
    while (!path.empty()) {
        HitTestStep& step = path.back();
        SObject* child = step.next;
        if (!child && !step.byFills) {
            step.byFills = true;
            step.next = step.node->m_firstChild;
            continue;
        }
        if (!child) {
            path.pop_back();
            continue;
        }
        const int32_t clipDepth = child->aux().clipDepth;
        if (!step.byFills && clipDepth) {
            step.next = child->windingAt(step.transform, nullptr, step.query.point, false, nullptr);
        } else if (!step.byFills) {
            step.next = child->m_nextSibling;
            const Scale9Mapping* mapping = childMapping(*child, step.transform.matrix, step.scale9, step.childScale9);
            child->enterHitTest(path, hit, step.transform, mapping, step.query);
        } else if (clipDepth) {
            step.next = firstSiblingAbove(child->m_nextSibling, clipDepth);
            PointHitQuery byFills = step.query;
            byFills.shapeOnly = true;
            child->enterHitTest(path, hit, step.transform, nullptr, byFills);
        } else {
            step.next = child->m_nextSibling;
        }
    }
}

// The node's own test; its children are walked when it passes the query's
// and its mask's tests.
void SObject::enterHitTest(std::deque<HitTestStep>& path, SObject*& hit, const RenderTransform& parentTransform,
                           const Scale9Mapping* scale9, const PointHitQuery& query)
{
    if (m_player->seams().debuggerHalted || this == query.excluded)
        return;
    if (!(m_flags & kVisible) && !query.ignoreVisibility)
        return;
    PointHitQuery own = query;
    if (SObject* mask = getActiveMask()) {
        if (m_flags & kIsMask)
            own.shapeOnly = true;
        else if (!insideMask(mask, query.point))
            return;
    }
    RenderTransform transform = parentTransform;
    transform.concat(m_matrix, &aux().colorTransform);
    const SRECT kept = m_bounds;
    getBounds(transform.matrix, m_bounds);
    HitCandidate candidate = query.nearest ? query.nearest->candidate() : HitCandidate();
    if (hitTestShape(transform, scale9, query.point, query.nearest ? &candidate : nullptr, own.shapeOnly)) {
        hit = this;
        if (query.results && getScriptObject())
            query.results->push_back(this);
    }
    m_bounds = kept;
    if (query.nearest && candidate.found())
        query.nearest->offer(this, candidate);
    path.push_back(HitTestStep{this, transform, scale9, own, m_firstChild, false, std::nullopt});
}

bool SObject::hitTestShapes(const SPOINT& devicePoint, std::vector<SObject*>* found)
{
    RenderTransform parentTransform;
    const DisplayList* list = getTargetDisplayList();
    if (!concatenatedToParent(parentTransform, nullptr, false) && list && this == list->rootNode())
        parentTransform.matrix = list->stageMatrix();
    PointHitQuery query;
    query.point = devicePoint;
    query.stagePoint = devicePoint;
    query.results = found;
    SObject* hit = nullptr;
    hitTestPoint(hit, parentTransform, nullptr, query);
    return hit != nullptr;
}

} // namespace coreplayer
