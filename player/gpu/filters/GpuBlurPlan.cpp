/*
 * Plans a blur along one axis and turns the plan into shader source and uniforms. planAxis settles
 * the radius, halvings, scale and fetch count in a BlurAxis; emitSeparable writes the code for a
 * fetch count, and setSeparableUniforms fills its arrays with the values pairWeights works out.
 * The uniform names and the pair count, taps / 2, must agree between those two, because the array
 * lengths are fixed in the emitted source. Below 3 taps they emit and set nothing.
 */
#include "player/gpu/filters/GpuBlurPlan.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "player/gpu/renderer/GlProgramBase.h"
#include "player/gpu/renderer/ShaderSourceBase.h"
#include "player/render/filters/FilterRecord.h"

namespace coreplayer {

namespace {

constexpr float kDownsampleRadius = 4.0f;
constexpr int32_t kMaxPairs = GpuBlurPlan::kMaxTaps / 2;
// The centre and one side only, as the kernel is symmetric: 9 fetches make 4 pairs, which reach 8
// pixels each way.
constexpr int32_t kMaxWeights = 2 * kMaxPairs + 1;
constexpr float kThird = 0.33333334f;
constexpr int32_t kBoxQuality = 1;

void rawWeights(const BlurAxis& axis, int32_t quality, int32_t count, float* w)
{
    w[0] = 1.0f;
    if (quality == kBoxQuality) {
        // The box covers b whole or partial pixels beside the centre. A ratio of 2.7 gives b = 2.2
        // and weights 1, 1, 1, 0.2, 0.
        const float b = std::max(axis.radius / axis.scale - 0.5f, 0.0f);
        for (int32_t i = 1; i < count; ++i)
            w[i] = b >= float(i) ? 1.0f : b > float(i - 1) ? b - float(i - 1) : 0.0f;
        return;
    }
    // The radius spans three standard deviations. Both s and d are in input pixels, hence the step
    // of axis.scale per tap.
    const float s = axis.radius * kThird;
    for (int32_t i = 1; i < count; ++i) {
        const float d = float(i) * axis.scale;
        w[i] = std::exp(-(d * d) / (2.0f * s * s));
    }
}

} // namespace

BlurAxis GpuBlurPlan::planAxis(double blur, int32_t quality, float scale, int32_t size)
{
    BlurAxis axis;
    // Only the part of the blur above 1 is scaled: an amount of 5 at scale 2 gives 9, and an
    // amount of 1 stays 1 at any scale.
    const float width = std::max(float((blur - 1.0) * double(scale) + 1.0), 1.0f);
    axis.radius = width * blurQualityFactor(quality) * 0.5f;
    if (axis.radius <= 1.0f)
        axis.radius = 0.0f;
    float left = axis.radius;
    int32_t current = size;
    while (left > kDownsampleRadius) {
        // Rounding up keeps the last odd pixel, so the true scale can fall short of a power of
        // two. Size 101 with radius 10 goes to 51, then 26: 2 steps, scale 101 / 26 = 3.88, ratio
        // 2.57, 5 taps.
        const int32_t halved = int32_t(std::ceil(float(current) * 0.5f));
        if (halved < 1)
            break;
        left *= 0.5f;
        axis.scale *= float(current) / float(halved);
        current = halved;
        ++axis.steps;
    }
    axis.taps = tapCount(axis.radius / axis.scale);
    return axis;
}

int32_t GpuBlurPlan::tapCount(float ratio)
{
    if (ratio <= 0.0f)
        return 0;
    if (ratio <= 2.0f)
        return 3;
    if (ratio <= 4.0f)
        return 5;
    if (ratio <= 6.0f)
        return 7;
    return 9;
}

void GpuBlurPlan::pairWeights(const BlurAxis& axis, int32_t quality, float* weights, float* offsets)
{
    const int32_t taps = std::min(axis.taps, kMaxTaps);
    if (taps < 3)
        return;
    const int32_t pairs = taps / 2;
    const int32_t count = 2 * pairs + 1;
    float w[kMaxWeights];
    rawWeights(axis, quality, count, w);
    float total = w[0];
    // Each side weight counts twice, for the tap on either side, so the normalised kernel adds up
    // to 1 and keeps the brightness.
    for (int32_t i = 1; i < count; ++i)
        total += 2.0f * w[i];
    for (int32_t i = 0; i < count; ++i)
        w[i] /= total;
    weights[0] = w[0];
    for (int32_t p = 0; p < pairs; ++p) {
        const float sum = w[2 * p + 1] + w[2 * p + 2];
        weights[p + 1] = sum;
        // A linear fetch between two pixels returns both in proportion, so the offset leans
        // towards the heavier one: weights 1 and 0.5 at pixels 1 and 2 give 1.33. A box can leave
        // a pair empty, where the division would be 0 / 0.
        offsets[p] = sum == 0.0f ? 0.0f : float(2 * p + 1) + w[2 * p + 2] / sum;
    }
}

void GpuBlurPlan::emitSeparable(int32_t taps, ShaderSourceBase& builder)
{
    if (taps < 3)
        return;
    const int32_t pairs = taps / 2;
    builder.addDeclarations(ShaderSourceBase::kFragment,
                            ("uniform float weight[" + std::to_string(pairs + 1) + "];\n").c_str());
    builder.addDeclarations(ShaderSourceBase::kVertex, ("uniform vec2 offset[" + std::to_string(pairs) + "];\n").c_str());
    std::string varyings;
    for (int32_t i = 0; i < taps - 1; ++i)
        varyings += "varying vec2 v_tapCoord" + std::to_string(i) + ";\n";
    builder.addDeclarations(ShaderSourceBase::kVertex, varyings.c_str());
    builder.addDeclarations(ShaderSourceBase::kFragment, varyings.c_str());
    // cur_color must already hold the centre sample here.
    std::string fragment = "cur_color *= weight[0];\n";
    std::string vertex;
    for (int32_t p = 0; p < pairs; ++p) {
        const std::string a = std::to_string(2 * p);
        const std::string b = std::to_string(2 * p + 1);
        const std::string pair = std::to_string(p);
        fragment += "  cur_color += (texture2D(u_texture, v_tapCoord" + a + ")+\n\t\t\t\t   texture2D(u_texture, v_tapCoord" +
                    b + "))*weight[" + std::to_string(p + 1) + "];\n";
        vertex += "  v_tapCoord" + a + " = v_texCoord + offset[" + pair + "];\n  v_tapCoord" + b +
                  " = v_texCoord - offset[" + pair + "];\n";
    }
    builder.addBody(ShaderSourceBase::kFragment, fragment.c_str());
    builder.addBody(ShaderSourceBase::kVertex, vertex.c_str());
}

void GpuBlurPlan::setSeparableUniforms(const BlurAxis& axis, int32_t quality, bool horizontal, float texel,
                                    GlProgramBase& program)
{
    if (axis.taps < 3)
        return;
    const int32_t pairs = std::min(axis.taps, kMaxTaps) / 2;
    float weights[kMaxPairs + 1];
    float offsets[kMaxPairs];
    pairWeights(axis, quality, weights, offsets);
    float weightRegisters[4 * (kMaxPairs + 1)] = {};
    float offsetRegisters[4 * kMaxPairs] = {};
    // Array elements take a four-float register each, so a weight goes in the first float and an
    // offset in the first or second, by direction.
    for (int32_t i = 0; i <= pairs; ++i)
        weightRegisters[4 * i] = weights[i];
    for (int32_t p = 0; p < pairs; ++p)
        offsetRegisters[4 * p + (horizontal ? 0 : 1)] = offsets[p] * texel;
    program.setVec4Array("weight", weightRegisters, pairs + 1);
    program.setVec4Array("offset", offsetRegisters, pairs);
}

} // namespace coreplayer
