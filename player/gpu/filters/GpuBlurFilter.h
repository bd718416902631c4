#pragma once

// The blur: a copy with a transparent border, halvings down to a radius of
// at most 4, a horizontal and a vertical pass, and a linear scale back up
// to the output grown by the radius.

#include "player/gpu/filters/GpuBlurPlan.h"
#include "player/gpu/filters/GpuFilter.h"

namespace coreplayer {

class GpuBlurFilter final : public GpuFilter {
public:
    static constexpr uint32_t kCopyKey = 260;
    static constexpr uint32_t kInputKey = 261;
    static constexpr uint32_t kDownsampleKey = 262;
    static constexpr uint32_t kSeparableKey = 263;
    static constexpr uint32_t kUpscaleKey = 264;
    static constexpr uint32_t kTapKey = 65536;

    using GpuFilter::GpuFilter;

    const BlurAxis& axisX() const { return m_x; }
    const BlurAxis& axisY() const { return m_y; }

protected:
    int32_t passCount(const SRECT& inputRect, const FilterRectF& outputRect) override;
    void setupPass(int32_t index, const SRECT& currentRect, const SRECT& inputRect, GpuFilterPass& pass) override;
    void emitFragment(int32_t index, ShaderSourceBase& builder) override;
    void setUniforms(int32_t index, const GpuFilterPass& pass, GlProgramBase& program, float texelW0, float texelH0,
                     float texelW, float texelH) override;

private:
    float m_outputWidth = 0.0f;
    float m_outputHeight = 0.0f;
    int32_t m_stepsLeftX = 0;
    int32_t m_stepsLeftY = 0;
    BlurAxis m_x;
    BlurAxis m_y;
    int32_t m_quality = 0;
    int32_t m_passes = 0;
};

// The pass shapes the blur and the shadow family share.
namespace blurpasses {

// The whole rectangle onto itself, its border strips cleared.
void sameRect(const SRECT& rect, GpuFilterPass& pass);
// One halving on each axis with steps left; the last one adds the border.
void downsample(const SRECT& currentRect, int32_t& stepsLeftX, int32_t& stepsLeftY, GpuFilterPass& pass);
// The bordered blur scaled back to the output grown by the radii.
void upscale(const SRECT& currentRect, const BlurAxis& x, const BlurAxis& y, float outputWidth, float outputHeight,
             GpuFilterPass& pass);

} // namespace blurpasses

} // namespace coreplayer
