#pragma once

// A glyph image too large for an atlas page, drawn as a quad of a texture
// of its own: very large text keeps its glyphs on the GPU. The texture
// lives for the one draw.

#include <cstdint>
#include <memory>

#include "player/render/bitmap/GPUTextureSource.h"
#include "player/render/bitmap/GpuTexture.h"
#include "player/render/raster/GlyphRunList.h"

namespace coreplayer {

class GLRenderer;

class GlyphImageTexture final : public GPUTextureSource {
public:
    // The image over the target pixels in the colour (ARGB, not
    // premultiplied); nothing when its texture cannot be had.
    static void draw(GLRenderer& renderer, const GlyphRunImage& image, int32_t xmin, int32_t xmax, int32_t ymin,
                     int32_t ymax, uint32_t argb);

    GlyphImageTexture(GLRenderer& renderer, const GlyphRunImage& image) : m_renderer(renderer), m_image(image) {}
    ~GlyphImageTexture() override;
    GlyphImageTexture(const GlyphImageTexture&) = delete;
    GlyphImageTexture& operator=(const GlyphImageTexture&) = delete;

    bool bindTexture(IGPURenderInterface* renderer, int32_t unit, int32_t lod, int32_t filterMode) override;
    void unbindTexture(IGPURenderInterface* renderer, int32_t unit) override;
    int32_t textureWidth() const override { return m_image.width; }
    int32_t textureHeight() const override { return m_image.height; }
    uint32_t textureFlags(IGPURenderInterface*) const override { return kHasTransparency; }

private:
    static constexpr uint32_t kHasTransparency = 0x4;

    bool upload();

    GLRenderer& m_renderer;
    GlyphRunImage m_image;
    std::unique_ptr<GpuTexture> m_texture;
};

} // namespace coreplayer
