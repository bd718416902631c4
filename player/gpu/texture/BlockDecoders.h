#pragma once

// Software decoders of compressed texture blocks, for levels that no GPU
// format of the device takes and for compressed textures shown as images:
// S3TC DXT1 and DXT5, ETC1 (also as a separate alpha image), ETC2 with its
// EAC alpha block, PVRTC at 4 bits a pixel, and the Y, Co, Cg colour coding.
// Output is width x height 32-bit pixels, row-major (memory bytes B, G, R,
// A), zero-filled first; blocks on the right and bottom edges are clipped.

#include <cstdint>

namespace coreplayer {

void decodeDxt1Image(const uint8_t* blocks, uint32_t* output, int32_t width, int32_t height);
// 16-byte blocks: the alpha block, then a colour block always read with
// four colours.
void decodeDxt5Image(const uint8_t* blocks, uint32_t* output, int32_t width, int32_t height);
// alphaOnly writes only the alpha bytes, from the decoded green channel.
void decodeEtc1Image(const uint8_t* blocks, uint32_t* output, int32_t width, int32_t height, bool alphaOnly);
// withAlpha: 16-byte blocks of an EAC alpha block and a colour block.
void decodeEtc2Image(const uint8_t* blocks, uint32_t* output, int32_t width, int32_t height, bool withAlpha);
// Blocks in Morton order on a grid of at least 2 x 2.
void decodePvrtcImage(const uint8_t* blocks, uint32_t* output, int32_t width, int32_t height, bool alphaOnly);
// Memory bytes (alpha, Cg, Co, Y) to (B, G, R, A); source may be destination.
void convertYCoCgImage(const uint32_t* source, uint32_t* destination, int32_t width, int32_t height);

} // namespace coreplayer
