#pragma once

// Replays a drawing list for the GPU renderer: segments, fills and strokes go
// through the tessellator's path sink in batches, each batch ending in a mesh
// holder that owns the batch's fill and stroke objects. Batches are cut where
// a path or triangles record needs a path of its own, where a fill changes
// under a stroke, and every few hundred stroke moves or fill changes so that
// no path handed to the tessellator grows without bound.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/gpu/GpuPathSink.h"

namespace coreplayer {

class GraphicsCommandList;
class PathStorage;

// What a path or triangles record is drawn with: the batch's fill and
// stroke by their index (0 for none), the fill itself, and the batch's
// fills, to which textured triangles add their own.
struct DrawingGeometryStyle {
    int32_t fillIndex = 0;
    int32_t strokeIndex = 0;
    const GpuFill* fill = nullptr;
    std::vector<std::unique_ptr<GpuFill>>* fills = nullptr;
};

// Draws the stored arrays of a path or triangles record into the sink.
class DrawingGeometryEmitter {
public:
    virtual ~DrawingGeometryEmitter() = default;
    virtual void emitPath(const PathStorage& store, const uint8_t* pathRecord, GpuPathSink& sink,
                          const DrawingGeometryStyle& style) = 0;
    virtual void emitTriangles(const PathStorage& store, const uint8_t* trianglesRecord, GpuPathSink& sink,
                               const DrawingGeometryStyle& style) = 0;
};

class GpuDrawingConverter {
public:
    // A batch is cut once it holds more than this many moves of an unfilled
    // stroke, or fill changes.
    static constexpr int32_t kMaxStrokeMoves = 512;
    static constexpr int32_t kMaxFillChanges = 511;

    static GpuMeshList convert(const GraphicsCommandList& list, GpuPathSink& sink, DrawingGeometryEmitter& emitter);

    // From a fill record of any kind; shaders draw as a placeholder colour.
    static std::unique_ptr<GpuFill> makeFill(const uint8_t* fillRecord);
    // lineFillRecord, when given, fills the stroke instead of its colour.
    static std::unique_ptr<GpuStroke> makeStroke(const uint8_t* lineStyleRecord, const uint8_t* lineFillRecord);

private:
    GpuDrawingConverter(GpuPathSink& sink, DrawingGeometryEmitter& emitter) : m_sink(sink), m_emitter(emitter) {}
    GpuMeshList run(const GraphicsCommandList& list);

    struct Point {
        int32_t x = 0;
        int32_t y = 0;
        bool operator==(const Point&) const = default;
    };

    void moveTo(const uint8_t* record);
    void lineOrCurve(const uint8_t* record);
    void cubicTo(const uint8_t* record);
    void lineStyle(const uint8_t* record);
    void endFill();
    void fill(const uint8_t* record);
    void geometry(const GraphicsCommandList& list, const uint8_t* record, const uint8_t* previous);

    void openPath();
    void flush();
    void leaveGeometryPhase();
    void closeSubpath();
    void moveToLast();
    void addFill(const uint8_t* record);
    void addStroke();
    void reAddFill();
    void reAddStroke();

    GpuPathSink& m_sink;
    DrawingGeometryEmitter& m_emitter;
    GpuMeshList m_result;
    std::vector<std::unique_ptr<GpuFill>> m_fills;
    std::vector<std::unique_ptr<GpuStroke>> m_strokes;
    // The batch's objects of the current fill and stroke, 0 while the batch has none.
    int32_t m_fillIndex = 0;
    int32_t m_strokeIndex = 0;
    const uint8_t* m_fill = nullptr;
    const uint8_t* m_line = nullptr;
    const uint8_t* m_lineFill = nullptr;
    // Set after a path or triangles record: the next segment needs a new batch.
    bool m_afterGeometry = false;
    bool m_pendingClose = false;
    int32_t m_counter = 0;
    Point m_start;
    Point m_last;
};

} // namespace coreplayer
