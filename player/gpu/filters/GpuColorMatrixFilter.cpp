/*
 * Applies a 4 by 5 colour matrix in a single pass the size of the input. The shader text from
 * emitFragment and the values from setUniforms meet through the two uniform names, which must
 * match.
 */
#include "player/gpu/filters/GpuColorMatrixFilter.h"

#include "player/gpu/renderer/GlProgramBase.h"
#include "player/gpu/renderer/ShaderSourceBase.h"

namespace coreplayer {

namespace {

// The offsets are 0..255 over 256, as the software filter adds them.
constexpr float kOffsetScale = 1.0f / 256.0f;

} // namespace

void GpuColorMatrixFilter::setupPass(int32_t, const SRECT&, const SRECT& inputRect, GpuFilterPass& pass)
{
    pass.key = kPassKey;
    copyInput(inputRect, pass);
}

void GpuColorMatrixFilter::emitFragment(int32_t, ShaderSourceBase& builder)
{
    builder.addDeclarations(ShaderSourceBase::kFragment,
                            "uniform mat4 u_colorFilterMatrix;\nuniform vec4 u_colorFilterBias;\n");
    // The order matters: the matrix works on plain colour, and the result is multiplied by the new
    // alpha, not the old. The test for zero alpha avoids a division by zero.
    builder.addBody(ShaderSourceBase::kFragment,
                    "cur_color.rgb *= (cur_color.a == 0.0) ? 0.0 : (1.0 / cur_color.a);\n"
                    "cur_color = cur_color*u_colorFilterMatrix + u_colorFilterBias;\n"
                    "cur_color.rgb = cur_color.rgb * cur_color.aaa;\n");
}

void GpuColorMatrixFilter::setUniforms(int32_t, const GpuFilterPass&, GlProgramBase& program, float, float, float,
                                       float)
{
    const auto& m = filterRecord().colorMatrix;
    float columns[16];
    float bias[4];
    // Each row holds four factors and an offset: row 1 is m[5] to m[8], then m[9]. The shader
    // multiplies vector by matrix, so a row is stored as a column.
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t i = 0; i < 4; ++i)
            columns[4 * row + i] = m[size_t(5 * row + i)];
        bias[row] = m[size_t(5 * row + 4)] * kOffsetScale;
    }
    program.setMatrices4("u_colorFilterMatrix", columns, 1);
    program.setVec4Array("u_colorFilterBias", bias, 1);
}

} // namespace coreplayer
