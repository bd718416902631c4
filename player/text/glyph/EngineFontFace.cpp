#include "player/text/glyph/EngineFontFace.h"

#include <cstdlib>
#include <new>

#include "player/display/SCharacter.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"

namespace coreplayer {

namespace {

constexpr uint8_t kBold = 0x01;
constexpr uint8_t kItalic = 0x02;
// The basic, supplementary and ideographic planes.
constexpr uint32_t kLastMappedCharacter = 0x2ffff;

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
    if (!face->open(font)) {
        delete face;
        return nullptr;
    }
    font.font.engineFace = face;
    return face;
}

bool EngineFontFace::open(const SCharacter& font)
{
    m_client = {allocate, reallocate, release, nullptr};
    int32_t error = 0;
    m_source = fontengine::createMemoryFontSource(&m_client, &error, font.data, font.dataLength,
                                                  fontengine::FontSource::kMemory);
    if (!m_source || error)
        return false;
    fontengine::FontStyleRequest style;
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

uint32_t EngineFontFace::glyphOf(uint32_t character)
{
    int32_t error = 0;
    const uint32_t glyph = m_font->characterMap.glyphForChar(&error, character);
    return error ? 0 : glyph;
}

// From the top down, so that a glyph keeps the lowest of its characters.
void EngineFontFace::mapCharacters()
{
    m_charactersMapped = true;
    m_characters.assign(fontengine::getGlyphCount(m_scaler), 0);
    for (uint32_t character = kLastMappedCharacter; character > 0; --character) {
        int32_t error = 0;
        const uint32_t glyph = m_font->characterMap.glyphForChar(&error, character);
        if (!error && glyph != 0 && glyph < m_characters.size())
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
    int32_t error = 0;
    fontengine::setRenderFlags(m_scaler, &error, hinted ? fontengine::GlyphScaler::kHinting : 0);
    const fontengine::GlyphTransform transform{transformA, 0, transformC, transformD, 0, 0};
    fontengine::renderGlyphOutline(m_scaler, &error, glyph, transform, &m_outline);
    return error ? nullptr : &m_outline;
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
    bitmap.pixels = nullptr;
    bitmap.capacity = 0;
}

} // namespace coreplayer
