#pragma once

// Compression of 32-bit ARGB pixels into S3TC blocks (DXT1, DXT5) for GPU
// textures. Endpoints come from one range split per block rather than an
// iterative fit, so that compressing a texture at upload stays cheap; block
// rows are spread over the platform's background workers.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

class BackgroundWorkerPool;

enum BlockTextureFormat : int32_t {
    kBlockFormatDxt1 = 1,
    kBlockFormatDxt1Alpha = 2,
    kBlockFormatDxt5 = 5,
};

// Encodes the 4 x 4 pixels at block (rows stride bytes apart) into out.
using BlockEncoder = void (*)(const uint32_t* block, int32_t stride, uint8_t* out);

// 8 bytes: two 5:6:5 endpoints, color0 above color1, and 2-bit indices.
void encodeColorBlock(const uint32_t* block, int32_t stride, uint8_t* out);
// 16 bytes: the alpha endpoints and 3-bit indices, then the colour block.
void encodeAlphaColorBlock(const uint32_t* block, int32_t stride, uint8_t* out);

// One stretch of block rows, encoded by one thread.
struct CompressionPart {
    BlockEncoder encoder;
    int32_t blockRows;
    int32_t blocksPerRow;
    // 8-byte units per block: 1 for DXT1, 2 for DXT5.
    int32_t unit;
    uint8_t* out;
    const uint8_t* pixels;
    int32_t stride;
};

void runCompressionPart(const CompressionPart& part);

// Answers false, allocating nothing, for an unknown format, null pointers,
// an empty size or a stride shorter than a row. On success *outBuffer
// (malloc'ed, owned by the caller) holds ceil(height / 4) x ceil(width / 4)
// blocks in row order. A null pool encodes on the calling thread alone.
bool compressBlocks(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t format,
                    uint8_t** outBuffer, size_t* outSize, BackgroundWorkerPool* pool);

} // namespace coreplayer
