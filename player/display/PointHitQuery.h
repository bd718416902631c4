#pragma once

// What a point test of a subtree and the mouse target search are asked:
// the point in device units, the stage point (twips) that hit areas are
// reached from, the near-miss record, and the getObjectsUnderPoint list.

#include <cstdint>
#include <vector>

#include "player/geom/SPoint.h"

namespace coreplayer {

struct NearestHit;
class SObject;

struct PointHitQuery {
    SPOINT point;
    SPOINT stagePoint;
    // Null: no near miss is looked for.
    NearestHit* nearest = nullptr;
    bool ignoreVisibility = false;
    // Only the fills of objects that hear the mouse count (clip layers and
    // masks as targets).
    bool shapeOnly = false;
    // The mouse target search tests a sprite's own drawing after its children.
    bool childrenFirst = false;
    // The search passes over this node and its subtree (a dragged object).
    const SObject* excluded = nullptr;
    // Every node under the point that has a script object, lowest first.
    std::vector<SObject*>* results = nullptr;
};

} // namespace coreplayer
