/*
 * Turns glyphs of embedded fonts into entries of a run, each an image with its device rectangle
 * and premultiplied colour. The calls go in order: setup takes the object's matrix and settings,
 * beginRun makes the run, recordGlyph or drawDeviceGlyphs fill it, and takeRun hands it over.
 * Recording first settles the font's identity and cutoff record, then builds an order from pen,
 * size and colour, and asks the shared renderer for the image. placeGlyph follows the same path
 * but records nothing. Identity and record are remembered for the last font only, by its address.
 */
#include "player/text/glyph/SGlyphfieldRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/ScopedLock.h"
#include "player/display/SCharacter.h"
#include "player/swf/FontTags.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/glyph/CSMEntry.h"
#include "player/text/glyph/CSMLookup.h"
#include "player/text/glyph/DeviceGlyphPens.h"
#include "player/text/glyph/EngineFontFace.h"
#include "player/text/glyph/EngineGlyphImage.h"
#include "player/text/glyph/EngineOutlineSource.h"
#include "player/text/glyph/FontIdentity.h"
#include "player/text/glyph/GlyphRecordRules.h"
#include "player/text/glyph/Glyphfield.h"
#include "player/text/glyph/ShapeOutlineSource.h"

namespace coreplayer {

namespace {

constexpr int32_t kTwipsPerPixel = 20;
constexpr uint16_t kDefineFont2 = 48;
constexpr uint16_t kDefineFont3 = 75;
constexpr uint16_t kDefineFont4 = 91;
constexpr uint8_t kWideCodes = 0x04;
// From this version on, Han and Hiragana glyphs under pixel grid fitting
// have their stems hinted.
constexpr int32_t kHintedHanVersion = 10;
constexpr uint8_t kWideOffsets = 0x08;
constexpr uint8_t kItalic = 0x02;
constexpr uint8_t kBold = 0x01;
// A font's table hint, which only its alignment zones could change; this
// player does not read them, so every font keeps the hint fonts are made
// with, the "Arial" rows'.
constexpr int32_t kDefaultFamilyClass = 1;

// Scales the colour channels by (alpha + 1) / 256 and keeps alpha as it is: at alpha 127 a channel
// of 255 becomes 128 * 255 >> 8 = 127. At alpha 0 the factor is 1 / 256, which still takes 255
// down to 0.
uint32_t premultiplied(uint32_t argb)
{
    const uint32_t alpha = argb >> 24;
    if (alpha == 255)
        return argb;
    const auto scaled = [alpha](uint32_t channel) { return (alpha + 1) * channel >> 8; };
    return alpha << 24 | scaled(argb >> 16 & 0xff) << 16 | scaled(argb >> 8 & 0xff) << 8 | scaled(argb & 0xff);
}

void stopScriptOf(const SCharacter& font)
{
    if (font.movie && font.movie->player())
        font.movie->player()->setAborting(true);
}

// DefineFont has no count of its own: its first offset is the table's size.
uint32_t glyphCountOf(const SCharacter& font)
{
    if (font.font.glyphCount != 0 || font.dataLength < 2)
        return font.font.glyphCount;
    // Each offset takes two bytes and the first shape follows the table, so a first offset of 20
    // means ten glyphs.
    return uint32_t(font.data[0] | font.data[1] << 8) / 2;
}

bool isEngineFont(const SCharacter& font) { return font.tagCode == kDefineFont4; }

// The hash of the font file, told apart by the record's bold and italic
// flags: the same file drawn with a synthetic style has other outlines.
uint32_t engineFontIdentity(const SCharacter& font, size_t length)
{
    return glyphDataHash(font.data, length) + (font.font.fontFlags & (kBold | kItalic));
}

bool isHanOrHiragana(uint32_t character)
{
    const uint32_t script = fontengine::scriptOfChar(character);
    return character != 0 && (script == fontengine::kScriptHan || script == fontengine::kScriptHiragana);
}

// What a DefineFont2 or 3 font's code table gives the glyph; 0 when the
// table cannot be read.
uint32_t tableCharacterOf(const SCharacter& font, uint16_t glyph)
{
    if ((font.tagCode != kDefineFont2 && font.tagCode != kDefineFont3) || glyph >= font.font.glyphCount || !font.data)
        return 0;
    const int64_t width = font.font.fontFlags & kWideCodes ? 2 : 1;
    // Worked out in 64 bits so that a large offset plus the glyph's position cannot wrap before it
    // is compared with the data's length. With two-byte codes, glyph 5 is read 10 bytes into the
    // table.
    const int64_t at = int64_t(FontTags::codeTableOffset(font)) + glyph * width;
    if (at + width > font.dataLength)
        return 0;
    return width == 2 ? uint32_t(font.data[at] | font.data[at + 1] << 8) : font.data[at];
}

CSMFontSource csmSourceOf(const SCharacter& font)
{
    CSMFontSource source;
    source.engineFont = isEngineFont(font);
    source.tagData = font.font.body;
    // A negative length must become 0 before the cast, which would otherwise turn it into a huge
    // size.
    source.tagLength = font.font.body ? size_t(std::max(font.font.bodyLength, 0)) : 0;
    source.bold = font.font.fontFlags & kBold;
    source.italic = font.font.fontFlags & kItalic;
    source.familyClass = kDefaultFamilyClass;
    return source;
}

} // namespace

SGlyphfieldRenderer::~SGlyphfieldRenderer()
{
    // A run that nobody took still holds its glyphs' images; clearing it lets the renderer have
    // them back.
    if (m_run)
        m_run->clear();
}

void SGlyphfieldRenderer::setup(const GlyphRunSetup& setup)
{
    m_setup = setup;
    const MATRIX& m = setup.matrix;
    m_a = float(MATRIX::getA(m));
    m_b = float(MATRIX::getB(m));
    m_c = float(MATRIX::getC(m));
    m_d = float(MATRIX::getD(m));
    m_tx = float(m.tx);
    m_ty = float(m.ty);
    // The matrix gives units at the anti-aliasing factor, so the factor is divided out and the
    // scales come out as pixels per pixel of the object. With a = 0.2 and a factor of 4 the scale
    // is 20 / 4 * 0.2 = 1. A factor below 1 counts as 1, which also avoids dividing by zero.
    const float perFactor = float(kTwipsPerPixel) / float(std::max(setup.antialiasFactor, 1));
    m_xScale = perFactor * std::sqrt(m_a * m_a + m_b * m_b);
    m_yScale = perFactor * std::sqrt(m_c * m_c + m_d * m_d);
    // The turn of the object's x axis, with its sign reversed: a = 0 and b = 1 give minus a
    // quarter turn.
    m_angle = -std::atan2(m_b, m_a);
    // The movie's table may be another one now.
    m_fontIdentityOf = nullptr;
    m_csmRecordOf = nullptr;
}

bool SGlyphfieldRenderer::beginRun()
{
    // The old run gives its images back before it is replaced.
    if (m_run)
        m_run->clear();
    // Without memory this leaves m_run null; the caller learns it from the result, and the
    // recording methods then do nothing.
    m_run.reset(new (std::nothrow) GlyphRunList(&m_renderer));
    m_pixels = SRECT();
    // The remembered fonts are matched by address alone, so they must not outlive the run, when
    // another font could come to lie at the same address.
    m_fontIdentityOf = nullptr;
    m_csmRecordOf = nullptr;
    return m_run != nullptr;
}

// A font's identity and record are searched once per font of the run.
bool SGlyphfieldRenderer::settleIdentity(const SCharacter& font)
{
    if (m_fontIdentityOf == &font)
        return true;
    const size_t length = size_t(std::max(font.dataLength, 0));
    const FontIdentityResult identity =
        isEngineFont(font) ? FontIdentityResult{engineFontIdentity(font, length), false}
                           : shapeFontIdentity(font.data, length, glyphCountOf(font), font.font.fontFlags & kWideOffsets);
    if (identity.unreadable) {
        stopScriptOf(font);
        return false;
    }
    // Stored only on success. An unreadable font is therefore tried again at its next glyph, and
    // each try stops the script again.
    m_fontIdentity = identity.identity;
    m_fontIdentityOf = &font;
    return true;
}

bool SGlyphfieldRenderer::settleFont(const SCharacter& font)
{
    if (!settleIdentity(font))
        return false;
    // Kept apart from the identity because fontIdentityOf and drawDeviceGlyphs need no record, and
    // so never pay for this search.
    if (m_csmRecordOf != &font) {
        const CSMFontRecordSearch search =
            findCSMFontRecord(csmSourceOf(font), m_setup.movieTable, m_renderer.builtinTable());
        if (search.unreadableName) {
            stopScriptOf(font);
            return false;
        }
        // The record may be null. The font is remembered all the same, so one without a record is
        // searched for once and its further glyphs are refused straight away by the return below.
        m_csmRecord = search.record;
        m_csmRecordOf = &font;
    }
    return m_csmRecord != nullptr;
}

GlyphImageOrder SGlyphfieldRenderer::orderFor(const SCharacter& font, uint16_t glyphIndex, uint32_t argb,
                                              int32_t sizeTwips, float x, float y, GlyphRecordInputs& inputs,
                                              CSMEntry& cutoffs)
{
    // The size in device pixels, which picks the cutoff rows: 240 twips at a vertical scale of 1
    // make 12, at a scale of 2 they make 24.
    const float size = float(sizeTwips) * m_yScale / kTwipsPerPixel;
    // Dereferences the record, so settleFont must have returned true for this font first.
    const CSMRows rows = lookupCSMRows(*m_csmRecord, m_renderer.builtinTable(), m_setup.overrideSet,
                                       textColorClass(argb), size);
    // The size lies between two rows of the table, and the cutoffs are blended from both together
    // with the object's thickness and sharpness.
    cutoffs = CSMEntry::interpolate(m_setup.thickness, m_setup.sharpness, rows.lower, rows.upper, size);
    const float factor = float(std::max(m_setup.antialiasFactor, 1));
    inputs = GlyphRecordInputs();
    // The matrix includes the anti-aliasing factor, so the pen is divided by it to get back to
    // pixels: 40 units at a factor of 4 are pixel 10.
    inputs.penX = (m_a * x + m_c * y + m_tx) / factor;
    inputs.penY = (m_b * x + m_d * y + m_ty) / factor;
    inputs.gridFit = m_setup.gridFit;
    inputs.engineFont = isEngineFont(font);
    inputs.angle = settledAngle(m_angle, inputs.gridFit);
    inputs.sizeTwips = sizeTwips;
    inputs.xScale = m_xScale;
    inputs.yScale = m_yScale;
    inputs.currentSwfVersion = m_setup.currentSwfVersion;
    inputs.movieSwfVersion = m_setup.movieSwfVersion;
    inputs.outsideCutoff = cutoffs.effectiveOutside;
    inputs.insideCutoff = cutoffs.effectiveInside;
    // The character is looked up last, once the grid fit and version have passed, because for an
    // engine font that lookup takes the renderer lock.
    inputs.hanOrHiragana = inputs.gridFit == 1 && inputs.movieSwfVersion >= kHintedHanVersion
                           && isHanOrHiragana(characterOf(font, glyphIndex));
    // The pen is snapped with the settled angle, and before the request is built, since the
    // request is made from these inputs.
    snapPen(inputs.penX, inputs.penY, inputs.angle, inputs.gridFit, inputs.engineFont);
    GlyphImageOrder order;
    order.request = glyphRenderRequest(inputs);
    order.fontIdentity = m_fontIdentity;
    order.glyphCode = glyphIndex;
    order.currentSwfVersion = m_setup.currentSwfVersion;
    order.movieSwfVersion = m_setup.movieSwfVersion;
    // Only glyphs whose settled angle is zero go through the image cache.
    order.useImageCache = inputs.angle == 0;
    return order;
}

void SGlyphfieldRenderer::recordGlyph(const SCharacter& font, uint16_t glyphIndex, uint32_t argb, int32_t sizeTwips,
                                      float x, float y)
{
    if (!m_run || !settleFont(font))
        return;
    GlyphRecordInputs inputs;
    CSMEntry cutoffs;
    GlyphImageOrder order = orderFor(font, glyphIndex, argb, sizeTwips, x, y, inputs, cutoffs);
    // The identity inside the order is that of the font settled just above, so the order must be
    // used before another font is settled.
    const GlyphImageResult image = imageOf(font, glyphIndex, inputs, order);
    if (!image.image)
        return;
    // The run keeps each distinct effective row once.
    const GlyphRunSettings settings{{cutoffs.fontSize, float(cutoffs.colorType), cutoffs.insideCutoff,
                                     cutoffs.outsideCutoff, cutoffs.one, cutoffs.effectiveInside,
                                     cutoffs.effectiveOutside}};
    appendImage(image.image, image.left, image.top, argb, settings);
}

// Placement does not depend on the colour the cutoffs are chosen by.
bool SGlyphfieldRenderer::placeGlyph(const SCharacter& font, uint16_t glyphIndex, int32_t sizeTwips, float x, float y,
                                     GlyphPlacementValues& values)
{
    if (!settleFont(font))
        return false;
    GlyphRecordInputs inputs;
    CSMEntry cutoffs;
    GlyphImageOrder order = orderFor(font, glyphIndex, 0xff000000, sizeTwips, x, y, inputs, cutoffs);
    // From here the choice of outline source and size has to match imageOf, or a glyph would be
    // placed differently from how it is recorded.
    if (inputs.engineFont) {
        // A fifth of the size in twips is the size in quarter pixels: 240 twips give 48, and 243
        // give 48.6, rounded to 49.
        order.outlineSize = glyphOutlineSize(inputs, std::nearbyint(float(sizeTwips) / 5));
        EngineOutlineSource source(font, glyphIndex, order.outlineSize);
        return m_renderer.placeGlyph(order, source, values);
    }
    ShapeOutlineSource source(font, glyphIndex);
    const bool placed = m_renderer.placeGlyph(order, source, values);
    // The source learns that its data is bad only when the renderer asks it for the outline, so
    // the flag means nothing before the call above.
    if (source.unreadable())
        stopScriptOf(font);
    return placed;
}

uint32_t SGlyphfieldRenderer::fontIdentityOf(const SCharacter& font)
{
    return settleIdentity(font) ? m_fontIdentity : 0;
}

void SGlyphfieldRenderer::appendImage(GlyphImage* image, int32_t left, int32_t top, uint32_t argb,
                                      const GlyphRunSettings& settings)
{
    GlyphEntry entry;
    entry.xmin = left;
    // The right and bottom edges are exclusive: a left of 10 and a width of 8 give an xmax of 18.
    entry.xmax = left + image->width;
    entry.ymin = top;
    entry.ymax = top + image->height;
    entry.color = premultiplied(argb);
    entry.image = {image, image->pixels, image->width, image->height};
    m_run->addGlyph(entry, settings);
    // Grows the area that takeRun reports, so it has to follow each entry added to the run.
    SRECT::unionWith(m_pixels, m_pixels, SRECT{entry.xmin, entry.xmax, entry.ymin, entry.ymax});
}

void SGlyphfieldRenderer::drawDeviceGlyphs(const SCharacter& font, const DeviceGlyph* glyphs, int32_t count,
                                           const DeviceGlyphPlacement& placement, uint32_t argb)
{
    // Needs the identity for the cache key but no cutoff record, so an engine font without one is
    // still drawn here while recordGlyph skips it.
    if (!m_run || count <= 0 || !isEngineFont(font) || !settleIdentity(font))
        return;
    // The map depends on the placement alone and is shared by all the glyphs; the pen differs for
    // each.
    const DeviceGlyphMap map = deviceGlyphMap(placement);
    for (int32_t i = 0; i < count; ++i) {
        const DevicePen pen = deviceGlyphPen(placement, glyphs[i].x, glyphs[i].y);
        const GlyphImageKey key =
            deviceGlyphKey(map, pen, m_fontIdentity, glyphs[i].glyph, m_setup.currentSwfVersion, m_setup.movieSwfVersion);
        EngineGlyphImage source(font, glyphs[i].glyph, map, pen);
        GlyphImage* image = m_renderer.deviceGlyphImage(key, source);
        if (!image)
            continue;
        // Glyphs without ink take no entry.
        if (image->width == 0 || image->height == 0) {
            // An image in the run is given back when the run is cleared. This one never gets
            // there, so its hold has to be released here.
            m_renderer.releaseGlyphImage(image);
            continue;
        }
        // The image's first two extra values are its offset from the pen's whole pixel: a pen at
        // 100 with an offset of -2 puts the left edge at 98. The cutoff settings stay at their
        // defaults.
        appendImage(image, pen.pixelX + int32_t(image->extra[0]), pen.pixelY + int32_t(image->extra[1]), argb,
                    GlyphRunSettings());
    }
}

// The engine's face is made and read under the renderer lock.
uint32_t SGlyphfieldRenderer::characterOf(const SCharacter& font, uint16_t glyph)
{
    if (!isEngineFont(font))
        return tableCharacterOf(font, glyph);
    // Held until the return, so that the face is both found and read under the one lock.
    ScopedLock hold(m_renderer.rendererLock());
    EngineFontFace* face = EngineFontFace::of(font);
    return face ? face->characterOf(glyph) : 0;
}

GlyphImageResult SGlyphfieldRenderer::imageOf(const SCharacter& font, uint16_t glyphIndex, const GlyphRecordInputs& inputs,
                                              GlyphImageOrder& order)
{
    if (inputs.engineFont) {
        // Set before the source is made, because the source takes its size from the order.
        order.outlineSize = glyphOutlineSize(inputs, std::nearbyint(float(inputs.sizeTwips) / 5));
        EngineOutlineSource source(font, glyphIndex, order.outlineSize);
        return m_renderer.renderGlyphImage(order, source);
    }
    ShapeOutlineSource source(font, glyphIndex);
    const GlyphImageResult image = m_renderer.renderGlyphImage(order, source);
    if (source.unreadable())
        stopScriptOf(font);
    return image;
}

std::unique_ptr<GlyphRunList> SGlyphfieldRenderer::takeRun(SRECT& pixels)
{
    pixels = m_pixels;
    // The moved pointer leaves m_run null, so nothing more is recorded until the next beginRun.
    // The area is emptied along with it.
    m_pixels = SRECT();
    return std::move(m_run);
}

} // namespace coreplayer
