#pragma once

// Records the paired commands of a morph shape once, between begin and
// take, into the command stream a morph mesh replays at each ratio through
// the renderer's shape builder. Outside a recording every operation does
// nothing.

#include <cstdint>
#include <memory>

#include "player/gpu/tess/GpuMorphCommands.h"

namespace coreplayer {

class GpuShapeBuilder;

class GpuMorphRecorder {
public:
    explicit GpuMorphRecorder(GpuShapeBuilder& builder) : m_builder(builder) {}
    GpuMorphRecorder(const GpuMorphRecorder&) = delete;
    GpuMorphRecorder& operator=(const GpuMorphRecorder&) = delete;

    // The builder the commands are replayed into.
    GpuShapeBuilder& builder() const { return m_builder; }
    // Forwarded to the builder: the replays build with it.
    void setWide(bool wide);

    // A recording begun before and not taken is dropped.
    void begin(uint32_t fillCount, uint32_t lineCount);
    // The commands recorded, trimmed, handed over; null outside a recording.
    std::unique_ptr<GpuMorphCommands> take();

    void setFill0(uint32_t index);
    void setFill1(uint32_t index);
    void setLine(uint32_t index);
    void moveTo(GpuMorphPoint start, GpuMorphPoint end);
    void lineTo(GpuMorphPoint start, GpuMorphPoint end);
    void curveTo(const GpuMorphEdge& start, const GpuMorphEdge& end);

private:
    GpuShapeBuilder& m_builder;
    std::unique_ptr<GpuMorphCommands> m_commands;
};

} // namespace coreplayer
