#include "player/gpu/filters/GpuConvolutionFilter.h"

#include <cmath>
#include <string>
#include <vector>

#include "player/gpu/filters/GpuFilterHost.h"
#include "player/gpu/renderer/GlProgramBase.h"
#include "player/gpu/renderer/ShaderSourceBase.h"

namespace coreplayer {

namespace {

constexpr uint32_t kBiasKey = 65536;
constexpr uint32_t kClampKey = 131072;
constexpr uint32_t kPreserveAlphaKey = 262144;
constexpr uint32_t kElementKey = 524288;

constexpr const char* kUnpremultiply = "cur_color.rgb *= (cur_color.a == 0.0) ? 0.0 : (1.0 / cur_color.a);\n";
constexpr const char* kPremultiply = "cur_color.rgb = cur_color.rgb * cur_color.aaa;\n";
constexpr const char* kClampLevels = "cur_color = clamp(cur_color, 0.0, 1.0);\n";
// A sum's level is lrintf(bias - 0.499 + sum), taken as the floor of
// that plus a half.
constexpr float kRounding = -0.499f + 0.5f;

float channelOf(uint32_t argb, int32_t shift)
{
    return float((argb >> shift) & 0xff) / 255.0f;
}

} // namespace

int32_t GpuConvolutionFilter::passCount(const SRECT&, const FilterRectF&)
{
    const FilterRecord& record = filterRecord();
    m_halfX = std::ceil(float(record.matrixX - 1) * 0.5f);
    m_halfY = std::ceil(float(record.matrixY - 1) * 0.5f);
    return record.elementCount() <= 0 ? 1 : 2;
}

bool GpuConvolutionFilter::convolves() const
{
    return filterRecord().elementCount() < kMaxElements;
}

uint32_t GpuConvolutionFilter::convolveKey() const
{
    const FilterRecord& record = filterRecord();
    uint32_t key = kConvolveKey;
    if (!convolves())
        return key;
    if (record.bias != 0.0f)
        key += kBiasKey;
    if (record.clamp)
        key += kClampKey;
    if (record.preserveAlpha)
        key += kPreserveAlphaKey;
    return key + uint32_t(record.elementCount()) * kElementKey;
}

void GpuConvolutionFilter::setupPass(int32_t index, const SRECT& currentRect, const SRECT& inputRect,
                                     GpuFilterPass& pass)
{
    if (filterRecord().elementCount() <= 0) {
        pass.key = kCopyKey;
        copyInput(inputRect, pass);
        return;
    }
    if (index == 0) {
        setupPad(inputRect, pass);
        return;
    }
    pass.key = convolveKey();
    // Every tap falls on a pixel's centre: sampled nearest, none blends in
    // a neighbour, the padding or what lies past the picture.
    pass.linear = false;
    m_edges = {float(currentRect.xmin), float(currentRect.ymin), float(currentRect.xmax), float(currentRect.ymax)};
    if (!convolves()) {
        copyInput(currentRect, pass);
        pass.outputOffsetX = 0.0f;
        pass.outputOffsetY = 0.0f;
        return;
    }
    // The sums cover the object grown by the half sizes, as its bounds
    // are: clamped, the ring around the object reads its edge pixels;
    // otherwise it lies inside the padding, whose outer half its taps read.
    const float grow = filterRecord().clamp ? 1.0f : -1.0f;
    pass.source = {m_edges.x0 - grow * m_halfX, m_edges.y0 - grow * m_halfY, m_edges.x1 + grow * m_halfX,
                   m_edges.y1 + grow * m_halfY};
    pass.setDestination(0.0f, 0.0f, pass.source.width(), pass.source.height());
    pass.outputOffsetX = -m_halfX;
    pass.outputOffsetY = -m_halfY;
}

void GpuConvolutionFilter::setupPad(const SRECT& inputRect, GpuFilterPass& pass) const
{
    const FilterRecord& record = filterRecord();
    pass.key = kPadKey;
    copyInput(inputRect, pass);
    if (record.clamp || !convolves())
        return;
    // Twice the half sizes: the ring's own taps reach that far.
    const float w = pass.destination.x1;
    const float h = pass.destination.y1;
    const float padX = 2 * m_halfX;
    const float padY = 2 * m_halfY;
    pass.setDestination(padX, padY, w + padX, h + padY);
    pass.destinationPixels = {0, int32_t(w + 2 * padX), 0, int32_t(h + 2 * padY)};
    pass.outer = pass.destinationPixels;
    pass.flags |= GpuFilterPass::kClear | GpuFilterPass::kClearBorder;
    // The padding is unpremultiplied, as the image beside it now is.
    pass.clearColor[0] = channelOf(record.defaultColor, 16);
    pass.clearColor[1] = channelOf(record.defaultColor, 8);
    pass.clearColor[2] = channelOf(record.defaultColor, 0);
    pass.clearColor[3] = channelOf(record.defaultColor, 24);
}

void GpuConvolutionFilter::emitFragment(int32_t index, ShaderSourceBase& builder)
{
    if (filterRecord().elementCount() <= 0)
        return;
    if (index == 0) {
        builder.addBody(ShaderSourceBase::kFragment, kUnpremultiply);
        return;
    }
    if (convolves())
        emitConvolution(builder);
    // Each channel's level is clamped before the colour takes its alpha.
    builder.addBody(ShaderSourceBase::kFragment, kClampLevels);
    builder.addBody(ShaderSourceBase::kFragment, kPremultiply);
}

void GpuConvolutionFilter::emitConvolution(ShaderSourceBase& builder) const
{
    const FilterRecord& record = filterRecord();
    const std::string count = std::to_string(record.elementCount());
    std::string declarations = "uniform vec2 u_offsets[" + count + "];\nuniform float u_weights[" + count + "];\n";
    if (record.bias != 0.0f)
        declarations += "uniform float u_bias;\n";
    if (record.clamp)
        declarations += "uniform vec2 u_texMinBound;\nuniform vec2 u_texMaxBound;\n";
    builder.addDeclarations(ShaderSourceBase::kFragment, declarations.c_str());

    std::string body;
    // A kept alpha is the centre's, clamped to the edges like the taps.
    if (record.preserveAlpha)
        body += record.clamp ? "float alpha = texture2D(u_texture,clamp(v_texCoord,u_texMinBound,u_texMaxBound)).a;\n"
                             : "float alpha = cur_color.a;\n";
    body += "cur_color = vec4(0.0);\nfor( int i = 0; i<" + count + "; ++i ){\n";
    body += record.clamp ? "  vec2 texPos = clamp(v_texCoord + u_offsets[i],u_texMinBound,u_texMaxBound);"
                         : "  vec2 texPos = v_texCoord + u_offsets[i];";
    body += "  cur_color += vec4(u_weights[i]) * texture2D(u_texture,texPos);\n}\n";
    const std::string offset = record.bias != 0.0f ? "u_bias" : std::to_string(kRounding);
    body += "cur_color = floor(cur_color * 255.0 + vec4(" + offset + ")) / 255.0;\n";
    if (record.preserveAlpha)
        body += "cur_color.a = alpha;\n";
    builder.addBody(ShaderSourceBase::kFragment, body.c_str());
}

void GpuConvolutionFilter::setUniforms(int32_t index, const GpuFilterPass&, GlProgramBase& program, float,
                                       float, float texelW, float texelH)
{
    const FilterRecord& record = filterRecord();
    if (index != 1 || record.elementCount() <= 0 || !convolves())
        return;
    const int32_t count = record.elementCount();
    const float factor = record.divisor == 0.0f ? 1.0f : 1.0f / record.divisor;
    // Matrix rows run down the image, which a target storing its rows
    // bottom-up holds at falling heights.
    const float rowDirection = host().flipY() ? -1.0f : 1.0f;
    std::vector<float> offsets(size_t(count) * 4, 0.0f);
    std::vector<float> weights(size_t(count) * 4, 0.0f);
    for (int32_t i = 0; i < record.matrixY; ++i) {
        for (int32_t j = 0; j < record.matrixX; ++j) {
            const size_t n = size_t(i * record.matrixX + j);
            offsets[4 * n] = (float(j) - m_halfX) * texelW;
            offsets[4 * n + 1] = rowDirection * (float(i) - m_halfY) * texelH;
            weights[4 * n] = record.matrix[n] * factor;
        }
    }
    program.setVec4Array("u_offsets", offsets.data(), count);
    program.setVec4Array("u_weights", weights.data(), count);
    if (record.bias != 0.0f)
        program.setFloat1("u_bias", record.bias + kRounding);
    if (record.clamp) {
        // The centres of the edge pixels: a lookup beyond them would blend
        // in what lies past the picture.
        program.setFloat2("u_texMinBound", (m_edges.x0 + 0.5f) * texelW, (m_edges.y0 + 0.5f) * texelH);
        program.setFloat2("u_texMaxBound", (m_edges.x1 - 0.5f) * texelW, (m_edges.y1 - 0.5f) * texelH);
    }
}

} // namespace coreplayer
