#pragma once

// The glyphs of one text object drawn as pre-rendered images: positioned
// entries kept in order of their first row, each with its colour and the
// index of its anti-aliasing settings, and the images fetched on demand.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace coreplayer {

// What the compositors read of a glyph image: rows bottom first, a
// coverage byte per pixel (grey) or a 32-bit word (LCD).
struct GlyphRunImage {
    const void* handle = nullptr;
    const uint8_t* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;

    bool empty() const { return !handle; }
};

struct GlyphEntry {
    // Target pixels: rows ymin up to ymax, columns xmin up to xmax - 1.
    int32_t xmin = 0;
    int32_t xmax = 0;
    int32_t ymin = 0;
    int32_t ymax = 0;
    // Premultiplied 0xAARRGGBB.
    uint32_t color = 0;
    GlyphRunImage image;
    uint16_t settingsIndex = 0;
    // 1: no image is fetched for the entry.
    uint8_t noFetch = 0;
    // LCD only: 0, 1 or 2 thirds of a pixel.
    uint8_t phase = 0;
    // Low byte set: blend through the gamma tables; high byte the
    // luminance class 1 to 7.
    uint16_t gamma = 0;

    bool throughGamma() const { return gamma & 0xff; }
    int32_t luminanceClass() const { return gamma >> 8; }
};

// Seven words of a glyph's anti-aliasing settings; only compared and kept.
struct GlyphRunSettings {
    float words[7] = {16.0f, 0.0f, 0.5f, -0.56f, 1.0f, 0.0f, 0.0f};

    bool operator==(const GlyphRunSettings& other) const;
};

// Where entries get their images and give them back. Each call takes the
// fetcher's own lock, since painters on several threads share the entries.
class GlyphImageFetcher {
public:
    virtual ~GlyphImageFetcher() = default;
    // The entry's image, fetched into it when it has none; empty when none
    // can be had.
    virtual GlyphRunImage imageFor(GlyphEntry& entry) = 0;
    // Every entry's image released and cleared, with its fetch flag.
    virtual void releaseImages(GlyphEntry* entries, int32_t count) = 0;
    // One more holder of an image, for a renderer that keeps it past the
    // run, and its end. A fetcher whose images outlive every holder needs
    // neither.
    virtual void retainImage(const void* handle) {}
    virtual void releaseImage(const void* handle) {}
};

class GlyphQuadSink;

class GlyphRunList {
public:
    // An entry index by the entry's first row.
    struct RowKey {
        int32_t ymin;
        int32_t index;
    };

    static constexpr int32_t kMaxEntries = 53687091;
    static constexpr int32_t kMaxSettings = 0x8000;

    explicit GlyphRunList(GlyphImageFetcher* fetcher = nullptr);
    virtual ~GlyphRunList();
    GlyphRunList(const GlyphRunList&) = delete;
    GlyphRunList& operator=(const GlyphRunList&) = delete;

    // The entry under an equal settings record, appended when none is.
    void addGlyph(const GlyphEntry& entry, const GlyphRunSettings& settings);
    void appendEntry(const GlyphEntry& entry, uint16_t settingsIndex);
    void reserve(int32_t more);
    // Images released; the list is empty again.
    void clear();
    // Every glyph moved by whole target pixels.
    void moveBy(int32_t dx, int32_t dy);

    int32_t count() const { return int32_t(m_entries.size()); }
    GlyphEntry& entry(int32_t index) { return m_entries[std::size_t(index)]; }
    const std::vector<RowKey>& keys() const { return m_keys; }
    int32_t settingsCount() const { return int32_t(m_settings.size()); }
    const GlyphRunSettings& settings(int32_t index) const { return m_settings[std::size_t(index)]; }
    // The entry's image: its own, or the fetcher's under its lock.
    GlyphRunImage imageFor(GlyphEntry& entry);
    // Each glyph with an image, in the order of its first row, as a quad of
    // its image in its colour; nothing without a sink, or without a fetcher
    // that the sink could hold the images from.
    void drawWithGpu(GlyphQuadSink* sink);

private:
    GlyphImageFetcher* m_fetcher;
    std::vector<GlyphEntry> m_entries;
    // Sorted by first row; equal rows keep their order of arrival.
    std::vector<RowKey> m_keys;
    std::vector<GlyphRunSettings> m_settings;
};

} // namespace coreplayer
