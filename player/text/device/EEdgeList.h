#pragma once

// What a text device draws into for the software renderer: edges for the
// scan converter and the colour records they fill with, each colour once.

#include "player/render/raster/REdge.h"

namespace coreplayer {

class CorePlayer;
class RColor;

struct EEdgeList {
    REdge* edges = nullptr;
    RColor* colors = nullptr;

    // Frees every edge and colour record; the list ends empty.
    void clear(CorePlayer& player);
    bool hasAny() const { return edges || colors; }
};

} // namespace coreplayer
