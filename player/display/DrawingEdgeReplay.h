#pragma once

// A script drawing replayed for the software rasterizer: its records, in
// order, open and close fills and start and end strokes, and their segments
// become the display object's edges and fills. A fill's outline starts at
// the pen, so that segments drawn before it stay out of it; a fill that is
// never ended, or that a move, another fill or the end of the list
// interrupts, is closed back to where its subpath began; paths and triangle lists get fill and
// line colours of their own, so that their edges neither cancel nor add to
// the segments' under the fill rule. Under a scale-9 grid every outline is
// built twice, tagged as a shape's: as drawn and through the grid. A clip
// layer's drawing is one clip fill without strokes.

#include <cstdint>

#include "player/display/DrawingFills.h"
#include "player/display/DrawingSegmentEmitter.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/PathEdges.h"
#include "player/display/StrokeBuilder.h"
#include "player/display/TriangleListDrawing.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"

namespace coreplayer {

class CorePlayer;
class DisplayList;
class GraphicsCommandList;
class RColor;
class RasterContext;
struct REdge;
struct Scale9Mapping;

class DrawingEdgeReplay : private TriangleFillOwner {
public:
    struct Settings {
        // The drawing's space (twips) to device units.
        MATRIX matrix;
        const ColorTransform* colorTransform = nullptr;
        const Scale9Mapping* mapping = nullptr;
        // Paints the fills; null builds outlines that nothing paints.
        RasterContext* context = nullptr;
        DisplayList* displayList = nullptr;
        // Device units per pixel.
        int32_t antialiasFactor = 1;
        // The drawing's: whether its paths draw cubics.
        int32_t swfVersion = 0;
        // Strokes are left out (masks).
        bool fillsOnly = false;
        bool clipLayer = false;
        // The display list records the drawing for a read-back: line widths
        // scale as normal lines.
        bool recording = false;
    };

    // Edges and fills are prepended to the chains, which the caller owns.
    DrawingEdgeReplay(CorePlayer* player, REdge** edges, RColor** fills, const Settings& settings);

    void replay(const GraphicsCommandList& list);

private:
    // Carries a point of the drawing through the scale-9 grid, as the
    // second targets of paths and triangles.
    class GridProjection : public PathProjection {
    public:
        explicit GridProjection(const Scale9Mapping* mapping) : m_mapping(mapping) {}
        FloatPoint project(const FloatPoint& point) const override;

    private:
        const Scale9Mapping* m_mapping;
    };

    void moveTo(const uint8_t* record);
    void segment(const uint8_t* record);
    void lineStyle(const uint8_t* record);
    void endFill();
    void fillRecord(const uint8_t* record);
    void path(const GraphicsCommandList& list, const uint8_t* record);
    void triangles(const GraphicsCommandList& list, const uint8_t* record);

    // The open fill's subpath back to its start, for the fill alone; the pen
    // stays where the drawing left it.
    void closeOpenFill();
    void setBuilderFills(RColor* fill, uint8_t rule);
    bool lineActive() const { return m_lineRecord != nullptr; }
    // A colour of the fill record: the clip fill in a clip layer.
    RColor* makeFillColour(const uint8_t* record);
    // A colour of the current line: its fill record's when it has one.
    RColor* makeLineColour();
    void startLine();
    void setStrokerFlags();
    void setTrianglesFills(RColor* fill);
    // Null without a grid.
    const PathProjection* projection() const { return m_settings.mapping ? &m_projection : nullptr; }

    // TriangleFillOwner: untextured triangles fill with copies of the open fill.
    RasterContext* rasterContext() override { return m_settings.context; }
    RColor* copyFill(RColor& fill) override;
    RColor*& fillChain() override { return *m_fills; }
    int32_t& ordinal() override { return m_colours.ordinal(); }

    RColor** m_fills;
    const RColor* m_firstOldFill;
    Settings m_settings;
    DrawingFills m_colours;
    EdgeBuilder m_fill;
    EdgeBuilder m_mappedFill;
    EdgeBuilderSink m_fillSink;
    EdgeBuilderSink m_mappedFillSink;
    StrokeBuilder m_stroker;
    StrokeBuilder m_mappedStroker;
    DrawingSegmentEmitter m_emitter;
    GridProjection m_projection;

    // The drawing's pen, and whether the open fill's subpath has segments
    // since it started or was last closed.
    SPOINT m_pen;
    bool m_subpathHasSegments = false;
    // The fill record in use and its colour.
    const uint8_t* m_fillRecord = nullptr;
    RColor* m_fillColour = nullptr;
    // The line style in use, and the fill record that fills its strokes.
    const uint8_t* m_lineRecord = nullptr;
    const uint8_t* m_lineFillRecord = nullptr;
    DrawingSegmentEmitter::LineStyle m_line;
    // What a path record continuing the one before it draws with.
    RColor* m_pathFill = nullptr;
    RColor* m_pathLine = nullptr;
    RColor* m_clipFill = nullptr;
};

} // namespace coreplayer
