#pragma once

// The paired path commands of a morph shape, recorded once as a compact
// stream and replayed into a shape builder at each ratio between the start
// and the end shape. Each operation is a byte; a style operation is followed
// by its index (one byte below 256, else four, little-endian); a move or a
// line takes four coordinates (start x, y, end x, y), a curve eight (the
// start's control and anchor, then the end's).

#include <cstdint>

#include "player/gpu/tess/GpuArray.h"

namespace coreplayer {

class GpuShapeBuilder;

struct GpuMorphPoint {
    int32_t x = 0, y = 0;
};

// One edge of either shape: a control point and an anchor.
struct GpuMorphEdge {
    GpuMorphPoint control, anchor;
};

class GpuMorphCommands {
public:
    enum Operation : uint8_t {
        kMove = 0,
        kLineTo = 1,
        kCurveTo = 2,
        kFill0 = 3,
        kFill1 = 4,
        kLine = 5,
        kWideFill0 = 6,
        kWideFill1 = 7,
        kWideLine = 8,
    };
    // Indices from here take the four-byte form.
    static constexpr uint32_t kWideIndex = 256;

    GpuMorphCommands(uint32_t fillCount, uint32_t lineCount) : m_fillCount(fillCount), m_lineCount(lineCount) {}

    // The style counts the shape was begun with.
    uint32_t fillCount() const { return m_fillCount; }
    uint32_t lineCount() const { return m_lineCount; }
    const GpuArray<uint8_t>& operations() const { return m_operations; }
    const GpuArray<int32_t>& coordinates() const { return m_coordinates; }

    void addMove(GpuMorphPoint start, GpuMorphPoint end);
    void addLine(GpuMorphPoint start, GpuMorphPoint end);
    void addCurve(const GpuMorphEdge& start, const GpuMorphEdge& end);
    // kFill0, kFill1 or kLine.
    void addStyle(Operation operation, uint32_t index);

    // The commands at ratio (0 the start shape, 1 the end) into a builder
    // already begun. Unknown operation bytes are skipped one at a time; a
    // stream cut short ends the replay.
    void replay(GpuShapeBuilder& builder, float ratio) const;

    // By capacities.
    uint32_t memorySize() const { return 4 * m_coordinates.capacity() + m_operations.capacity(); }

    void shrink();

private:
    class Replay;

    void addPoints(const GpuMorphPoint* points, uint32_t count);

    uint32_t m_fillCount;
    uint32_t m_lineCount;
    GpuArray<uint8_t> m_operations;
    GpuArray<int32_t> m_coordinates;
};

} // namespace coreplayer
