#pragma once

// A device's runs of device-font text on the GL renderer: each distinct
// run (font, text, box) drawn once, white, into the scratch surface, its
// coverage kept as an 8-bit alpha texture and drawn with the coloured-glyph
// program wherever and in whatever colour the run comes again. The area of
// the kept runs stays within the scratch surface's; the least recently
// drawn go first.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "player/geom/SRect.h"
#include "player/gpu/GpuDeviceText.h"
#include "player/render/bitmap/GPUTextureSource.h"
#include "player/render/bitmap/GpuTexture.h"

namespace coreplayer {

class GLRenderer;

class DeviceTextCache final : public GpuDeviceText {
public:
    // The cache joins the renderer's list until it goes; the holder, the
    // device's, is cleared when the cache goes first.
    DeviceTextCache(GLRenderer& renderer, std::vector<DeviceTextCache*>& list, GpuDeviceText*& holder);
    ~DeviceTextCache() override;
    DeviceTextCache(const DeviceTextCache&) = delete;
    DeviceTextCache& operator=(const DeviceTextCache&) = delete;

    void drawRun(DeviceTextRun& run, CGBitmapSurface& scratch, int32_t x, int32_t y, uint32_t argb, const SRECT& clip,
                 const SRECT& bounds) override;
    void invalidate() override { m_fontKnown = false; }

    // The renderer's list is going.
    void forgetList() { m_list = nullptr; }
    int32_t entryCount() const { return int32_t(m_entries.size()); }
    int64_t cachedArea() const { return m_cachedArea; }

private:
    struct FontRecord {
        std::string name;
        int32_t size = 0;
        int32_t style = 0;
        int32_t ascent = 0;
        int32_t descent = 0;

        bool operator==(const FontRecord&) const = default;
    };
    // A run's coverage as a texture the renderer draws from.
    class Entry final : public GPUTextureSource {
    public:
        Entry(GLRenderer& renderer, const FontRecord& font, std::u16string text);
        ~Entry() override;
        bool bindTexture(IGPURenderInterface* renderer, int32_t unit, int32_t lod, int32_t filterMode) override;
        void unbindTexture(IGPURenderInterface* renderer, int32_t unit) override;
        int32_t textureWidth() const override { return width; }
        int32_t textureHeight() const override { return height; }
        uint32_t textureFlags(IGPURenderInterface*) const override { return kHasTransparency; }

        bool valid() const { return texture && texture->hasTexture(); }

        GLRenderer& renderer;
        FontRecord font;
        std::u16string text;
        bool clipped = false;
        // Where the box starts from the pen, and, when clipped, the cut.
        int32_t originX = 0;
        int32_t originY = 0;
        SRECT cut;
        int32_t width = 0;
        int32_t height = 0;
        std::unique_ptr<GpuTexture> texture;
    };
    static constexpr uint32_t kHasTransparency = 0x4;

    const FontRecord& fontOf(DeviceTextRun& run);
    std::list<std::unique_ptr<Entry>>::iterator find(const std::u16string& text);
    void evict(std::list<std::unique_ptr<Entry>>::iterator entry);
    // A new entry with the run's coverage; null when it cannot be had.
    std::unique_ptr<Entry> render(DeviceTextRun& run, CGBitmapSurface& scratch, const SRECT& box, int32_t x,
                                  int32_t y, std::u16string text);
    void drawEntry(Entry& entry, const SRECT& rect, uint32_t argb, const SRECT& clip);

    GLRenderer& m_renderer;
    std::vector<DeviceTextCache*>* m_list;
    GpuDeviceText** m_holder;
    FontRecord m_font;
    bool m_fontKnown = false;
    // Most recently drawn first.
    std::list<std::unique_ptr<Entry>> m_entries;
    int64_t m_cachedArea = 0;
};

} // namespace coreplayer
