#pragma once

// The glyphs of a text-engine line in batches of equal attributes: font,
// size, colour, the run's two rendering attributes, the run's rotation and
// the rotation accumulated from the line and its embedded runs. Positions
// come out in the line's coordinates (1/2048 pixel, y up); each batch is
// handed over whole.

#include <cstdint>
#include <functional>
#include <memory>

#include "player/text/device/DeviceGlyphRun.h"

namespace fontengine {
struct FontObject;
struct LineRecording;
} // namespace fontengine

namespace coreplayer {

struct GlyphBatch {
    fontengine::FontObject* font = nullptr;
    // 1/2048 pixel.
    int32_t size = 0;
    uint32_t color = 0;
    uint8_t hinting = 0;
    uint8_t rendering = 0;
    // Quarter turns: the run's own, and the line's with its embedded runs'.
    int32_t runRotation = 0;
    int32_t rotation = 0;

    bool sameAttributes(const GlyphBatch& other) const;
};

class TextLineGlyphWalker {
public:
    enum Mode : int32_t { kDeviceFontGlyphs = 0, kOutlineFontGlyphs = 1, kAllGlyphs = 2 };
    // Glyphs a line takes without allocating.
    static constexpr int32_t kInlineItems = 50;

    using BatchSink = std::function<void(const GlyphBatch& batch, const DeviceGlyphItem* items, int32_t count)>;

    static bool isDeviceFont(const fontengine::FontObject* font);

    // capacity: the glyphs the mode takes from the line. False when a
    // larger array cannot be had; nothing is walked then.
    TextLineGlyphWalker(Mode mode, int32_t capacity);
    bool usable() const { return m_items != nullptr; }

    void walk(const fontengine::LineRecording* line, int32_t lineRotation, const BatchSink& sink);

private:
    struct Sink;
    void glyph(fontengine::FontObject* font, uint32_t glyph, int32_t size, const uint8_t* area, int32_t x, int32_t y,
               int32_t rotation);
    void push(int32_t x, int32_t y, int32_t rotation);
    void pop();
    void flush();
    bool takes(const fontengine::FontObject* font) const;

    Mode m_mode;
    int32_t m_capacity;
    DeviceGlyphItem m_inline[kInlineItems];
    std::unique_ptr<DeviceGlyphItem[]> m_heap;
    DeviceGlyphItem* m_items = nullptr;
    const BatchSink* m_sink = nullptr;
    GlyphBatch m_batch;
    bool m_open = false;
    bool m_taking = false;
    int32_t m_count = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_rotation = 0;
    int32_t m_savedOriginX = 0;
    int32_t m_savedOriginY = 0;
    int32_t m_savedRotation = 0;
};

} // namespace coreplayer
