#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/scaler/GrowArray.h"
#include "player/text/fontengine/scaler/cff/BlueZones.h"
#include "player/text/fontengine/scaler/cff/CharstringInterpreter.h"
#include "player/text/fontengine/scaler/cff/HintEdge.h"

namespace fontengine {

// An edge that wanted to move up but had no room in the first pass.
struct HintMove {
    uint64_t edgeIndex = 0;
    int32_t move = 0;
};

// A glyph's horizontal stem edges, sorted, in character and device space: a
// piecewise linear map from y to hinted v.
struct HintMap {
    static constexpr int32_t kMaxEdges = 192;

    // Only edges below count are ever read, so a map leaves its 6 KB of
    // edges unset rather than clear them for every glyph.
    HintMap() {}

    const BlueZones* zones = nullptr;
    int32_t darkenY = 0;
    int32_t* error = nullptr;
    HintMap* initialMap = nullptr; // null for the initial map itself
    GrowArray<HintMove>* moves = nullptr;
    int32_t isValid = 0;
    int32_t hinted = 0;
    int32_t scale = 0;
    int32_t count = 0;
    // The character-space coordinates of the edges after the first, padded
    // with INT32_MAX: those at or below a point count up to its segment.
    static constexpr int32_t kCountedEdges = 16;
    int32_t countedCoords[kCountedEdges];
    union {
        HintEdge edges[kMaxEdges];
    };
};

void buildHintMap(HintMap* map, GrowArray<StemHint>& hStems, GrowArray<StemHint>& vStems, HintMask* mask,
                  int32_t hintOrigin, bool initial);

// Either edge may be invalid; edges that would break the order are dropped.
void insertHintEdge(HintMap* map, const HintEdge& bottom, const HintEdge& top);

// The coordinates among the first n at or below csCoord.
template <int32_t n>
inline int32_t countCoordsAtOrBelow(const int32_t* coords, int32_t csCoord)
{
    int32_t atOrBelow = 0;
    for (int32_t k = 0; k < n; ++k)
        atOrBelow += coords[k] <= csCoord;
    return atOrBelow;
}

// Inline: every point of a glyph passes through it. The segment is that of
// the last edge at or below the coordinate, or the first edge when none is.
// A glyph's points jump between edges too often for a walk or a branching
// search to predict its stops: a small map counts the edges at or below in
// one pass over its padded coordinates (half of them when the map is that
// small), a large one halves the edge range a fixed number of times.
inline int32_t mapHintCoordinate(const HintMap* map, int32_t csCoord)
{
    if (map->count == 0 || !map->hinted)
        return fixedMul16(csCoord, map->scale);
    const int32_t last = map->count - 1;
    int32_t base = 0;
    if (last <= HintMap::kCountedEdges / 2) {
        base = countCoordsAtOrBelow<HintMap::kCountedEdges / 2>(map->countedCoords, csCoord);
    } else if (last <= HintMap::kCountedEdges) {
        base = countCoordsAtOrBelow<HintMap::kCountedEdges>(map->countedCoords, csCoord);
    } else {
        for (int32_t n = map->count; n > 1;) {
            const int32_t half = n / 2;
            base = map->edges[base + half].csCoord <= csCoord ? base + half : base;
            n -= half;
        }
    }
    // The padding counts too for a coordinate of INT32_MAX.
    base = base < last ? base : last;
    const HintEdge& e = map->edges[base];
    const int32_t slope = csCoord < e.csCoord ? map->scale : e.scale;
    // Saturating, where a difference or sum leaves the 32 bits.
    int32_t offset = 0;
    if (__builtin_sub_overflow(csCoord, e.csCoord, &offset))
        offset = csCoord < e.csCoord ? INT32_MIN : INT32_MAX;
    const int32_t step = fixedMul16(offset, slope);
    int32_t v = 0;
    if (__builtin_add_overflow(e.dsCoord, step, &v))
        v = step < 0 ? INT32_MIN : INT32_MAX;
    return v;
}

// A copy of the map's state and its edges in use.
void copyHintMap(HintMap* to, const HintMap& from);

} // namespace fontengine
