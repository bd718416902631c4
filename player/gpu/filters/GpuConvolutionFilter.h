#pragma once

// The convolution as two passes: the input unpremultiplied (padded with the
// default colour when the edges are not clamped), then the weighted sum of
// each pixel's neighbours, premultiplied again, over the input grown by the
// matrix's half sizes.

#include "player/gpu/filters/GpuFilter.h"

namespace coreplayer {

class GpuConvolutionFilter final : public GpuFilter {
public:
    static constexpr uint32_t kCopyKey = 258;
    static constexpr uint32_t kPadKey = 258 + 65536;
    static constexpr uint32_t kConvolveKey = 259;
    // Matrices this large are not convolved.
    static constexpr int32_t kMaxElements = 36;

    using GpuFilter::GpuFilter;

protected:
    int32_t passCount(const SRECT& inputRect, const FilterRectF& outputRect) override;
    void setupPass(int32_t index, const SRECT& currentRect, const SRECT& inputRect, GpuFilterPass& pass) override;
    void emitFragment(int32_t index, ShaderSourceBase& builder) override;
    void setUniforms(int32_t index, const GpuFilterPass& pass, GlProgramBase& program, float texelW0, float texelH0,
                     float texelW, float texelH) override;

private:
    bool convolves() const;
    uint32_t convolveKey() const;
    void setupPad(const SRECT& inputRect, GpuFilterPass& pass) const;
    void emitConvolution(ShaderSourceBase& builder) const;

    float m_halfX = 0.0f;
    float m_halfY = 0.0f;
    // The object's pixels in the summed pass's input.
    FilterRectF m_edges;
};

} // namespace coreplayer
