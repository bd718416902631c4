/*
 * Declares a filter whose single pass is set up, given its shader code and then its uniforms
 * through the GpuFilter overrides.
 */
#pragma once

// The colour matrix as one pass over unpremultiplied colour.

#include "player/gpu/filters/GpuFilter.h"

namespace coreplayer {

class GpuColorMatrixFilter final : public GpuFilter {
public:
    static constexpr uint32_t kPassKey = 257;

    using GpuFilter::GpuFilter;

protected:
    // The count ignores both rectangles, as the matrix reads no neighbouring pixels and needs no
    // padding or scaling pass.
    int32_t passCount(const SRECT&, const FilterRectF&) override { return 1; }
    void setupPass(int32_t index, const SRECT& currentRect, const SRECT& inputRect, GpuFilterPass& pass) override;
    void emitFragment(int32_t index, ShaderSourceBase& builder) override;
    void setUniforms(int32_t index, const GpuFilterPass& pass, GlProgramBase& program, float texelW0, float texelH0,
                     float texelW, float texelH) override;
};

} // namespace coreplayer
