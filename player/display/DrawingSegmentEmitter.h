#pragma once

// The software side of replaying a drawing list, one segment at a time:
// each line or quadratic is carried to device units by the drawing's matrix
// for the fill's edge builder and the line stroker, and, under a scale-9
// grid, through the grid's mapping for the mapped builder and stroker as
// well. Cubics arrive as quadratic pieces fine enough for the device. The
// replay that walks the records decides when fills open and close and when
// strokes end; this keeps the pens and starts each stroke at its first
// segment.

#include <cstdint>

#include "player/geom/Curve.h"
#include "player/geom/Matrix.h"

namespace coreplayer {

class EdgeBuilder;
class LineStroker;
class RColor;
struct Scale9Mapping;

// Where the outline pieces of a fill go: its edge builder.
class CurveSink {
public:
    virtual ~CurveSink() = default;
    virtual void addCurve(const CURVE& curve) = 0;
};

// A fill's edge builder as a curve sink.
class EdgeBuilderSink : public CurveSink {
public:
    explicit EdgeBuilderSink(EdgeBuilder& builder) : m_builder(builder) {}
    void addCurve(const CURVE& curve) override;

private:
    EdgeBuilder& m_builder;
};

class DrawingSegmentEmitter {
public:
    // The line flag the stroker must not see from a drawing's line style.
    static constexpr uint32_t kStrokerReservedFlag = 0x8;

    // The mapped pair is used only with a scale-9 mapping.
    struct Targets {
        CurveSink* fill = nullptr;
        CurveSink* mappedFill = nullptr;
        LineStroker* stroker = nullptr;
        LineStroker* mappedStroker = nullptr;
    };
    struct LineStyle {
        // Device units, from lineWidth.
        int32_t width = 1;
        int32_t mappedWidth = 1;
        uint32_t flags = 0;
        int32_t miterLimit = 0;
        RColor* fill = nullptr;
    };

    // matrix: the drawing's space to device units; antialiasFactor: device
    // units per pixel, also the tolerance of cubic pieces.
    DrawingSegmentEmitter(const MATRIX& matrix, const Scale9Mapping* mapping, const Targets& targets, int32_t antialiasFactor);

    // A line style's width (twips) in device units by its scale mode: a
    // scale-9 mapping or a drawing recorded for reading back scales it as a
    // normal line; never below 1.
    static void lineWidth(const Scale9Mapping* mapping, int32_t width, uint32_t lineFlags, const MATRIX& matrix,
                          int32_t antialiasFactor, bool recording, int32_t& outWidth, int32_t& outMappedWidth);

    // The pen and the subpath start, in the drawing's space.
    void moveTo(const SPOINT& point);
    // Segments from now on are stroked; the stroke starts with the first.
    void setLine(const LineStyle& style);
    // Finishes the stroke in progress; nothing is stroked from now on.
    void endLine();
    void setFillActive(bool active);
    bool fillActive() const { return m_fillActive; }
    bool fillReceivedEdges() const { return m_fillReceivedEdges; }

    // A line (no control) or quadratic from the pen; answers whether it ends
    // on the subpath start.
    bool emitSegment(const SPOINT* control, const SPOINT& anchor, bool updatePen, bool skipStroke);
    void emitCubic(const SPOINT& control1, const SPOINT& control2, const SPOINT& anchor);
    // A fill's line back to the subpath start, not stroked.
    void closeSubpath();
    // Ends the stroke in progress; the next segment starts another.
    void finishStroke();

    const SPOINT& pen() const { return m_pen; }
    const SPOINT& mappedPen() const { return m_mappedPen; }

private:
    void toDevice(const SPOINT& point, SPOINT& device, SPOINT& mapped) const;
    void startStroke();
    static CURVE segment(const SPOINT& from, const SPOINT* control, const SPOINT& to);

    const MATRIX m_matrix;
    const Scale9Mapping* m_mapping;
    Targets m_targets;
    int32_t m_antialiasFactor;
    // The pen in the drawing's space, and carried to device units.
    SPOINT m_sourcePen;
    SPOINT m_pen;
    SPOINT m_mappedPen;
    SPOINT m_start;
    bool m_fillActive = false;
    bool m_fillReceivedEdges = false;
    bool m_lineActive = false;
    bool m_strokeStarted = false;
    LineStyle m_line;
};

} // namespace coreplayer
