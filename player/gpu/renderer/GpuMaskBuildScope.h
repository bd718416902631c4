#pragma once

// Meshes built into a mask only mark where the shape is: while the scope
// lasts every fill the builder takes is one, under the non-zero rule, and
// lines are left out.

#include "player/gpu/tess/GpuShapeBuilder.h"

namespace coreplayer {

class GpuMaskBuildScope {
public:
    GpuMaskBuildScope(GpuShapeBuilder& builder, bool mask) : m_builder(builder), m_mask(mask)
    {
        if (!mask)
            return;
        builder.setSingleFill(true);
        builder.setWindingOverride(true, false);
    }
    ~GpuMaskBuildScope()
    {
        if (!m_mask)
            return;
        m_builder.setSingleFill(false);
        m_builder.setWindingOverride(false, true);
    }
    GpuMaskBuildScope(const GpuMaskBuildScope&) = delete;
    GpuMaskBuildScope& operator=(const GpuMaskBuildScope&) = delete;

private:
    GpuShapeBuilder& m_builder;
    const bool m_mask;
};

} // namespace coreplayer
