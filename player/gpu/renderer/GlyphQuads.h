#pragma once

// Coloured glyph quads drawn from an alpha texture with the renderer's
// glyph program, positions in target pixels scaled by the renderer's
// anti-aliasing factor.

#include <cstdint>

namespace coreplayer {

class GLRenderer;
class GPUTextureSource;

// Nothing is drawn when the renderer refuses the texture.
void drawGlyphTriangles(GLRenderer& renderer, GPUTextureSource& texture, const float* positions,
                        const float* textureCoordinates, const uint32_t* colours, const uint16_t* indices,
                        int32_t indexCount);

} // namespace coreplayer
