#pragma once

// One 512 x 512 page of the glyph image atlas: the images packed into it,
// its texture sized to the extent they use, and the coloured quads queued
// for it, drawn with one call when the page is flushed. A page drawn in a
// frame takes no new images until the frame ends, so that its texture is
// not written after it was drawn from.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/gpu/renderer/RectPacker.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "player/render/bitmap/GpuTexture.h"
#include "player/render/raster/GlyphRunList.h"

namespace coreplayer {

class GLRenderer;
class GpuAtlasPage;

// An image in use by the atlas, held until the atlas drops it.
struct GpuAtlasItem {
    GlyphRunImage image;
    GlyphImageFetcher* owner = nullptr;
    GpuAtlasPage* page = nullptr;
    RectPacker::Rect place;
    bool needsUpload = true;

    // Taller first, then wider.
    bool before(const GpuAtlasItem& other) const
    {
        return image.height > other.image.height
               || (image.height == other.image.height && image.width > other.image.width);
    }
};

class GpuAtlasPage final : public GPUTextureSource {
public:
    static constexpr int32_t kSide = 512;

    explicit GpuAtlasPage(GLRenderer& renderer);
    ~GpuAtlasPage() override;
    GpuAtlasPage(const GpuAtlasPage&) = delete;
    GpuAtlasPage& operator=(const GpuAtlasPage&) = delete;

    // Packs the item into the page; false when it has no room.
    bool place(GpuAtlasItem& item);
    void addQuad(const GpuAtlasItem& item, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, uint32_t argb);
    // Uploads what is new and draws the queued quads; the page is full
    // afterwards. Quads whose texture cannot be had are dropped.
    void flush();
    // Empties the page for its items to be placed again.
    void resetPacking();
    void releaseTexture();

    bool full() const { return m_full; }
    void setFull(bool full) { m_full = full; }
    int32_t quadCount() const { return m_quadCount; }
    const SRECT& usedExtent() const { return m_packer.usedExtent(); }
    std::vector<GpuAtlasItem*>& items() { return m_items; }
    int32_t uploads() const { return m_uploads; }

    bool bindTexture(IGPURenderInterface* renderer, int32_t unit, int32_t lod, int32_t filterMode) override;
    void unbindTexture(IGPURenderInterface* renderer, int32_t unit) override;
    void releaseTexture(IGPURenderInterface* renderer, bool keep) override;
    int32_t textureWidth() const override { return m_textureWidth; }
    int32_t textureHeight() const override { return m_textureHeight; }
    uint32_t textureFlags(IGPURenderInterface*) const override { return kHasTransparency; }

private:
    static constexpr uint32_t kHasTransparency = 0x4;

    bool prepareTexture();
    void clearQuads();

    GLRenderer& m_renderer;
    std::unique_ptr<GpuTexture> m_texture;
    RectPacker m_packer;
    std::vector<GpuAtlasItem*> m_items;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    bool m_full = false;
    bool m_fullUpload = false;
    int32_t m_quadCount = 0;
    int32_t m_uploads = 0;
    std::vector<float> m_positions;
    std::vector<float> m_textureCoordinates;
    std::vector<uint32_t> m_colours;
    std::vector<uint16_t> m_indices;
};

} // namespace coreplayer
