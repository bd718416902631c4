#pragma once

// A command range of a drawing's PathStorage replayed for the GPU
// tessellator in path units: the fill is switched on for subpaths that
// can be filled (a line or curve followed at once by another) and off for
// the rest, and a filled subpath that ends away from its start is closed
// with its stroke switched off for the closing line.

#include <cstdint>

#include "player/display/PathCommandWalk.h"
#include "player/geom/SPoint.h"

namespace coreplayer {

class GpuPathSink;
class PathStorage;

struct PathReplayStyle {
    // Indices in the sink's batch, 0 for none.
    int32_t fill = 0;
    int32_t line = 0;
    bool evenOdd = false;
};

// The fill goes on as sink.setFill(fill, evenOdd) and off as
// sink.setFill(0, true). last: the pen before the range, and after it.
void replayPath(const PathStorage& storage, GpuPathSink& sink, const PathRange& range, int32_t swfVersion,
                const PathReplayStyle& style, SPOINT& last);

} // namespace coreplayer
