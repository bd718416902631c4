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
    int32_t lastIndex = 0;
    union {
        HintEdge edges[kMaxEdges];
    };
};

void buildHintMap(HintMap* map, GrowArray<StemHint>& hStems, GrowArray<StemHint>& vStems, HintMask* mask,
                  int32_t hintOrigin, bool initial);

// Either edge may be invalid; edges that would break the order are dropped.
void insertHintEdge(HintMap* map, const HintEdge& bottom, const HintEdge& top);

// Inline: every point of a glyph passes through it.
inline int32_t mapHintCoordinate(HintMap* map, int32_t csCoord)
{
    if (map->count == 0 || !map->hinted)
        return fixedMul16(csCoord, map->scale);
    int32_t i = map->lastIndex < map->count ? map->lastIndex : map->count - 1;
    while (i + 1 < map->count && map->edges[i + 1].csCoord <= csCoord)
        ++i;
    while (i > 0 && map->edges[i].csCoord > csCoord)
        --i;
    map->lastIndex = i;
    const HintEdge& e = map->edges[i];
    const int32_t slope = csCoord < e.csCoord ? map->scale : e.scale;
    auto saturate = [](int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); };
    return saturate(int64_t(e.dsCoord) + fixedMul16(saturate(int64_t(csCoord) - e.csCoord), slope));
}

// A copy of the map's state and its edges in use.
void copyHintMap(HintMap* to, const HintMap& from);

} // namespace fontengine
