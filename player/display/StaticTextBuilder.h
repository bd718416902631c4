#pragma once

// The text library's builder of a static text node's drawing: the display
// layer cannot name the text folders, so the text library installs it. It
// builds into the edges and fills given, which become the node's; given the
// GPU, it draws through it instead and builds nothing.

namespace coreplayer {

class GpuDrawing;
class RColor;
class RasterContext;
class SObject;
struct REdge;
struct RenderTransform;

using StaticTextBuilder = void (*)(SObject& node, RasterContext* context, const RenderTransform& transform,
                                   bool geometryOnly, GpuDrawing* gpu, REdge*& edges, RColor*& fills);

// Null leaves static text undrawn.
void installStaticTextBuilder(StaticTextBuilder builder);
StaticTextBuilder installedStaticTextBuilder();

} // namespace coreplayer
