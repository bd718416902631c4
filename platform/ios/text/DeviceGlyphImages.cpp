/*
 * Renders glyphs through the font engine and keeps each result, failures included, until this
 * object is destroyed. An image is looked up by font, linear transform and glyph; a miss takes the
 * font's scaler, made on first use, renders and copies the pixels. Nothing is evicted, so a
 * returned image stays valid as long as this object.
 */
#include "platform/ios/text/DeviceGlyphImages.h"

#include <cmath>
#include <cstring>

#include "player/text/fontengine/scaler/GlyphScaler.h"

namespace vyr {

using namespace fontengine;

DeviceGlyphImages::~DeviceGlyphImages()
{
    for (auto& [font, scaler] : m_scalers)
        destroyGlyphScaler(scaler);
}

GlyphScaler* DeviceGlyphImages::scalerOf(FontObject* font)
{
    auto found = m_scalers.find(font);
    if (found != m_scalers.end())
        return found->second;
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(m_client, &error, font, m_client, GlyphScaler::kGrey, 0);
    if (error != 0) {
        destroyGlyphScaler(scaler);
        scaler = nullptr;
    }
    // A refused font is stored as null, so it is not tried again for each glyph.
    m_scalers.emplace(font, scaler);
    return scaler;
}

const DeviceGlyphImages::Image* DeviceGlyphImages::image(FontObject* font, double pixelSize, uint32_t glyph)
{
    // In 16.16 a size of 12 becomes 786432. Sizes must stay below 32768 to fit 32 bits. The second
    // scale is negative because device y runs downwards.
    const int32_t size = int32_t(std::lround(pixelSize * 65536));
    return image(font, GlyphTransform{size, 0, 0, -size, 0, 0}, glyph);
}

const DeviceGlyphImages::Image* DeviceGlyphImages::image(FontObject* font, const GlyphTransform& linear,
                                                         uint32_t glyph)
{
    // The translation is left out of the key and rendered as zero, so glyphs that differ only in
    // position share an image.
    auto key = std::make_tuple(font, linear.a, linear.b, linear.c, linear.d, glyph);
    auto found = m_images.find(key);
    if (found != m_images.end())
        return found->second.get();
    GlyphScaler* scaler = font ? scalerOf(font) : nullptr;
    if (!scaler)
        return nullptr;
    GlyphBitmap bitmap;
    int32_t error = 0;
    renderGlyphBitmap(scaler, &error, glyph, GlyphTransform{linear.a, linear.b, linear.c, linear.d, 0, 0}, &bitmap);
    std::unique_ptr<Image> made;
    if (error == 0) {
        made = std::make_unique<Image>();
        made->left = bitmap.left;
        made->top = bitmap.top;
        made->width = bitmap.pixels ? bitmap.width : 0;
        made->height = bitmap.pixels ? bitmap.height : 0;
        // Rounded up to a multiple of 4: a width of 5 gives 8, and 0 stays 0.
        made->rowBytes = (made->width + 3) & ~3;
        made->coverage.assign(size_t(made->rowBytes) * size_t(made->height), 0);
        // Copied row by row, since the bitmap's rows may have another length; the padding keeps
        // its zeros.
        for (int32_t row = 0; row < made->height; ++row)
            std::memcpy(made->coverage.data() + size_t(row) * size_t(made->rowBytes),
                        bitmap.pixels + size_t(row) * size_t(bitmap.rowBytes), size_t(made->width));
    }
    // Freed after a failed render too, if pixels were handed out.
    if (bitmap.pixels)
        m_client->free(m_client, bitmap.pixels);
    // Taken before the move empties made.
    const Image* result = made.get();
    m_images.emplace(key, std::move(made));
    return result;
}

} // namespace vyr
