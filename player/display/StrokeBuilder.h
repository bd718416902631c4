#pragma once

// Draws lines by turning each stroked subpath into the closed outline of
// its stroke, straight edges and quadratics filled by the non-zero rule
// with the line's fill: widths, pixel hinting on the anti-aliasing grid,
// hairlines of one to three units, round, bevel and miter joins (the
// miter cut at its limit) and round, flat and square caps. One builder
// serves every stroke of a build; each subpath is begun with
// setLineStyle and ended with finishStroke.

#include <cstdint>

#include "player/display/EdgeBuilder.h"
#include "player/display/LineStroker.h"

namespace coreplayer {

class StrokeBuilder : public EdgeBuilder, public LineStroker {
public:
    // Line style flags.
    static constexpr uint32_t kPixelHinting = 0x1;
    static constexpr uint32_t kJoinMask = 0x30;
    static constexpr uint32_t kRoundJoin = 0x00;
    static constexpr uint32_t kBevelJoin = 0x10;
    static constexpr uint32_t kMiterJoin = 0x20;
    static constexpr uint32_t kStartCapShift = 6;
    static constexpr uint32_t kEndCapShift = 8;
    static constexpr uint32_t kNoClose = 0x400;
    // A cap's two bits.
    enum Cap : uint32_t { kRoundCap = 0, kNoCap = 1, kSquareCap = 2 };

    // factor is the anti-aliasing factor of the raster context the edges
    // are built for (1 when none): the thinnest line and the hinting grid.
    StrokeBuilder(CorePlayer* player, DisplayList* displayList, REdge** edgeChain, int32_t factor);

    // A drawing recorded for a read-back keeps its lines as they were
    // drawn: each segment becomes an edge of the line's fill, a line
    // path's edge tagged with the line's width.
    void setCentreLinesOnly(bool on) { m_centreLinesOnly = on; }

    void setLineFlags(uint32_t flags, int32_t miterLimit) override;
    void setLineStyle(int32_t width, RColor* fill) override;
    void addSegment(const CURVE& segment) override;
    void finishStroke() override;

private:
    // The two sides of a stroke and its centre line.
    enum Side { kPlus = 0, kCentre = 1, kMinus = 2 };
    struct SidePoints {
        SPOINT at[3];
    };
    // Offset segments of both sides, running forwards, kept for miters.
    struct OffsetPair {
        CURVE plus;
        CURVE minus;
    };

    bool hintsToGrid() const;
    bool isOutlined() const;
    CURVE snappedToGrid(const CURVE& segment) const;
    CURVE alignedToPixels(const CURVE& segment) const;

    void addHairCurve(const CURVE& curve);
    void addHairPiece(const CURVE& piece);
    void addThickSegment(const CURVE& segment);
    void joinHairline(const SidePoints& start, const SidePoints& end);
    void joinThick(const SidePoints& start, const SidePoints& end, const OffsetPair& pair);
    void addRoundJoin(const SidePoints& start);
    void addMiter(const CURVE& previous, const CURVE& next, const SPOINT& centre, Side side);
    void addRoundArc(const SPOINT& from, const SPOINT& to, const SPOINT& centre);
    void addSquareCap(const SPOINT& from, const SPOINT& to);
    void addCap(uint32_t cap, const SPOINT& from, const SPOINT& to, const SPOINT& centre);
    void closeSubpath();
    void capSubpath();
    void addLine(const SPOINT& from, const SPOINT& to);
    // Runs through the points in order, or backwards on the plus side.
    void addPolyline(const SPOINT* points, int32_t count, Side side);

    int32_t m_factor;
    bool m_centreLinesOnly = false;
    RColor* m_lineFill = nullptr;
    bool m_thick = false;
    int32_t m_width = 0;
    bool m_hasPrevious = false;
    SidePoints m_first;
    SidePoints m_last;
    uint32_t m_flags = 0;
    // 8.8: 256 is a limit of once the width.
    uint32_t m_miterLimit = 0;
    OffsetPair m_previous;
    OffsetPair m_firstPair;
    int32_t m_depth = 0;
};

} // namespace coreplayer
