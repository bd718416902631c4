#pragma once

// Turns path commands into a GpuShapeMesh: the path is cut into oriented,
// monotone edges, each filed under the fill paths on its two sides and the
// line path of its line style; joins between consecutive stroked segments
// are recorded and the open ends of unclosed stroked subpaths flagged for
// caps. One builder serves every shape of its renderer, one at a time:
// shape records, glyph outlines, drawing lists, masks and morph replays.
//
// Coordinates are twips. Style indices count from 1, 0 selects none; the
// caller keeps them within the styles it attaches.

#include <cstdint>
#include <memory>

#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer {

class GpuShapeBuilder {
public:
    GpuShapeBuilder() = default;
    virtual ~GpuShapeBuilder();
    GpuShapeBuilder(const GpuShapeBuilder&) = delete;
    GpuShapeBuilder& operator=(const GpuShapeBuilder&) = delete;

    // A new mesh with empty entries for the styles; a mesh begun before
    // and not finished is dropped.
    virtual void begin(uint32_t fillCount, uint32_t lineCount);
    // The mesh with its fill paths swept, handed over; null without a
    // begin.
    virtual std::unique_ptr<GpuShapeMesh> finish();
    // fill0 lies left of the path, fill1 right of it.
    virtual void setFill0(uint32_t index, bool evenOdd);
    virtual void setFill1(uint32_t index, bool evenOdd);
    virtual void setLine(uint32_t index);
    virtual void moveTo(int32_t x, int32_t y);
    virtual void lineTo(int32_t x, int32_t y);
    virtual void curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);

    // Settings kept until changed.
    // Coordinates may pass 16 bits: curves split with 64-bit differences.
    virtual void setWide(bool wide) { m_wide = wide; }
    // Masks: every fill becomes style 1 and lines are ignored.
    virtual void setSingleFill(bool singleFill) { m_singleFill = singleFill; }
    // With singleFill, evenOdd replaces the rule given with each fill.
    virtual void setWindingOverride(bool override, bool evenOdd);
    // Meshes built now draw from client memory.
    virtual void setImmediate(bool immediate) { m_immediate = immediate; }

    bool building() const { return m_mesh != nullptr; }

private:
    struct Point {
        int32_t x = 0, y = 0;
        bool operator==(const Point&) const = default;
    };

    void setFill(uint32_t& side, GpuFillPath*& path, uint32_t index, bool evenOdd);
    void recordJoin(Point before, Point after);
    void emitPending();
    void flushPending();
    void closeLineSubpath();
    void addEdge(GpuEdge edge);
    void fileEdge(GpuEdge& edge);

    std::unique_ptr<GpuShapeMesh> m_mesh;
    uint32_t m_fill0 = 0;
    uint32_t m_fill1 = 0;
    uint32_t m_line = 0;
    GpuFillPath* m_fill0Path = nullptr;
    GpuFillPath* m_fill1Path = nullptr;
    GpuLinePath* m_linePath = nullptr;
    Point m_pen;
    Point m_curveStart;
    // A pending line's start; a pending curve's control point.
    Point m_segmentStart;
    Point m_subpathStart;
    // The point after the subpath's start on its first segment: the
    // outgoing tangent of the join that closes it.
    Point m_firstTangentPoint;
    bool m_pendingIsLine = false;
    bool m_noPending = true;
    uint16_t m_segmentFlags = GpuEdge::kOpensSubpath;
    // The mesh's first edge of the current subpath.
    uint32_t m_subpathFirstEdge = 0;
    bool m_singleFill = false;
    bool m_windingOverride = false;
    bool m_overrideEvenOdd = true;
    bool m_immediate = false;
    bool m_wide = false;
};

} // namespace coreplayer
