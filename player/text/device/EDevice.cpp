/*
 * Measures runs of text and looks up the embedded fonts and glyphs behind them. A caller opens a
 * bracket with begin, selects a format, then asks measureRun or getMetrics, which branch on the
 * mode that begin fixed. For outline fonts both go through readFontTables, which finds the
 * selected font and locates its metrics and advances in the raw font record. Tables that run past
 * the record's data set the player aborting and measure as 0.
 */
#include "player/text/device/EDevice.h"

#include <cstdlib>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerMovie.h"
#include "player/display/FontKerning.h"
#include "player/display/SCharacter.h"
#include "player/swf/FontTags.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/device/DeviceField.h"
#include "player/text/device/EChar.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"

namespace coreplayer {

namespace {

constexpr uint16_t kDefineFont3 = 75;
constexpr uint16_t kDefineFont4 = 91;
constexpr uint8_t kHasLayout = 0x80;
constexpr uint8_t kSmallText = 0x20;
constexpr uint8_t kWideCodes = 0x04;
// An advance is scaled by size / em, so the same glyph width is stored 20 times larger in a
// DefineFont3 record than in the other font records.
constexpr int32_t kFont3Em = 20480;
constexpr int32_t kFontEm = 1024;
constexpr int32_t kTwipsPerPixel = 20;

// Device fonts are the platform's; this device has none and measures them as
// nothing, as a device outside any bracket does.
class OutlineOnlyDevice final : public EDevice {
public:
    using EDevice::EDevice;

protected:
    double measureText(const EChar*, int32_t, int32_t) override { return 0; }
    void getFontMetrics(int32_t& ascent, int32_t& descent, int32_t& halfExtent) override { ascent = descent = halfExtent = 0; }
    void drawText(const EChar*, int32_t, uint32_t, int32_t, int32_t, int32_t) override {}
    void fillRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void drawLine(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
};

EDevice* outlineOnlyDevice(DeviceField* field) { return new OutlineOnlyDevice(field); }

EDevice::Factory g_factory = outlineOnlyDevice;

// Little-endian, read byte by byte, so p needs no alignment. Signed fields are cast to int16_t by
// the caller.
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

int32_t emOf(const SCharacter& font) { return font.tagCode == kDefineFont3 ? kFont3Em : kFontEm; }

// Rounds up to a whole multiple of 20: 181 gives 200, while 180 stays 180.
int32_t snapUp(int32_t w) { return (w + 19) / 20 * 20; }

} // namespace

// A null factory is replaced here, so create can call g_factory without a test.
void EDevice::installFactory(Factory factory) { g_factory = factory ? factory : outlineOnlyDevice; }

EDevice* EDevice::create(DeviceField* field) { return g_factory(field); }

int32_t EDevice::divide(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;
    // INT32_MIN / -1 overflows, so the negation is done in 64 bits; that one case converts back to
    // INT32_MIN.
    if (b == -1)
        return int32_t(-int64_t(a));
    return a / b;
}

void EDevice::begin()
{
    if (m_nesting++ == 0)
        m_mode = m_field && m_field->usesOutlines() ? kEmbeddedOutlines : kDeviceFonts;
}

bool EDevice::end()
{
    // An unmatched end must not take the count below zero, or the next begin would miss the
    // outermost case and leave the mode unset.
    if (m_nesting == 0)
        return false;
    return --m_nesting == 0;
}

void EDevice::selectFont(const ECharFormat& format, int32_t)
{
    // The format is copied, so later changes to the caller's object have no effect until it is
    // selected again.
    m_format = format;
    m_fontLookedUp = false;
}

// The selected format's font, looked up once per selection.
const SCharacter* EDevice::selectedFont(uint32_t& codeTableOffset)
{
    if (!m_fontLookedUp) {
        m_selectedFont = findEmbeddedFont(m_format, m_selectedOffset);
        // Set even when nothing was found, so a missing font is not searched for through all
        // movies at every run.
        m_fontLookedUp = true;
    }
    codeTableOffset = m_selectedOffset;
    return m_selectedFont;
}

// Without a field the version is 0, which also keeps the features that need version 7 or 8 off.
int32_t EDevice::swfVersion() { return m_field ? m_field->contentSwfVersion() : 0; }

void EDevice::setAborting()
{
    if (CorePlayer* player = m_field ? m_field->corePlayer() : nullptr)
        player->setAborting(true);
}

double EDevice::measureRun(const EChar* chars, const EChar* next, int32_t count, int32_t* lastKerning,
                           SGlyphfieldRenderer* runContext, double x)
{
    // Cleared first, so device fonts, an idle device and early returns all report no kerning.
    if (lastKerning)
        *lastKerning = 0;
    if (m_mode == kDeviceFonts)
        return measureText(chars, count, swfVersion());
    if (m_mode == kEmbeddedOutlines)
        return measureEmbedded(chars, next, count, lastKerning, runContext, x);
    return 0;
}

bool EDevice::isBlank(uint16_t code)
{
    return code == 0x0020 || code == 0x00a0 || (code >= 0x2000 && code <= 0x200b) || code == 0x202f || code == 0x205f
           || code == 0x3000 || code == 0xfeff;
}

double EDevice::fittedAdvance(SGlyphfieldRenderer& run, const SCharacter& font, uint16_t glyph, uint16_t code,
                              int32_t sizeTwips, double w, double penX, double penY)
{
    constexpr int32_t kPixelGridFit = 1;
    GlyphPlacementValues placed;
    // The order matters: placed is read only after placeGlyph has succeeded, and a zero values[0]
    // must be caught before it divides below.
    if (run.gridFit() != kPixelGridFit || glyph == 0 || isBlank(code)
        || !run.placeGlyph(font, glyph, sizeTwips, float(penX), float(penY), placed) || placed.values[0] == 0)
        return w;
    // With w = 100, factors 12 over 10 and a fraction of 0.5, the advance is 100 x 12 / 10 + 0.5 x
    // 20 = 130.
    return w * placed.values[2] / placed.values[0] + double(placed.values[4]) * kTwipsPerPixel;
}

double EDevice::measureEmbedded(const EChar* chars, const EChar* next, int32_t count, int32_t* lastKerning,
                                SGlyphfieldRenderer* runContext, double x)
{
    FontTables tables;
    if (count <= 0 || !readFontTables(tables))
        return 0;
    const SCharacter& font = *tables.font;
    const int32_t version = swfVersion();
    const FontKerning* kerning = version >= 8 && useKerning() ? font.font.kerning : nullptr;
    // m_field can be used without a test here, because a version of 8 or more implies a field.
    const int32_t spacing = version >= 8 && letterSpacing() != 0 ? m_field->twipsToDevice(letterSpacing(), false) : 0;
    const bool snapping = version >= 7 && (font.font.fontFlags & kSmallText);
    // Sizes are stored negated, hence the absolute value; it is taken in 64 bits so that INT32_MIN
    // does not overflow.
    const int64_t size = std::abs(int64_t(fontSize()));
    const int64_t em = emOf(font);
    // The advances follow three 16-bit values: ascent, descent and leading.
    const int64_t advancesAt = tables.metricsAt + 6;
    // Fractional measuring needs a renderer that has an identity for this font; otherwise the run
    // is summed in whole units even with a renderer given.
    const bool advanced = runContext && runContext->fontIdentityOf(font) != 0;
    int64_t total = 0;
    double fractional = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t glyph = glyphIndexOf(font, tables.codeTableOffset, chars[i].code);
        // A cell the font has no glyph for adds neither advance nor letter spacing.
        if (glyph == kNoGlyph)
            continue;
        const int64_t at = advancesAt + int64_t(glyph) * 2;
        // readFontTables vouches only for the six metric bytes, so each advance needs its own
        // bounds test.
        if (at + 2 > font.dataLength) {
            setAborting();
            return 0;
        }
        int64_t advance = int16_t(readU16(font.data + at));
        // The last cell is kerned against next, the cell after the run, or against 0 at the end of
        // the text.
        const uint16_t following = i + 1 < count ? chars[i + 1].code : next ? next->code : 0;
        const int16_t adjustment = kerning ? kerning->adjustment(chars[i].code, following) : 0;
        advance += adjustment;
        if (advanced) {
            const double w = double(size) * double(advance) / double(em);
            // The pen passed on includes the advances of the glyphs before this one, since grid
            // fitting depends on where the glyph lands.
            fractional += spacing + fittedAdvance(*runContext, font, glyph, chars[i].code, int32_t(size), w, x + fractional, 0);
        } else {
            // Each glyph is truncated by itself, then snapped. Size 240 and advance 575 at em 1024
            // give 134, or 140 with snapping, so a run's width is the sum of its rounded glyphs.
            const int64_t w = size * advance / em + spacing;
            total += snapping ? snapUp(int32_t(w)) : w;
        }
        if (i == count - 1 && lastKerning)
            *lastKerning = int16_t(size * -adjustment / em);
    }
    return advanced ? fractional : double(total);
}

void EDevice::getMetrics(int32_t& ascent, int32_t& descent, int32_t& halfExtent)
{
    ascent = descent = halfExtent = 0;
    if (m_mode == kDeviceFonts) {
        getFontMetrics(ascent, descent, halfExtent);
        return;
    }
    FontTables tables;
    if (m_mode != kEmbeddedOutlines || !readFontTables(tables))
        return;
    const SCharacter& font = *tables.font;
    const int64_t size = std::abs(int64_t(fontSize()));
    const int64_t em = emOf(font);
    // Size 240 with a stored ascent of 950 at em 1024 gives 222, the fraction dropped.
    ascent = int32_t(size * int16_t(readU16(font.data + tables.metricsAt)) / em);
    descent = int32_t(size * int16_t(readU16(font.data + tables.metricsAt + 2)) / em);
    halfExtent = (ascent + descent) / 2;
}

// A code table or metrics past the font's data sets the player aborting.
bool EDevice::readFontTables(FontTables& out)
{
    out.font = selectedFont(out.codeTableOffset);
    if (!out.font)
        return false;
    const SCharacter& font = *out.font;
    const int64_t codes = int64_t(font.font.glyphCount) * ((font.font.fontFlags & kWideCodes) ? 2 : 1);
    // The metrics start right after the code table: 100 glyphs with two-byte codes at offset 500
    // put them at 700, and the data must then reach at least 706. The sums are 64-bit so that
    // large offsets cannot wrap.
    out.metricsAt = int64_t(out.codeTableOffset) + codes;
    if (out.metricsAt + 6 > font.dataLength) {
        setAborting();
        return false;
    }
    return true;
}

const SCharacter* EDevice::findEmbeddedFont(const ECharFormat& format, uint32_t& codeTableOffset)
{
    codeTableOffset = 0;
    ScriptPlayer* movie = m_field ? m_field->ownerMovie() : nullptr;
    if (!movie)
        return nullptr;
    const std::string& name = format.font().nameForVersion(swfVersion());
    const uint8_t style = uint8_t(format.styleFlags & (ScriptPlayer::kFontBold | ScriptPlayer::kFontItalic));
    // A match in the field's own movie wins. Other movies are asked only when all three lookups
    // here fail.
    const SCharacter* font = movie->findFont(name.c_str(), 0, false);
    if (!font)
        font = movie->findFont(name.c_str(), style, false);
    if (!font)
        font = movie->findFont(name.c_str(), style, true);
    // Then the player's other loaded movies in turn.
    CorePlayer* player = m_field->corePlayer();
    for (PlayerMovie* other = player ? player->movies() : nullptr; !font && other; other = other->nextMovie) {
        ScriptPlayer* loaded = other->loadedMovie();
        if (loaded && loaded != movie)
            font = loaded->findFont(name.c_str(), style, true);
    }
    // The step limit ends a circular chain of imports. A chain still on a placeholder after it
    // fails the kind test below and counts as no font.
    for (int32_t step = 0; font && font->kind == SCharacter::kImportPlaceholder && step < ScriptPlayer::kMaxImportSteps; ++step)
        font = font->importTarget;
    // A font without layout data has no metrics or advances to measure with, so it is treated as
    // not found.
    if (!font || font->kind != SCharacter::kFont || font->tagCode == kDefineFont4 || !(font->font.fontFlags & kHasLayout))
        return nullptr;
    const uint32_t offset = FontTags::codeTableOffset(*font);
    if (offset > uint32_t(font->dataLength) && font->dataLength != 0x7fffffff) {
        setAborting();
        return nullptr;
    }
    codeTableOffset = offset;
    return font;
}

uint16_t EDevice::glyphIndexOf(const SCharacter& font, uint32_t codeTableOffset, uint16_t code)
{
    if (font.tagCode == kDefineFont4)
        return kNoGlyph;
    const bool wide = font.font.fontFlags & kWideCodes;
    const int64_t width = wide ? 2 : 1;
    const int32_t count = font.font.glyphCount;
    // Checks the whole table at once, so the search below can read any entry without further
    // tests.
    if (int64_t(codeTableOffset) + count * width > font.dataLength)
        return kNoGlyph;
    const uint8_t* table = font.data + codeTableOffset;
    int32_t low = 0;
    int32_t high = count - 1;
    // The binary search relies on codes in ascending order. For codes 65, 66, 97 and code 97 it
    // tries index 1, then 2, and answers 2. An empty table starts with high at -1 and finds
    // nothing, and a one-byte table cannot match a code above 255.
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const uint16_t at = wide ? readU16(table + middle * 2) : table[middle];
        if (at == code)
            return uint16_t(middle);
        if (at < code)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return kNoGlyph;
}

std::vector<uint16_t> EDevice::mapGlyphs(const ECharFormat& format, const EChar* chars, int32_t count)
{
    std::vector<uint16_t> glyphs;
    uint32_t offset = 0;
    // Looks the font up directly, leaving the selected format and its cached font as they are.
    const SCharacter* font = count > 0 ? findEmbeddedFont(format, offset) : nullptr;
    if (!font)
        return glyphs;
    // With a font there is one entry per cell, kNoGlyph for those it lacks, so indices match
    // chars. An empty result means no font or no cells.
    glyphs.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        glyphs[size_t(i)] = glyphIndexOf(*font, offset, chars[i].code);
    return glyphs;
}

} // namespace coreplayer
