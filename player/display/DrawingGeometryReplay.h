#pragma once

// The GPU side of a drawing list's path and triangles records: paths
// replayed with their fill switched by the subpaths that can be filled,
// triangles as closed outlines, textured ones with fills of their own.

#include <cstdint>

#include "player/display/GpuDrawingConverter.h"

namespace coreplayer {

class DrawingGeometryReplay : public DrawingGeometryEmitter {
public:
    // The path records' winding code for even-odd.
    static constexpr int32_t kEvenOddWinding = 1;

    // swfVersion: the drawing's, which decides whether cubics are drawn.
    explicit DrawingGeometryReplay(int32_t swfVersion) : m_version(swfVersion) {}

    void emitPath(const PathStorage& store, const uint8_t* pathRecord, GpuPathSink& sink,
                  const DrawingGeometryStyle& style) override;
    void emitTriangles(const PathStorage& store, const uint8_t* trianglesRecord, GpuPathSink& sink,
                       const DrawingGeometryStyle& style) override;

private:
    const int32_t m_version;
};

} // namespace coreplayer
