#pragma once

// What the GL renderer's side of the display code hands back as a mesh:
// every mesh it tessellates draws itself through the renderer, so that
// the display code keeps them without knowing their kind.

#include "player/gpu/GpuDrawing.h"

namespace coreplayer {

class GLRenderer;
struct GpuDrawState;
struct GpuScale9;

class GpuDrawableMesh : public GpuMesh {
public:
    // ratio: a morph's position between its outlines, 0 to 1; other meshes
    // ignore it.
    virtual void draw(GLRenderer& renderer, const GpuDrawState& state, const GpuScale9* scale9, float ratio) = 0;
};

} // namespace coreplayer
