/*
 * Draws one glyph image through a texture that lives for a single draw call: the pixels are
 * uploaded, two triangles are drawn, and the destructor releases the texture, also when the upload
 * step fails. The object itself is the texture's source, so drawGlyphTriangles must be finished
 * with it when it returns.
 */
#include "player/gpu/renderer/GlyphImageTexture.h"

#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GlyphQuads.h"
#include "player/gpu/renderer/TextureFormatTable.h"

namespace coreplayer {

void GlyphImageTexture::draw(GLRenderer& renderer, const GlyphRunImage& image, int32_t xmin, int32_t xmax,
                             int32_t ymin, int32_t ymax, uint32_t argb)
{
    if (image.width < 1 || image.height < 1 || !image.pixels)
        return;
    GlyphImageTexture texture(renderer, image);
    if (!texture.upload())
        return;
    const float x0 = float(xmin), x1 = float(xmax), y0 = float(ymin), y1 = float(ymax);
    const float positions[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    // The image's rows run upwards from its bottom row.
    const float w = float(image.width), h = float(image.height);
    // In pixels, not 0..1: for a 16 by 8 image the corner at xmin, ymin gets (0, 8) and the one at
    // xmin, ymax gets (0, 0).
    const float textureCoordinates[8] = {0, h, w, h, 0, 0, w, 0};
    const uint32_t colours[4] = {argb, argb, argb, argb};
    // The two triangles share the diagonal from corner 1 to corner 2.
    static const uint16_t indices[6] = {0, 1, 2, 1, 2, 3};
    drawGlyphTriangles(renderer, texture, positions, textureCoordinates, colours, indices, 6);
}

GlyphImageTexture::~GlyphImageTexture()
{
    // A null renderer would make a GLTexture drop its name without deleting it in GL.
    if (m_texture)
        m_texture->release(&m_renderer, false);
}

bool GlyphImageTexture::upload()
{
    m_texture = m_renderer.createTexture(this);
    if (!m_texture || !m_texture->allocate(&m_renderer, m_image.width, m_image.height, TextureFormatTable::kAlpha8))
        return false;
    // One byte a pixel makes the row bytes equal the width; if the table stores alpha as another
    // row, GLTexture's upload converts.
    m_texture->upload(&m_renderer, 0, 0, m_image.width, m_image.height, m_image.pixels, m_image.width,
                      TextureFormatTable::kAlpha8, nullptr);
    return true;
}

bool GlyphImageTexture::bindTexture(IGPURenderInterface* renderer, int32_t unit, int32_t, int32_t filterMode)
{
    return m_texture && m_texture->hasTexture() && m_texture->bind(renderer, unit, filterMode);
}

void GlyphImageTexture::unbindTexture(IGPURenderInterface* renderer, int32_t unit)
{
    if (m_texture)
        m_texture->unbind(renderer, unit);
}

} // namespace coreplayer
