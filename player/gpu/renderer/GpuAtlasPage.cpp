/*
 * Packs glyph images into one texture and draws the quads that use them. Placing an image only
 * reserves its rectangle; the texture is made and filled on flush, from the pixels each item still
 * refers to. Quads collect in four parallel arrays, and the page passes itself to the draw as the
 * texture source. It does not own its items, so whoever deletes one must first take it off the
 * page.
 */
#include "player/gpu/renderer/GpuAtlasPage.h"

#include <algorithm>

#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GlyphQuads.h"
#include "player/gpu/renderer/TextureFormatTable.h"

namespace coreplayer {

namespace {

// Four vertices a quad under 16-bit indices.
constexpr int32_t kMaxQuads = 0x10000 / 4;

} // namespace

GpuAtlasPage::GpuAtlasPage(GLRenderer& renderer) : m_renderer(renderer) { m_packer.reset(kSide, kSide); }

GpuAtlasPage::~GpuAtlasPage() { releaseTexture(); }

bool GpuAtlasPage::place(GpuAtlasItem& item)
{
    if (!m_packer.allocate(item.image.width, item.image.height, item.place))
        return false;
    item.page = this;
    // Keeps the list in the items' own order, larger first; an equal size goes in front of its
    // peers.
    const auto at = std::find_if(m_items.begin(), m_items.end(), [&](const GpuAtlasItem* other) {
        return !other->before(item);
    });
    m_items.insert(at, &item);
    return true;
}

// The items dropped here still carry their old page pointer and place, which the caller must
// renew. The texture goes too, as its size and contents follow the old packing.
void GpuAtlasPage::resetPacking()
{
    releaseTexture();
    m_packer.reset(kSide, kSide);
    m_items.clear();
}

void GpuAtlasPage::releaseTexture()
{
    if (m_texture)
        m_texture->release(&m_renderer, false);
    m_texture.reset();
    m_textureWidth = m_textureHeight = 0;
}

// The quad's rows run upwards from the image's bottom row, as its pixels do.
void GpuAtlasPage::addQuad(const GpuAtlasItem& item, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax,
                           uint32_t argb)
{
    // 16384 quads use vertices 0 to 65535, all that a 16-bit index can reach, so the batch is
    // drawn before another is added.
    if (m_quadCount == kMaxQuads)
        flush();
    const float x0 = float(xmin), x1 = float(xmax), y0 = float(ymin), y1 = float(ymax);
    m_positions.insert(m_positions.end(), {x0, y0, x1, y0, x0, y1, x1, y1});
    const float u0 = float(item.place.x), u1 = float(item.place.x + item.image.width);
    // Coordinates are in texels. An 8 x 12 image placed at (10, 20) spans u 10 to 18, with v 32 at
    // ymin and 20 at ymax.
    const float vTop = float(item.place.y + item.image.height), vBottom = float(item.place.y);
    m_textureCoordinates.insert(m_textureCoordinates.end(), {u0, vTop, u1, vTop, u0, vBottom, u1, vBottom});
    m_colours.insert(m_colours.end(), {argb, argb, argb, argb});
    // Two triangles share the edge between the second and third corners: quad 3 starts at vertex
    // 12 and gives 12, 13, 14 and 13, 14, 15.
    const uint16_t k = uint16_t(4 * m_quadCount);
    m_indices.insert(m_indices.end(), {k, uint16_t(k + 1), uint16_t(k + 2), uint16_t(k + 1), uint16_t(k + 2),
                                       uint16_t(k + 3)});
    ++m_quadCount;
}

bool GpuAtlasPage::prepareTexture()
{
    if (!m_texture)
        m_texture = m_renderer.createTexture(this);
    if (!m_texture)
        return false;
    // A texture that is still there is reused at the size it was allocated with, not resized.
    if (m_texture->hasTexture())
        return true;
    const SRECT& used = m_packer.usedExtent();
    if (!m_texture->allocate(&m_renderer, used.xmax, used.ymax, TextureFormatTable::kAlpha8)) {
        m_texture.reset();
        return false;
    }
    m_textureWidth = used.xmax;
    m_textureHeight = used.ymax;
    // A new texture holds none of the images, so items uploaded to an earlier one must be sent
    // again although their needsUpload is false.
    m_fullUpload = true;
    return true;
}

void GpuAtlasPage::flush()
{
    // Leaves before m_full is set, so a page that drew nothing goes on taking images.
    if (m_quadCount == 0)
        return;
    // Comes before prepareTexture, which sizes a new texture from the packer's extent.
    m_packer.trimToExtent();
    if (prepareTexture()) {
        for (GpuAtlasItem* item : m_items) {
            if (!m_fullUpload && !item->needsUpload)
                continue;
            m_texture->upload(&m_renderer, item->place.x, item->place.y, item->image.width, item->image.height,
                              item->image.pixels, item->image.width, TextureFormatTable::kAlpha8, nullptr);
            item->needsUpload = false;
            ++m_uploads;
        }
        m_fullUpload = false;
        drawGlyphTriangles(m_renderer, *this, m_positions.data(), m_textureCoordinates.data(), m_colours.data(),
                           m_indices.data(), int32_t(m_indices.size()));
    }
    // Runs even when no texture could be had, so the quads do not pile up for the next flush.
    clearQuads();
    m_full = true;
}

void GpuAtlasPage::clearQuads()
{
    m_positions.clear();
    m_textureCoordinates.clear();
    m_colours.clear();
    m_indices.clear();
    m_quadCount = 0;
}

bool GpuAtlasPage::bindTexture(IGPURenderInterface* renderer, int32_t unit, int32_t, int32_t filterMode)
{
    return m_texture && m_texture->hasTexture() && m_texture->bind(renderer, unit, filterMode);
}

void GpuAtlasPage::unbindTexture(IGPURenderInterface* renderer, int32_t unit)
{
    if (m_texture)
        m_texture->unbind(renderer, unit);
}

// Ignores both arguments and lets the texture go. Items and packing stay, so the next flush with
// quads rebuilds it.
void GpuAtlasPage::releaseTexture(IGPURenderInterface*, bool) { releaseTexture(); }

} // namespace coreplayer
