/*
 * Blurs by shrinking the input, running a horizontal and a vertical pass over the small image, and
 * scaling the result back up. passCount must run first: it plans both axes and stores the step
 * counts and output size that the other methods read. setupPass then has to be called once per
 * pass in rising order, because each downsample uses up the steps left. Quality 0 turns the filter
 * into a single copy.
 */
#include "player/gpu/filters/GpuBlurFilter.h"

#include <algorithm>
#include <cmath>

namespace coreplayer {

namespace {

constexpr int32_t kMaxQuality = 15;
// Passes besides the halvings: the input, two separable passes, the upscale.
constexpr int32_t kFixedPasses = 4;

FilterRectF floatRect(const SRECT& rect)
{
    return {float(rect.xmin), float(rect.ymin), float(rect.xmax), float(rect.ymax)};
}

} // namespace

namespace blurpasses {

void sameRect(const SRECT& rect, GpuFilterPass& pass)
{
    pass.linear = true;
    // The rect already includes the border added by the pass before the separable ones, so it is
    // kept at the same place and size.
    pass.source = floatRect(rect);
    pass.setDestination(pass.source.x0, pass.source.y0, pass.source.x1, pass.source.y1);
    pass.flags |= GpuFilterPass::kClear | GpuFilterPass::kClearBorder;
}

void downsample(const SRECT& currentRect, int32_t& stepsLeftX, int32_t& stepsLeftY, GpuFilterPass& pass)
{
    pass.linear = true;
    pass.source = floatRect(currentRect);
    float w = float(currentRect.xmax - currentRect.xmin);
    float h = float(currentRect.ymax - currentRect.ymin);
    if (stepsLeftX > 0) {
        // Rounding up keeps the odd last column: a width of 101 becomes 51. An axis with no steps
        // left keeps its size while the other goes on halving.
        w = std::ceil(w * 0.5f);
        --stepsLeftX;
    }
    if (stepsLeftY > 0) {
        h = std::ceil(h * 0.5f);
        --stepsLeftY;
    }
    pass.setDestination(0.0f, 0.0f, w, h);
    // Only the last halving adds the border, as a border added earlier would be shrunk along with
    // the image.
    if (stepsLeftX == 0 && stepsLeftY == 0) {
        pass.addBorder(GpuBlurPlan::kBorder);
        pass.flags |= GpuFilterPass::kClear | GpuFilterPass::kClearBorder;
    }
}

void upscale(const SRECT& currentRect, const BlurAxis& x, const BlurAxis& y, float outputWidth, float outputHeight,
             GpuFilterPass& pass)
{
    pass.linear = true;
    const float rx = std::ceil(x.radius);
    const float ry = std::ceil(y.radius);
    const float border = float(GpuBlurPlan::kBorder);
    FilterRectF inner = floatRect(currentRect);
    // Takes off the border again, so the scale is worked out from the image alone.
    inner = {inner.x0 + border, inner.y0 + border, inner.x1 - border, inner.y1 - border};
    // Converts the blur radius from output pixels to source texels. With output width 100, inner
    // width 25 and radius 8 this is 2, so 29 texels stretch over 116 pixels at the same factor of
    // 4.
    const float ex = outputWidth > 0.0f ? rx / outputWidth * inner.width() : 0.0f;
    const float ey = outputHeight > 0.0f ? ry / outputHeight * inner.height() : 0.0f;
    pass.source = {inner.x0 - ex, inner.y0 - ey, inner.x1 + ex, inner.y1 + ey};
    pass.setDestination(0.0f, 0.0f, outputWidth + 2.0f * rx, outputHeight + 2.0f * ry);
    // The result is larger than the output by the radius on each side, so it is placed that far up
    // and to the left.
    pass.outputOffsetX = -rx;
    pass.outputOffsetY = -ry;
}

} // namespace blurpasses

int32_t GpuBlurFilter::passCount(const SRECT& inputRect, const FilterRectF& outputRect)
{
    const FilterRecord& record = filterRecord();
    m_quality = std::clamp(record.quality, 0, kMaxQuality);
    if (m_quality == 0) {
        m_passes = 1;
        return m_passes;
    }
    m_x = GpuBlurPlan::planAxis(record.blurX, m_quality, scaleX(), inputRect.xmax - inputRect.xmin);
    m_y = GpuBlurPlan::planAxis(record.blurY, m_quality, scaleY(), inputRect.ymax - inputRect.ymin);
    m_stepsLeftX = m_x.steps;
    m_stepsLeftY = m_y.steps;
    m_outputWidth = outputRect.width();
    m_outputHeight = outputRect.height();
    // Steps of 2 and 1 give 6 passes: input 0, halvings 1 and 2, horizontal 3, vertical 4 and
    // upscale 5.
    m_passes = std::max(m_x.steps, m_y.steps) + kFixedPasses;
    return m_passes;
}

void GpuBlurFilter::setupPass(int32_t index, const SRECT& currentRect, const SRECT& inputRect, GpuFilterPass& pass)
{
    if (m_quality == 0) {
        pass.key = kCopyKey;
        copyInput(inputRect, pass);
    } else if (index == 0) {
        pass.key = kInputKey;
        copyInput(inputRect, pass);
        // With no halving to follow, the input pass has to add the border that the separable
        // passes and the upscale count on.
        if (m_x.steps == 0 && m_y.steps == 0) {
            pass.addBorder(GpuBlurPlan::kBorder);
            pass.flags |= GpuFilterPass::kClear | GpuFilterPass::kClearBorder;
        }
    } else if (index < m_passes - 3) {
        pass.key = kDownsampleKey;
        blurpasses::downsample(currentRect, m_stepsLeftX, m_stepsLeftY, pass);
    } else if (index < m_passes - 1) {
        const bool horizontal = index == m_passes - 3;
        // The tap count is part of the key because emitFragment writes different shader code for
        // each count.
        pass.key = kSeparableKey + uint32_t((horizontal ? m_x : m_y).taps) * kTapKey;
        blurpasses::sameRect(currentRect, pass);
    } else {
        pass.key = kUpscaleKey;
        blurpasses::upscale(currentRect, m_x, m_y, m_outputWidth, m_outputHeight, pass);
    }
}

void GpuBlurFilter::emitFragment(int32_t index, ShaderSourceBase& builder)
{
    if (m_quality == 0)
        return;
    // The indices must agree with those in setupPass and setUniforms, or a pass would run with the
    // other axis's taps.
    if (index == m_passes - 3)
        GpuBlurPlan::emitSeparable(m_x.taps, builder);
    else if (index == m_passes - 2)
        GpuBlurPlan::emitSeparable(m_y.taps, builder);
}

void GpuBlurFilter::setUniforms(int32_t index, const GpuFilterPass&, GlProgramBase& program, float, float,
                                float texelW, float texelH)
{
    if (m_quality == 0)
        return;
    if (index == m_passes - 3)
        GpuBlurPlan::setSeparableUniforms(m_x, m_quality, true, texelW, program);
    else if (index == m_passes - 2)
        GpuBlurPlan::setSeparableUniforms(m_y, m_quality, false, texelH, program);
}

} // namespace coreplayer
