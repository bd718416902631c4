#include "player/display/DrawingGeometryReplay.h"

#include "player/display/GraphicsCommandList.h"
#include "player/display/PathReplay.h"
#include "player/display/TriangleList.h"
#include "player/display/TriangleListReplay.h"

namespace coreplayer {

void DrawingGeometryReplay::emitPath(const PathStorage& store, const uint8_t* record, GpuPathSink& sink,
                                     const DrawingGeometryStyle& style)
{
    const bool evenOdd = recordField<int32_t>(record, 20) == kEvenOddWinding;
    // Every stored path starts after a move to (0, 0), its own or the one
    // that ends the path before it.
    SPOINT last;
    replayPath(store, sink, PathRange::ofRecord(record), m_version, PathReplayStyle{style.fillIndex, style.strokeIndex, evenOdd},
               last);
}

void DrawingGeometryReplay::emitTriangles(const PathStorage& store, const uint8_t* record, GpuPathSink& sink,
                                          const DrawingGeometryStyle& style)
{
    replayTriangles(store, TriangleRange::ofRecord(record), sink, style.fill, *style.fills, false);
}

} // namespace coreplayer
