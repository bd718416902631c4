#pragma once

// The sweep's events and active edges, and the order both are kept in.

#include <cstdint>

namespace coreplayer {

struct GpuEdge;

struct GpuSweepEvent {
    enum Kind : int32_t { kEnd = 1, kCrossing = 2, kStart = 3 };

    // Crossings fall between integers.
    float x = 0;
    int32_t y = 0;
    int32_t dx = 0, dy = 0;
    int32_t kind = kStart;
    uint32_t edge = 0;
    uint32_t secondEdge = 0;
};

struct GpuActiveEdge {
    // The edge's y at the previous event x, at the current one and halfway.
    int32_t leftY = 0;
    int32_t rightY = 0;
    int32_t middleY = 0;
    int32_t dx = 0, dy = 0;
    int32_t kind = GpuSweepEvent::kStart;
    uint32_t edge = 0;
    uint32_t secondEdge = 0;
};

// Whether p comes first: x (unless ignored), y, kind, slope, then the
// edges' curvature, so that edges leaving one point lie in the order they
// separate.
bool sweepOrderBefore(const GpuSweepEvent& p, const GpuEdge& pEdge, const GpuSweepEvent& q, const GpuEdge& qEdge,
                      bool compareX);

} // namespace coreplayer
