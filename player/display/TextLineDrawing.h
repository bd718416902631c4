#pragma once

// What the node of a text-engine line (kind kTextObject) asks of the text
// code that draws the line: its ink bounds, the device-font glyphs drawn
// straight into the software target at each update, and the drawing the
// node keeps (outline glyphs, glyph runs, the cached surface of device
// glyphs). The node owns it; the text code sets it when it makes the node.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class GpuDrawing;
class RColor;
class RasterContext;
class SObject;
struct REdge;
struct RenderTransform;

class TextLineDrawing {
public:
    virtual ~TextLineDrawing() = default;

    // Twips, in the node's own space; empty without glyphs.
    virtual SRECT localBounds() const = 0;
    // The line's box (twips, own space), which pointer tests hit.
    virtual SRECT logicalBounds() const = 0;
    // Software only, at every update before the node's kept drawing is
    // built or reused; clipped: a clip layer or mask clips the node. What
    // cannot be drawn straight into the target is left to build.
    virtual void drawDirect(SObject& node, RasterContext& context, const RenderTransform& transform, bool clipped) = 0;
    // Edges and fills become the node's, newest first; with the GPU the
    // drawing goes to it instead and nothing is kept.
    virtual void build(SObject& node, RasterContext* context, const RenderTransform& transform, bool geometryOnly,
                       GpuDrawing* gpu, REdge*& edges, RColor*& fills) = 0;
};

} // namespace coreplayer
