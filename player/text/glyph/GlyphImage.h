#pragma once

// A rendered glyph as the renderers blit it: one block holding the header,
// the extra words and the pixels, shared by reference count.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

struct GlyphImage {
    static constexpr uint16_t kCoverage = 0;
    static constexpr uint16_t kArgb = 1;

    uint16_t kind;
    uint16_t width;
    uint16_t height;
    uint16_t extraCount;
    uint32_t* extra;
    uint8_t* pixels;
    int32_t referenceCount;

    size_t bytesPerPixel() const { return kind == kArgb ? 4 : 1; }
    size_t pixelBytes() const { return size_t(width) * height * bytesPerPixel(); }
    // The size the image cache counts for it.
    size_t accountedBytes() const { return 32 + 4 * size_t(extraCount) + pixelBytes(); }
};

// Null when the block cannot be had; the pixels are not cleared.
GlyphImage* createGlyphImage(uint16_t kind, uint16_t width, uint16_t height, uint16_t extraWords);
// One reference less; the image is freed at zero.
void releaseGlyphImage(GlyphImage* image);
// After rendering a 32-bit image: each transparent pixel's alpha counts the
// transparent pixels up to the next opaque one on its right, so that the
// blitter skips runs; opaque pixels get alpha 0.
void writeSkipCounts(GlyphImage* image);

} // namespace coreplayer
