#pragma once

// A blend group drawn by the GPU. A container whose blend mode is not
// normal draws itself and its children into an offscreen layer, which is
// composed onto what lies below with the mode, and with the group's colour
// transform, when the group ends: the mode belongs to the group, not to
// each child, and alpha and erase children act on the layer. Inside, the
// group's entry of the blend stack reads as a plain layer under a tag of
// its own, so that the content blends with its own modes alone.

#include <cstdint>

#include "player/geom/ColorTransform.h"

namespace coreplayer {

class GpuDrawing;
class RasterContext;
class SObject;
struct RenderTransform;

class GpuBlendGroup {
public:
    // Whether the child's drawing forms a group the GPU composes: a
    // container with a mode from layer to hard light (shader blends are
    // the software's). An alpha group keeps what lies below it wherever it
    // draws nothing, which a layer composed over its whole rectangle would
    // clear: its children blend alone, each in the layer around them.
    static bool formsGroup(const SObject& child, uint8_t mode);

    // Opens the child's layer when its content can show in the frame;
    // transform is the child's, the top entry of its stack the child's own.
    // scale9: a grid maps the child's content. False, with nothing opened,
    // otherwise.
    bool open(GpuDrawing& gpu, const SObject& child, const RenderTransform& parentTransform,
              RenderTransform& transform, const RasterContext& context, bool scale9);
    // Composes an open layer; nothing when none was opened.
    void close();

private:
    GpuDrawing* m_gpu = nullptr;
    uint8_t m_mode = 0;
    // Flags 0: the group has none.
    ColorTransform m_transform;
};

} // namespace coreplayer
