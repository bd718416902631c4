/*
 * Opens a font engine face from the font data on a character record, keeps it on that record, and
 * produces glyph outlines, edges, paths and grey bitmaps from it. Callers start at of(), which
 * returns the stored face or builds one through open(). Outline requests all pass through
 * loadTransformed() into one shared buffer, so a second load overwrites the first. The character
 * map is inverted into a glyph table when characterOf() first needs it.
 */
#include "player/text/glyph/EngineFontFace.h"

#include <cstdlib>
#include <new>

#include "player/display/EdgeBuilder.h"
#include "player/display/SCharacter.h"
#include "player/gpu/GpuPathSink.h"
#include "player/render/raster/REdge.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"
#include "player/text/glyph/OutlineEdgeReader.h"

namespace coreplayer {

namespace {

constexpr uint8_t kBold = 0x01;
constexpr uint8_t kItalic = 0x02;
// The basic, supplementary and ideographic planes.
constexpr uint32_t kLastMappedCharacter = 0x2ffff;
// Glyphs drawn as edges are read at 1024 pixels per em (16.16).
constexpr int32_t kDrawScale = 1024 << 16;

// The face lives outside any collector: the renderer that reads it serves
// the players of every thread.
void* allocate(fontengine::FontEngineClientCallbacks*, uint64_t size)
{
    return std::malloc(size_t(size));
}

void* reallocate(fontengine::FontEngineClientCallbacks*, void* block, uint64_t size)
{
    return std::realloc(block, size_t(size));
}

// std::free accepts null, so a bitmap whose pixels releaseBitmap() has already cleared can be
// passed to it again.
void release(fontengine::FontEngineClientCallbacks*, void* block)
{
    std::free(block);
}

} // namespace

EngineFontFace* EngineFontFace::of(const SCharacter& font)
{
    if (font.font.engineFace)
        return static_cast<EngineFontFace*>(font.font.engineFace);
    if (!font.data || font.dataLength <= 0)
        return nullptr;
    auto* face = new (std::nothrow) EngineFontFace();
    if (!face)
        return nullptr;
    // A face that fails to open is not stored on the record, so a later call for the same record
    // tries again from the start.
    if (!face->open(font)) {
        delete face;
        return nullptr;
    }
    font.font.engineFace = face;
    return face;
}

bool EngineFontFace::open(const SCharacter& font)
{
    // The engine objects are created with the address of this member, so the callbacks have to be
    // filled in before the first create call.
    m_client = {allocate, reallocate, release, nullptr};
    int32_t error = 0;
    m_source = fontengine::createMemoryFontSource(&m_client, &error, font.data, font.dataLength,
                                                  fontengine::FontSource::kMemory);
    // An early return leaves whatever was created in the members; of() then deletes the face, and
    // the destructor does the clean-up.
    if (!m_source || error)
        return false;
    fontengine::FontStyleRequest style;
    // The & binds tighter than the ?:, so flags of 0x03 request bold and italic together.
    style.bold = font.font.fontFlags & kBold ? 1 : 0;
    style.italic = font.font.fontFlags & kItalic ? 1 : 0;
    m_font = fontengine::createFontObject(&m_client, &error, m_source, 0, &style);
    if (!m_font || error)
        return false;
    // Text-engine lines find the record to draw through from their fonts.
    m_font->clientData = const_cast<SCharacter*>(&font);
    m_scaler = fontengine::createGlyphScaler(&m_client, &error, m_font, &m_client, fontengine::GlyphScaler::kGrey, 0);
    if (!m_scaler || error)
        return false;
    // The rasterizer takes lines and quadratic curves only.
    fontengine::setCurveMode(m_scaler, &error, fontengine::OutlineCollector::kQuadratic);
    return !error;
}

EngineFontFace::~EngineFontFace()
{
    // The outline words go back through the callback that pairs with allocate(). The engine
    // objects then go in reverse order of creation, because the scaler was made from the font and
    // the font from the source.
    release(&m_client, m_outline.words);
    fontengine::destroyGlyphScaler(m_scaler);
    fontengine::destroyFontObject(m_font);
    fontengine::destroyFontSource(m_source);
}

uint32_t EngineFontFace::characterOf(uint32_t glyph)
{
    if (!m_charactersMapped)
        mapCharacters();
    return glyph < m_characters.size() ? m_characters[glyph] : 0;
}

uint32_t EngineFontFace::glyphForCode(uint32_t code)
{
    int32_t error = 0;
    // Glyph 0 is the missing glyph in TrueType and OpenType fonts, so a result of 0 counts as no
    // glyph, just as an error does.
    const uint32_t glyph = m_font->characterMap.glyphForChar(&error, code);
    return error || glyph == 0 ? kNoGlyph : glyph;
}

// From the top down, so that a glyph keeps the lowest of its characters.
void EngineFontFace::mapCharacters()
{
    // Set apart from the table's contents, so that a font in which no glyph gets a character is
    // still walked only once.
    m_charactersMapped = true;
    m_characters.assign(fontengine::getGlyphCount(m_scaler), 0);
    // For a glyph reached from both 0x391 and 0x41, 0x391 is stored first and 0x41 then replaces
    // it. The loop ends before 0 because a 0 in the table means no character.
    for (uint32_t character = kLastMappedCharacter; character > 0; --character) {
        const uint32_t glyph = glyphForCode(character);
        if (glyph != kNoGlyph && glyph < m_characters.size())
            m_characters[glyph] = character;
    }
}

bool EngineFontFace::needsOblique() const
{
    return fontengine::getSyntheticStyle(m_font, fontengine::SyntheticStyle::kItalic) != 0;
}

const fontengine::GlyphOutline* EngineFontFace::loadOutline(uint32_t glyph, int32_t transformA, int32_t transformC,
                                                             int32_t transformD, bool hinted)
{
    return loadTransformed(glyph, fontengine::GlyphTransform{transformA, 0, transformC, transformD, 0, 0}, hinted);
}

const fontengine::GlyphOutline* EngineFontFace::loadTransformed(uint32_t glyph,
                                                                const fontengine::GlyphTransform& transform, bool hinted)
{
    int32_t error = 0;
    // Hinted loads, unhinted loads and renderBitmap() share one scaler, so the flags are set again
    // before each render.
    fontengine::setRenderFlags(m_scaler, &error, hinted ? fontengine::GlyphScaler::kHinting : 0);
    fontengine::renderGlyphOutline(m_scaler, &error, glyph, transform, &m_outline);
    return error ? nullptr : &m_outline;
}

const fontengine::GlyphOutline* EngineFontFace::loadGlyphOutline(uint32_t glyph)
{
    // 1024 << 16 is 67108864, which fits an int32_t with either sign. The negative d term turns
    // the engine's upward y downwards.
    return loadTransformed(glyph, fontengine::GlyphTransform{kDrawScale, 0, 0, -kDrawScale, 0, 0}, false);
}

bool EngineFontFace::drawGlyph(CorePlayer* player, DisplayList* list, REdge** edges, RColor* fill, uint32_t glyph,
                               const MATRIX& matrix)
{
    const fontengine::GlyphOutline* outline = loadGlyphOutline(glyph);
    if (!outline)
        return false;
    EdgeBuilder builder(player, list, edges);
    // Under the nonzero rule, overlapping contours that wind the same way stay filled, where an
    // even-odd rule would leave holes.
    builder.edgeStyle = REdge::kNonZero;
    builder.fill0 = fill;
    OutlineEdgeReader reader(*outline);
    CURVE edge;
    // Results other than kEdge are passed over: each curve carries both of its anchors, so a move
    // adds nothing here.
    for (int32_t result; (result = reader.next(&matrix, edge)) != OutlineEdgeReader::kEnd;) {
        if (result == OutlineEdgeReader::kEdge)
            builder.addCurve(edge);
    }
    return true;
}

// Subpaths are found from gaps between edges, not from the reader's moves. After edges
// (0,0)-(20,0) and (20,0)-(20,20), an edge starting at (40,0) first draws a line back to (0,0) and
// then moves to (40,0).
bool EngineFontFace::drawGlyphPath(uint32_t glyph, GpuPathSink& sink)
{
    const fontengine::GlyphOutline* outline = loadGlyphOutline(glyph);
    if (!outline)
        return false;
    OutlineEdgeReader reader(*outline);
    CURVE edge;
    SPOINT start{0, 0}, at{0, 0};
    bool open = false;
    // Draws the closing line only if the path has not already returned to its start, which avoids
    // a zero-length segment.
    const auto close = [&] {
        if (open && (at.x != start.x || at.y != start.y))
            sink.lineTo(start.x, start.y);
        open = false;
    };
    for (int32_t result; (result = reader.next(nullptr, edge)) != OutlineEdgeReader::kEnd;) {
        if (result == OutlineEdgeReader::kMove)
            continue;
        if (!open || edge.anchor1.x != at.x || edge.anchor1.y != at.y) {
            close();
            start = edge.anchor1;
            sink.moveTo(start.x, start.y);
            open = true;
        }
        if (edge.isLine)
            sink.lineTo(edge.anchor2.x, edge.anchor2.y);
        else
            sink.curveTo(edge.control.x, edge.control.y, edge.anchor2.x, edge.anchor2.y);
        at = edge.anchor2;
    }
    // The loop closes a subpath only when another one begins, so the last one is closed here. With
    // no edges, open is still false and nothing is drawn.
    close();
    return true;
}

bool EngineFontFace::renderBitmap(uint32_t glyph, int32_t a, int32_t b, int32_t c, int32_t d,
                                  fontengine::GlyphBitmap& bitmap)
{
    int32_t error = 0;
    fontengine::setRenderFlags(m_scaler, &error, 0);
    fontengine::renderGlyphBitmap(m_scaler, &error, glyph, fontengine::GlyphTransform{a, b, c, d, 0, 0}, &bitmap);
    return error == 0;
}

void EngineFontFace::releaseBitmap(fontengine::GlyphBitmap& bitmap)
{
    release(&m_client, bitmap.pixels);
    // Pixels and capacity are cleared together, so the bitmap does not claim room in a block that
    // has been freed.
    bitmap.pixels = nullptr;
    bitmap.capacity = 0;
}

} // namespace coreplayer
