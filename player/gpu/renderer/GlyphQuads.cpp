/*
 * Builds a draw state that only scales, then passes the quad arrays to the renderer as one indexed
 * draw if it accepts the texture for a glyph fill.
 */
#include "player/gpu/renderer/GlyphQuads.h"

#include <algorithm>

#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GpuDrawState.h"

namespace coreplayer {

void drawGlyphTriangles(GLRenderer& renderer, GPUTextureSource& texture, const float* positions,
                        const float* textureCoordinates, const uint32_t* colours, const uint16_t* indices,
                        int32_t indexCount)
{
    GpuDrawState state;
    // At least 1, so the scale cannot fall to zero; a factor of 4 takes x = 10 to 40.
    const int32_t factor = std::max(renderer.superSampling(), 1);
    MATRIX::setScaleFixed(factor * MATRIX::kOne, factor * MATRIX::kOne, state.matrix);
    if (renderer.prepareGlyphFill(state, &texture))
        renderer.drawTexturedTriangles(positions, textureCoordinates, reinterpret_cast<const uint8_t*>(colours),
                                       indices, indexCount);
}

} // namespace coreplayer
