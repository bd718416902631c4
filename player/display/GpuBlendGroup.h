#pragma once

// A blend group drawn by the GPU. A container whose blend mode is not
// normal draws itself and its children into an offscreen layer, which is
// composed onto what lies below with the mode, and with the group's colour
// transform, when the group ends: the mode belongs to the group, not to
// each child, and alpha and erase children act on the layer. Inside, the
// group's entry of the blend stack reads as a plain layer under a tag of
// its own, so that the content blends with its own modes alone.
//
// An alpha group keeps what lies below it wherever it draws nothing, where
// its layer is transparent and would clear what it is composed onto: the
// fills of the group's subtree are first drawn as a stencil level of the
// layer below, which the composition heeds, and which goes with the levels
// of the masks around the group.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class GpuDrawing;
class RasterContext;
class SObject;
struct RenderTransform;

class GpuBlendGroup {
public:
    // Whether the child's drawing forms a group the GPU composes: a
    // container with a mode from layer to hard light (shader blends are
    // the software's). An alpha group needs its coverage in a stencil level
    // the stencil can still hold, and drawn where its content is: a grid
    // moves the content away from the fills' own places. Otherwise its
    // children blend alone, each in the layer around them.
    static bool formsGroup(const SObject& child, uint8_t mode, const GpuDrawing& gpu, bool scale9);

    // Opens the child's layer when its content can show in the frame;
    // transform is the child's, the top entry of its stack the child's own.
    // scale9: a grid maps the child's content. False, with nothing opened,
    // otherwise.
    bool open(GpuDrawing& gpu, SObject& child, const RenderTransform& parentTransform, RenderTransform& transform,
              RasterContext& context, bool scale9);
    // Composes an open layer; nothing when none was opened.
    void close();

private:
    // The stencil level of what the child's subtree fills, inside clip.
    static void markCoverage(GpuDrawing& gpu, SObject& child, const RenderTransform& parentTransform,
                             RasterContext& context, const SRECT& clip);
    // transform: the node's own, to the device.
    static void drawCoverage(SObject& node, const RenderTransform& transform, RasterContext& context);

    GpuDrawing* m_gpu = nullptr;
    uint8_t m_mode = 0;
    // Flags 0: the group has none.
    ColorTransform m_transform;
};

} // namespace coreplayer
