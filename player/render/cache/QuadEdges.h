#pragma once

// A four-cornered area, or any closed polygon, (device sub-pixels) as the
// edges of one fill.

#include <cstdint>

#include "player/geom/SPoint.h"

namespace coreplayer {

class RColor;
struct REdge;

// Fills the edges (room for four) of the quad through the corners in
// order, leaving out level sides; answers how many it made.
int32_t quadToEdges(const SPOINT corners[4], RColor* fill, REdge* edges);
// The same for count corners (room for count edges).
int32_t polygonToEdges(const SPOINT* corners, int32_t count, RColor* fill, REdge* edges);

} // namespace coreplayer
