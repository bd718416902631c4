#pragma once

// The edges bounding one fill style of a mesh and what they become: a
// plane sweep along x cuts the filled area, under the fill's rule, into
// vertical-sided trapezoids linked into horizontal chains; each chain gets
// corner vertices at every vertex build and is triangulated as an
// x-monotone polygon over the mesh's flattened points.

#include <cstdint>

#include "player/gpu/tess/GpuArray.h"
#include "player/gpu/tess/GpuEdge.h"
#include "player/gpu/tess/GpuSweepEvent.h"
#include "player/gpu/tess/GpuTrapezoid.h"

namespace coreplayer {

class GpuShapeMesh;

class GpuFillPath {
public:
    static constexpr int kCacheSlots = 16;
    static constexpr uint32_t kEventsPerEdge = 8;
    static constexpr uint32_t kInitialActiveEdges = 256;

    // styleIndex is 1-based.
    GpuFillPath(GpuShapeMesh& mesh, int32_t styleIndex, bool evenOdd);
    GpuFillPath(const GpuFillPath&) = delete;
    GpuFillPath& operator=(const GpuFillPath&) = delete;

    int32_t styleIndex() const { return m_styleIndex; }
    bool evenOdd() const { return m_evenOdd; }
    GpuArray<uint32_t>& edges() { return m_edges; }
    const GpuArray<GpuTrapezoid>& trapezoids() const { return m_trapezoids; }
    GpuArray<GpuTrapezoid>& trapezoids() { return m_trapezoids; }
    // Vertex indices, three per triangle.
    const GpuArray<uint16_t>& triangles() const { return m_triangles; }
    GpuArray<uint16_t>& triangles() { return m_triangles; }

    // False when there are no edges or no memory for the events.
    bool sweep();
    // Appends the chains' corner vertices to the mesh's positions.
    void layoutCorners();
    void triangulate();
    // The kept arrays trimmed to their counts.
    void shrink();

private:
    struct CacheEntry {
        uint32_t first = 0, second = 0;
        int count = -1;
        GpuPointF points[GpuEdge::kMaxIntersections];
    };

    // Sweep.
    const GpuEdge& edgeAt(uint32_t index) const;
    bool before(const GpuSweepEvent& p, const GpuSweepEvent& q) const;
    void pushEvent(const GpuSweepEvent& e);
    GpuSweepEvent popEvent();
    void pushEdgeEvents(uint32_t edge);
    void popDuplicateCrossings(const GpuSweepEvent& e);
    const CacheEntry& crossings(uint32_t first, uint32_t second);
    void testCrossing(uint32_t upper, uint32_t lower);
    void pushCrossing(const GpuActiveEdge& upper, const GpuActiveEdge& lower, float x, int32_t y);
    void advanceColumn(float x);
    void updateActiveEdges(int32_t middleX, int32_t right);
    void resortActiveEdges();
    void emitTrapezoids(int32_t left, int32_t right);
    void emitTrapezoid(const GpuActiveEdge& upper, const GpuActiveEdge& lower, int32_t left, int32_t right);
    void linkColumn(uint32_t columnStart);
    bool continues(uint32_t from, uint32_t into) const;
    int32_t findActive(uint32_t edge) const;
    void handleEnd(const GpuSweepEvent& e);
    void handleCrossing(const GpuSweepEvent& e);
    void handleStart(const GpuSweepEvent& e);

    // Triangulation.
    void appendEdgePoints(GpuArray<uint16_t>& chain, uint32_t edge, int32_t xLeft, int32_t yLeft);
    void triangulateChain(uint32_t start);
    void triangulatePolygon(const GpuArray<uint16_t>& lower, const GpuArray<uint16_t>& upper);
    void fixRightSide(const GpuTrapezoid& last, uint32_t edge, uint16_t corner, bool upper);
    void emit(uint16_t a, uint16_t b, uint16_t c);

    GpuShapeMesh& m_mesh;
    int32_t m_styleIndex;
    bool m_evenOdd;
    GpuArray<uint32_t> m_edges;
    GpuArray<GpuTrapezoid> m_trapezoids;
    GpuArray<uint16_t> m_triangles;
    CacheEntry m_cache[kCacheSlots];

    // State of one sweep.
    GpuArray<GpuSweepEvent> m_events;
    GpuArray<GpuActiveEdge> m_active;
    float m_sweepX = 0;
    float m_previousX = 0;
    uint32_t m_previousColumnStart = 0;
    uint32_t m_previousColumnEnd = 0;
};

} // namespace coreplayer
