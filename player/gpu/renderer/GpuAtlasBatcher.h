#pragma once

// The renderer's atlas of glyph images: images of up to 512 x 512 pixels
// packed into shared pages, each drawn with one call per flush, so that a
// run of text costs a few draws instead of one texture and one draw per
// glyph. Images stay packed across frames, uploaded once; the images it
// holds are held from their owner until it drops them.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "player/gpu/renderer/GpuAtlasPage.h"
#include "player/render/raster/GlyphQuadSink.h"

namespace coreplayer {

class GLRenderer;

class GpuAtlasBatcher final : public GlyphQuadSink {
public:
    static constexpr int32_t kMaxImageSide = GpuAtlasPage::kSide;
    // Pages using more than this area are not merged into others.
    static constexpr int64_t kMergeArea = 0x20000;

    explicit GpuAtlasBatcher(GLRenderer& renderer) : m_renderer(renderer) {}
    ~GpuAtlasBatcher() override;
    GpuAtlasBatcher(const GpuAtlasBatcher&) = delete;
    GpuAtlasBatcher& operator=(const GpuAtlasBatcher&) = delete;

    // Empty images are not drawn; images larger than a page are not batched
    // but drawn at once, each from a texture of its own.
    void addQuad(const GlyphRunImage& image, GlyphImageFetcher& owner, int32_t xmin, int32_t xmax, int32_t ymin,
                 int32_t ymax, uint32_t argb) override;
    // Places the queued images, uploads and draws every page.
    void flush();
    // Pages take images again; pages made in the frame are merged where two
    // fit in one.
    void endFrame();
    // Every page, item and queued quad goes, as when the GPU's resources go.
    void clear();

    int32_t pageCount() const { return int32_t(m_pages.size()); }
    int32_t itemCount() const { return int32_t(m_items.size()); }
    // The images uploaded since the batcher was made.
    int32_t uploads() const;
    const GpuAtlasPage& page(int32_t index) const { return *m_pages[size_t(index)]; }

private:
    struct PendingQuad {
        GpuAtlasItem* item;
        int32_t xmin, xmax, ymin, ymax;
        uint32_t argb;
    };

    GpuAtlasItem* itemOf(const GlyphRunImage& image, GlyphImageFetcher& owner);
    void place(GpuAtlasItem& item);
    void removeItem(GpuAtlasItem& item);
    void sortPages();
    // Merges one pair of pages; false when no two fit together.
    bool mergeOnce();
    void merge(GpuAtlasPage& into, GpuAtlasPage& from);

    GLRenderer& m_renderer;
    // The page made last first.
    std::vector<std::unique_ptr<GpuAtlasPage>> m_pages;
    // Taller images first, then wider.
    std::vector<PendingQuad> m_pending;
    std::unordered_map<const void*, std::unique_ptr<GpuAtlasItem>> m_items;
    int32_t m_retiredUploads = 0;
    bool m_somePageFull = false;
    bool m_pagesChanged = false;
};

} // namespace coreplayer
