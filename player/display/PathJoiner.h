#pragma once

// Reads a shape's edges back as path data: one node per edge, the fills
// taken in the order of their ordinals, and each fill's edges chained into
// paths by their end points, turned round where a fill path needs it. A
// group of paths per fill goes to four lists: the fill, the matrix, the
// commands (move, line, curve) and the points, where each group starts
// with a marker pair and a pair of its kind (2 a line path, 1 a fill path)
// and line style.

#include <cstdint>

#include "player/display/FillQueue.h"
#include "player/display/GrowingArray.h"
#include "player/geom/Matrix.h"
#include "player/geom/SPoint.h"

namespace coreplayer {

class RColor;
struct REdge;

class PathJoiner {
public:
    static constexpr uint32_t kFirstListCapacity = 16;
    static constexpr int32_t kGroupMarker = 0x7ffffff;
    static constexpr uint8_t kLinePathKind = 2;
    static constexpr uint8_t kFillPathKind = 1;

    struct Output {
        GrowingArray<RColor*, kFirstListCapacity> fills;
        GrowingArray<MATRIX, kFirstListCapacity> matrices;
        GrowingArray<int32_t, kFirstListCapacity> commands;
        // x, y pairs.
        GrowingArray<int32_t, kFirstListCapacity> points;
    };

    PathJoiner() = default;
    ~PathJoiner();
    PathJoiner(const PathJoiner&) = delete;
    PathJoiner& operator=(const PathJoiner&) = delete;

    void init(const MATRIX& matrix, Output& output);
    // A node per edge of the chain, as drawn (x1, y1 its anchor, cx, cy its
    // control, x2, y2 its end), fill0 and fill1 its two sides; its tag is
    // its line style index and a rule of kLinePathKind marks a line path's
    // edge. Every fill of the list (linked by nextInList) is queued.
    void collect(const REdge* edges, RColor* fills);
    // Frees every node at the end.
    void emitPaths();

private:
    struct Node {
        Node* nextAll;
        Node* nextWorking;
        SPOINT anchor;
        SPOINT control;
        SPOINT end;
        bool isLine;
        RColor* fillA;
        RColor* fillB;
        uint16_t lineStyle;
        uint8_t kind;
    };

    // The next node of the working list that carries fill (any fill for
    // none) and, given a point, starts there (forwards) or ends there
    // (backwards); fill paths also take a node the other way round,
    // turning it. The node's fill ends up on side A.
    Node* findNext(RColor* fill, const SPOINT* point, bool backwards);
    bool matchesAt(Node& node, const SPOINT& point, bool backwards) const;
    Node* startOfLinePath(Node* node, RColor* fill);
    void emitGroup(Node* first, RColor* fill);
    void emitChain(Node* start, RColor* fill);
    void appendPoint(const SPOINT& p);
    void freeNodes();

    MATRIX m_matrix;
    bool m_linePath = false;
    FillQueue m_queue;
    Node* m_working = nullptr;
    Node* m_all = nullptr;
    Output* m_output = nullptr;
};

} // namespace coreplayer
