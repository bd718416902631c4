/*
 * Allocates, releases and post-processes rendered glyph images. Header, extra words and pixels
 * share one malloc block, so a single free returns everything and the inner pointers must never be
 * freed on their own.
 */
#include "player/text/glyph/GlyphImage.h"

#include <cstdlib>
#include <new>

namespace coreplayer {

GlyphImage* createGlyphImage(uint16_t kind, uint16_t width, uint16_t height, uint16_t extraWords)
{
    const size_t bytesPerPixel = kind == GlyphImage::kArgb ? 4 : 1;
    const size_t size = sizeof(GlyphImage) + 4 * size_t(extraWords) + size_t(width) * height * bytesPerPixel;
    void* block = std::malloc(size);
    if (!block)
        return nullptr;
    // The count starts at 0, so whoever keeps the image has to add a reference; a release without
    // one also frees the block.
    auto* image = new (block) GlyphImage{kind, width, height, extraWords, nullptr, nullptr, 0};
    uint8_t* tail = static_cast<uint8_t*>(block) + sizeof(GlyphImage);
    if (extraWords) {
        image->extra = reinterpret_cast<uint32_t*>(tail);
        for (uint16_t i = 0; i < extraWords; ++i)
            image->extra[i] = 0;
    }
    image->pixels = tail + 4 * size_t(extraWords);
    return image;
}

void releaseGlyphImage(GlyphImage* image)
{
    if (image && --image->referenceCount <= 0)
        std::free(image);
}

// Each row is walked from right to left. Alphas 0, 0, 0, 255 become 2, 1, 0, 0. Any nonzero alpha
// counts as opaque, and the original alpha is lost, so a second call would misread the counts as
// alpha.
void writeSkipCounts(GlyphImage* image)
{
    if (!image || image->kind != GlyphImage::kArgb)
        return;
    for (uint32_t row = 0; row < image->height; ++row) {
        uint8_t* pixel = image->pixels + size_t(row) * image->width * 4;
        // Pixels with no opaque one to their right get 255, which can exceed what is left of the
        // row. Counts also stop at 255 to fit the byte.
        uint32_t run = 255;
        for (uint32_t column = image->width; column-- > 0;) {
            uint8_t& alpha = pixel[column * 4 + 3];
            if (alpha != 0) {
                alpha = 0;
                run = 0;
            } else {
                alpha = uint8_t(run);
                if (run < 255)
                    ++run;
            }
        }
    }
}

} // namespace coreplayer
