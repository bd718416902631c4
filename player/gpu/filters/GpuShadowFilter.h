#pragma once

// Drop shadow, glow, bevel and the gradient glow and bevel: the object
// copied into the scratch target inside a transparent frame, its alpha
// (or its inverse, for inner shadows) blurred as the blur filter blurs, and
// one pass that composites the shifted blur with the copy. The kinds share
// every pass and differ in the composite's code.

#include "player/gpu/filters/GpuBlurPlan.h"
#include "player/gpu/filters/GpuFilter.h"

namespace coreplayer {

class GpuShadowFilter final : public GpuFilter {
public:
    static constexpr uint32_t kCopyKey = 267;
    static constexpr uint32_t kAlphaKey = 268;
    static constexpr uint32_t kDownsampleKey = 269;
    static constexpr uint32_t kSeparableKey = 270;
    static constexpr uint32_t kCompositeKey = 271;

    struct Margins {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };

    using GpuFilter::GpuFilter;

    // Of the last apply.
    float offsetX() const { return m_offsetX; }
    float offsetY() const { return m_offsetY; }
    const Margins& margins() const { return m_margins; }

protected:
    int32_t passCount(const SRECT& inputRect, const FilterRectF& outputRect) override;
    void setupPass(int32_t index, const SRECT& currentRect, const SRECT& inputRect, GpuFilterPass& pass) override;
    void emitFragment(int32_t index, ShaderSourceBase& builder) override;
    void setUniforms(int32_t index, const GpuFilterPass& pass, GlProgramBase& program, float texelW0, float texelH0,
                     float texelW, float texelH) override;
    void afterPass(int32_t index) override;

private:
    bool isGradient() const;
    bool bevelLike() const;
    // Inner shadows other than the gradient glow blur the inverse alpha,
    // which is white outside the object.
    bool invertsAlpha() const;
    uint32_t keyBits() const;
    void setBorderColour(GpuFilterPass& pass) const;
    void setupCopy(const SRECT& inputRect, GpuFilterPass& pass);
    void setupAlpha(const SRECT& currentRect, GpuFilterPass& pass) const;
    void setupComposite(const SRECT& currentRect, GpuFilterPass& pass);
    void emitComposite(ShaderSourceBase& builder) const;
    const char* compositeLine() const;
    void setCompositeUniforms(GlProgramBase& program, float texelW, float texelH);
    void computeMargins();

    BlurAxis m_x;
    BlurAxis m_y;
    int32_t m_stepsLeftX = 0;
    int32_t m_stepsLeftY = 0;
    int32_t m_quality = 0;
    int32_t m_passes = 0;
    FilterRectF m_copied;
    int32_t m_inputWidth = 0;
    int32_t m_inputHeight = 0;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    SRECT m_blurred;
    Margins m_margins;
    bool m_rampBound = false;
};

} // namespace coreplayer
