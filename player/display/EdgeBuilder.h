#pragma once

// Turns the straight segments and quadratic curves of shapes, strokes, text
// outlines and script drawings into the scan converter's edge records: each
// piece ordered downwards, split where the converter needs pieces monotonic
// in y and short, its coordinates kept in the 16-bit range that movies
// before version 13 are drawn with, and its bounds accumulated into the
// fills when asked. A stack object of one build; it allocates nothing but
// the edge records, from the player's edge blocks.

#include <cstdint>

#include "player/geom/Curve.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace TVgc {
class FixedAlloc;
}

namespace coreplayer {

class CorePlayer;
class DisplayList;
class RColor;
struct REdge;

class EdgeBuilder {
public:
    enum BoundsMode : int32_t {
        // Accumulate bounds only, emit no edges.
        kBoundsOnly = 0x1,
        // Into the fills' stroke bounds, gradient and bitmap fills only.
        kStrokeBounds = 0x2,
        // Into the fill bounds of gradient and bitmap fills.
        kPatternFillBounds = 0x4,
        // Into the fill bounds of any fill.
        kAnyFillBounds = 0x8,
    };
    // Subdivision stops here: deeper pieces are dropped.
    static constexpr int32_t kMaxSplitDepth = 15;
    // Pieces taller than this are halved for the scan converter.
    static constexpr int32_t kMaxCurveHeight = 256;
    static constexpr int32_t kMaxCurveWidth = 256;
    // Movies before version 13 draw with 16-bit coordinates: longer lines
    // are halved, and what lies outside this range is pinned to its border.
    static constexpr int32_t kMaxOldLineExtent = 0x8000;
    static constexpr int32_t kOldRangeMin = -32640;
    static constexpr int32_t kOldRangeMax = 32639;

    // New edges are pushed at the head of *edgeChain. The version is the
    // one the player runs code under now; the matrix the player's identity.
    EdgeBuilder(CorePlayer* player, DisplayList* displayList, REdge** edgeChain);

    void addCurve(const CURVE& curve);

    // The player's edge blocks, made on first use.
    static TVgc::FixedAlloc& edgeBlocks(CorePlayer& player);
    // Gives every edge of the chain back to the player's blocks; the chain
    // ends empty.
    static void freeEdges(CorePlayer& player, REdge*& chain);

    // Set by the callers before the first curve.
    int32_t swfVersion;
    int32_t boundsMode = 0;
    // Bounds are accumulated through it when applyMatrix is set.
    MATRIX matrix;
    bool applyMatrix = false;
    RColor* fill0 = nullptr;
    RColor* fill1 = nullptr;
    // The low byte goes to every edge as its fill rule.
    int32_t edgeStyle = 0;
    // The low 16 bits go to every edge as its tag.
    int32_t edgeWord = 0;
    // While set, nothing is drawn outside it: pieces above or below it are
    // dropped, pieces beside it pinned to its side (they still count for
    // the rows they span), pieces across its border halved until they lie
    // on one side.
    const SRECT* clip = nullptr;

private:
    bool keepsCurvesAsDrawn() const;
    // False when the piece was dropped or split (its halves went on).
    bool fitClip(CURVE& piece, int8_t direction);
    void processPiece(const CURVE& curve);
    // Processes both pieces of a piece ordered downwards one level deeper,
    // turned back to the direction they were drawn in; beyond the limit
    // they are dropped.
    void processSplit(const CURVE& first, const CURVE& second, int8_t direction);
    void accumulateBounds(const CURVE& piece);
    void emit(const CURVE& piece, int8_t direction, bool exactLine);
    // False when the piece lies outside the 16-bit range or was split again.
    bool fitOldRange(CURVE& piece, int8_t direction);

    CorePlayer* m_player;
    DisplayList* m_displayList;
    REdge** m_edgeChain;
    int32_t m_splitDepth = 0;
};

} // namespace coreplayer
