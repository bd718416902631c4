#pragma once

// ARGB colours 0xAARRGGBB: premultiplication, its inverse, and the morph
// interpolation of colours and 16-bit words.

#include <cstdint>

namespace coreplayer {

// Every channel (alpha too) times k/255, rounded; k is the low 8 bits.
uint32_t premultiplyArgb(uint32_t colour, uint32_t k);
// Colour channels divided by alpha through the reciprocal table, each
// clamped to 255.
uint32_t unpremultiplyArgb(uint32_t colour);
// 65280 / i truncated, 0 at index 0.
const uint32_t* reciprocalAlphaTable();
// c0 for ratio ≤ 0, c1 from 0x10000, else each byte moved by the 16.16 ratio.
uint32_t interpolateRgba(uint32_t c0, uint32_t c1, int32_t ratio);
// Four 16-bit words, the ratio not clamped.
void interpolateWords(const uint16_t w0[4], const uint16_t w1[4], int32_t ratio, uint16_t out[4]);
double degreesToRadians(double degrees);

} // namespace coreplayer
