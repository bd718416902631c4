/*
 * Joins loose edges into ordered paths, one group for each queued fill that still has edges. init
 * names the output, collect copies the edges into nodes and queues the fills, and emitPaths pops
 * the fills and follows edges from end to end. An edge between two fills can be emitted for both;
 * clearing the fill just served marks that side as done.
 */
#include "player/display/PathJoiner.h"

#include <utility>

#include "player/display/PathCommandWalk.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"

namespace coreplayer {

namespace {

bool samePoint(const SPOINT& a, const SPOINT& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

PathJoiner::~PathJoiner()
{
    freeNodes();
}

void PathJoiner::init(const MATRIX& matrix, Output& output)
{
    m_matrix = matrix;
    m_output = &output;
    m_linePath = false;
    m_queue.clear();
}

void PathJoiner::collect(const REdge* edges, RColor* fills)
{
    for (const REdge* e = edges; e; e = e->next) {
        Node* node = new Node{};
        node->anchor = SPOINT{e->x1, e->y1};
        node->control = SPOINT{e->cx, e->cy};
        node->end = SPOINT{e->x2, e->y2};
        node->isLine = e->isLine;
        node->fillA = e->fill0;
        node->fillB = e->fill1;
        node->lineStyle = e->tag;
        node->kind = e->rule;
        // Each node is on two lists: m_all owns it until freeNodes, while m_working drops it once
        // a forward search finds it without fills.
        node->nextAll = m_all;
        m_all = node;
        node->nextWorking = m_working;
        m_working = node;
    }
    for (RColor* fill = fills; fill; fill = fill->nextInList())
        m_queue.push(fill);
}

// A match may change the node: outside line paths an edge met at its far end is turned round, so
// one from (30,0) to (10,0) looked up at (10,0) becomes (10,0) to (30,0). Line paths keep their
// direction.
bool PathJoiner::matchesAt(Node& node, const SPOINT& point, bool backwards) const
{
    const SPOINT& near = backwards ? node.end : node.anchor;
    const SPOINT& far = backwards ? node.anchor : node.end;
    if (samePoint(near, point))
        return true;
    if (m_linePath || !samePoint(far, point))
        return false;
    std::swap(node.anchor, node.end);
    return true;
}

// A null fill accepts a node with either fill set, a null point any position. The fill found is
// swapped into fillA, so callers mark the node done by clearing that one field. Backward searches
// unlink nothing, because startOfLinePath has blanked fills that it puts back.
PathJoiner::Node* PathJoiner::findNext(RColor* fill, const SPOINT* point, bool backwards)
{
    Node** link = &m_working;
    while (Node* node = *link) {
        const bool hasFill = fill ? node->fillA == fill || node->fillB == fill : node->fillA || node->fillB;
        if (hasFill && (!point || matchesAt(*node, *point, backwards))) {
            if (fill && node->fillA != fill)
                std::swap(node->fillA, node->fillB);
            return node;
        }
        // Nodes with no fill left are done with for good.
        if (!backwards && !node->fillA && !node->fillB) {
            *link = node->nextWorking;
            continue;
        }
        link = &node->nextWorking;
    }
    return nullptr;
}

void PathJoiner::emitPaths()
{
    while (RColor* fill = m_queue.pop()) {
        m_linePath = false;
        if (Node* first = findNext(fill, nullptr, false))
            emitGroup(first, fill);
    }
    freeNodes();
}

void PathJoiner::emitGroup(Node* first, RColor* fill)
{
    Output& out = *m_output;
    out.fills.append(fill);
    out.matrices.append(m_matrix);
    m_linePath = first->kind == kLinePathKind;
    appendPoint(SPOINT{kGroupMarker, kGroupMarker});
    // The group's header is two pairs in the point stream with no command of their own; kind and
    // line style come from the first node alone.
    appendPoint(SPOINT{m_linePath ? kLinePathKind : kFillPathKind, first->lineStyle});
    Node* start = first->lineStyle ? startOfLinePath(first, fill) : first;
    while (start) {
        emitChain(start, fill);
        start = findNext(fill, nullptr, false);
    }
}

// A stroked path is begun where it starts, not at whichever of its edges
// came first. Each node the walk passes loses its fill meanwhile, so that
// a closed outline ends the walk.
PathJoiner::Node* PathJoiner::startOfLinePath(Node* node, RColor* fill)
{
    GrowingArray<Node*, kFirstListCapacity> visited;
    visited.append(node);
    node->fillA = nullptr;
    Node* start = node;
    while (Node* previous = findNext(fill, &start->anchor, true)) {
        previous->fillA = nullptr;
        visited.append(previous);
        start = previous;
    }
    // findNext left the fill in fillA of each of these nodes, so writing it there restores them.
    for (uint32_t i = 0; i < visited.size(); ++i)
        visited[i]->fillA = fill;
    return start;
}

void PathJoiner::emitChain(Node* start, RColor* fill)
{
    Output& out = *m_output;
    out.commands.append(kPathMoveTo);
    appendPoint(start->anchor);
    for (Node* node = start; node; node = findNext(fill, &node->end, false)) {
        if (node->isLine) {
            out.commands.append(kPathLineTo);
        } else {
            out.commands.append(kPathCurveTo);
            appendPoint(node->control);
        }
        appendPoint(node->end);
        // Cleared before the loop searches again; in a fill path the search could otherwise match
        // this node by its own end and turn it back.
        node->fillA = nullptr;
    }
}

void PathJoiner::appendPoint(const SPOINT& p)
{
    m_output->points.append(p.x);
    m_output->points.append(p.y);
}

void PathJoiner::freeNodes()
{
    while (Node* node = m_all) {
        m_all = node->nextAll;
        delete node;
    }
    m_working = nullptr;
}

} // namespace coreplayer
