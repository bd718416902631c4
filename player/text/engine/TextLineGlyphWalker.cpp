/*
 * Turns the replay of a recorded line into batches of glyphs with equal attributes, passed to the
 * caller's sink in recorded order. The replay calls static functions, which find the walker
 * through the sink and lead to glyph, push and pop. Positions gather in one array, which flush
 * hands over and empties when attributes change, a group begins or ends, the array is full or the
 * replay is over. The array is reused, so a sink must be done with the items when it returns.
 */
#include "player/text/engine/TextLineGlyphWalker.h"

#include <new>

#include "player/text/FontEngineHost.h"
#include "player/text/engine/EngineUnitAttributes.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "player/text/fontengine/layout/LineWalk.h"

namespace coreplayer {

bool GlyphBatch::sameAttributes(const GlyphBatch& other) const
{
    return font == other.font && size == other.size && color == other.color && hinting == other.hinting
           && rendering == other.rendering && runRotation == other.runRotation && rotation == other.rotation;
}

struct TextLineGlyphWalker::Sink : fontengine::LineSink {
    TextLineGlyphWalker* walker = nullptr;

    // The downcast holds because walk passes replayLine a Sink and nothing else.
    static TextLineGlyphWalker& of(fontengine::LineSink* sink) { return *static_cast<Sink*>(sink)->walker; }
    static void glyph(fontengine::LineSink* s, fontengine::FontObject* font, uint32_t glyph, int32_t size,
                      const uint8_t* area, int32_t x, int32_t y, int32_t rotation)
    {
        of(s).glyph(font, glyph, size, area, x, y, rotation);
    }
    static void groupBegin(fontengine::LineSink* s, int32_t, int32_t x, int32_t y, int32_t rotation, int32_t, int32_t)
    {
        of(s).push(x, y, rotation);
    }
    static void groupEnd(fontengine::LineSink* s) { of(s).pop(); }
};

bool TextLineGlyphWalker::isDeviceFont(const fontengine::FontObject* font)
{
    // A font that is null or has no source is not a device font, so the outline mode takes its
    // glyphs.
    return font && font->source && font->source->kind() == fontengine::FontSource::kDevice;
}

TextLineGlyphWalker::TextLineGlyphWalker(Mode mode, int32_t capacity) : m_mode(mode), m_capacity(capacity)
{
    // Up to 50 glyphs use the inline array, and m_capacity is raised to its full length; 51 need
    // the heap. If that allocation fails, m_items stays null and walk returns at once.
    if (capacity <= kInlineItems) {
        m_capacity = kInlineItems;
        m_items = m_inline;
        return;
    }
    m_heap.reset(new (std::nothrow) DeviceGlyphItem[size_t(capacity)]);
    m_items = m_heap.get();
}

void TextLineGlyphWalker::walk(const fontengine::LineRecording* line, int32_t lineRotation, const BatchSink& sink)
{
    if (!m_items || !line)
        return;
    m_sink = &sink;
    m_open = false;
    m_count = 0;
    m_originX = m_originY = 0;
    m_rotation = lineRotation & 3;
    Sink walkSink;
    // Assigns the callback table in the base part only; the walker pointer is set separately.
    static_cast<fontengine::LineSink&>(walkSink) =
        fontengine::LineSink{&Sink::glyph, nullptr, &Sink::groupBegin, &Sink::groupEnd, nullptr, nullptr};
    walkSink.walker = this;
    fontengine::replayLine(line, &walkSink);
    flush();
    m_sink = nullptr;
}

bool TextLineGlyphWalker::takes(const fontengine::FontObject* font) const
{
    switch (m_mode) {
    case kAllGlyphs:
        return true;
    case kOutlineFontGlyphs:
        return !isDeviceFont(font);
    default:
        return isDeviceFont(font);
    }
}

void TextLineGlyphWalker::glyph(fontengine::FontObject* font, uint32_t glyph, int32_t size, const uint8_t* area,
                                int32_t x, int32_t y, int32_t rotation)
{
    const EngineUnitAttributes attributes = EngineUnitAttributes::read(area);
    GlyphBatch batch;
    batch.font = font;
    batch.size = size;
    batch.color = attributes.color;
    batch.hinting = attributes.hinting;
    batch.rendering = attributes.rendering;
    batch.runRotation = rotation & 3;
    batch.rotation = m_rotation;
    if (!m_open || !batch.sameAttributes(m_batch)) {
        flush();
        m_batch = batch;
        m_open = true;
        // Decided once per batch, as the font is among the compared attributes. A batch not taken
        // still opens, but its count stays 0 and flush passes nothing on.
        m_taking = takes(font);
    }
    if (!m_taking)
        return;
    // Keeps the write below inside the array should the line hold more glyphs than the capacity
    // announced.
    if (m_count == m_capacity)
        flush();
    DeviceGlyphItem& item = m_items[m_count++];
    rotateByQuarterTurns(m_originX, m_originY, m_rotation, x, y, &item.x, &item.y);
    item.glyph = int32_t(glyph);
}

void TextLineGlyphWalker::push(int32_t x, int32_t y, int32_t rotation)
{
    flush();
    m_savedOriginX = m_originX;
    m_savedOriginY = m_originY;
    m_savedRotation = m_rotation;
    // The group's origin is given in the enclosing coordinates, so it is turned by the old
    // rotation; m_rotation may change only afterwards.
    rotateByQuarterTurns(m_originX, m_originY, m_rotation, x, y, &m_originX, &m_originY);
    m_rotation = fontengine::combineQuarterRotations(m_rotation, rotation);
}

void TextLineGlyphWalker::pop()
{
    // Hands over the group's glyphs while m_batch still describes them, then returns to the
    // enclosing origin and rotation.
    flush();
    m_originX = m_savedOriginX;
    m_originY = m_savedOriginY;
    m_rotation = m_savedRotation;
}

void TextLineGlyphWalker::flush()
{
    if (m_count > 0 && m_sink)
        (*m_sink)(m_batch, m_items, m_count);
    m_count = 0;
    // A glyph after a push or pop starts a batch of its own.
    m_open = false;
}

} // namespace coreplayer
