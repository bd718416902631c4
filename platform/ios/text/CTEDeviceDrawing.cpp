/*
 * Lays out text runs in device fonts and paints them as coverage masks in the fill colour.
 * layoutRun splits a run into batches of one font each; measuring uses only its width, while
 * drawRunOn paints the batches, so both agree on every advance. drawGlyphRun takes glyphs already
 * placed by a text line and only maps them to pixels. Drawing within the bracket subtracts the
 * drawing context's origin to get from device to surface pixels, whereas drawTextInto takes
 * surface pixels directly. Each drawing method does nothing when there is no graphics context.
 */
#include <cmath>
#include <cstdint>

#include "host/coregraphics/BitmapDrawingContext.h"
#include "platform/ios/text/CTDrawingContext.h"
#include "platform/ios/text/CTEDevice.h"
#include "platform/ios/text/DeviceFaceCache.h"
#include "platform/ios/text/DeviceGlyphImages.h"
#include "player/core/player/CorePlayer.h"
#include "player/render/surface/CGBitmapSurface.h"
#include "player/text/FontEngineHost.h"
#include "player/text/device/DeviceGlyphRun.h"
#include "player/text/device/ArgbColorTransform.h"
#include "player/text/device/DeviceField.h"
#include "player/text/device/EChar.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/fallback/FallbackFontRegistry.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/scaler/GlyphTransform.h"

namespace vyr {

using coreplayer::EChar;
using fontengine::FontObject;

namespace {

// Characters after which layoutRun moves the pen to a whole pixel: the tab and the Unicode spaces,
// the no-break ones included.
bool isSnappedSpace(uint32_t c)
{
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// Zero means the font has no glyph for the character, and a failed lookup counts the same, so
// layoutRun turns to the fallback fonts in either case.
uint32_t glyphOf(FontObject* font, uint32_t c)
{
    int32_t error = 0;
    const uint32_t glyph = font->characterMap.glyphForChar(&error, c);
    return error ? 0 : glyph;
}

struct Colour {
    double red, green, blue, alpha;
};
// The colour parts are not multiplied by alpha: 0x80FF0000 gives red 1 and alpha 128/255, about
// 0.5.
Colour componentsOf(uint32_t argb)
{
    return {(argb >> 16 & 0xFF) / 255.0, (argb >> 8 & 0xFF) / 255.0, (argb & 0xFF) / 255.0, (argb >> 24) / 255.0};
}

constexpr double kTwipsPerPixel = 20;
// Glyph runs give sizes and positions in these units: a size of 24576 is 12 pixels.
constexpr double kLayoutUnitsPerPixel = 2048;

// A 2 x 2 map of y-down pixels: x' = xx x + xy y, y' = yx x + yy y.
struct Linear {
    double xx, xy, yx, yy;
};

// Turns counter-clockwise on the screen by quarter turns.
Linear quarterTurns(int32_t turns)
{
    // One turn sends the x axis (1, 0) to (0, -1), which points up where y runs down. The default
    // serves no turn; callers reduce the number to 0 to 3 first.
    switch (turns) {
    case 1:
        return {0, 1, -1, 0};
    case 2:
        return {-1, 0, 0, -1};
    case 3:
        return {0, -1, 1, 0};
    default:
        return {1, 0, 0, 1};
    }
}

// The remainder of a negative sum is negative in C++, hence the added 4: -1 becomes 3, and 3 with
// 2 becomes 1.
int32_t combineQuarterRotations(int32_t first, int32_t second) { return ((first + second) % 4 + 4) % 4; }

// To 16.16 fixed point: 1.5 becomes 98304. Values out of range stop at the limits, since
// converting them to int32_t would be undefined; the negated comparison also sends a NaN to the
// lower limit.
int32_t saturatedFixed(double value)
{
    const double scaled = std::nearbyint(value * 65536);
    if (!(scaled > INT32_MIN))
        return INT32_MIN;
    return scaled < INT32_MAX ? int32_t(scaled) : INT32_MAX;
}

// The em (y up) at the size, turned and then through the line's map.
fontengine::GlyphTransform emTransform(const Linear& line, const Linear& turn, double size)
{
    // Follows the em's two axes through the turn. The up axis changes sign because em space has y
    // up and pixels have y down: with no turn, an identity line and size 12, the result is 12, 0,
    // 0, -12 in fixed point.
    const double alongX = turn.xx * size, alongY = turn.yx * size;
    const double upX = -turn.xy * size, upY = -turn.yy * size;
    return {saturatedFixed(line.xx * alongX + line.xy * alongY), saturatedFixed(line.yx * alongX + line.yy * alongY),
            saturatedFixed(line.xx * upX + line.xy * upY), saturatedFixed(line.yx * upX + line.yy * upY), 0, 0};
}

} // namespace

// The registry offers candidates by the character's script and the fallback language, and the
// first that really maps the character wins. Null, for no registry or no match, makes layoutRun
// keep the selected font and its glyph 0.
FontObject* CTEDevice::fallbackFontFor(uint32_t codePoint)
{
    coreplayer::FontEngineHost* engine = m_cache->engine();
    if (!engine || !engine->fallbackRegistry())
        return nullptr;
    const fontengine::LanguageRecord* locale =
        fontengine::parseLanguageTag(m_fallbackLanguage.c_str(), int32_t(m_fallbackLanguage.size()));
    int32_t error = 0;
    fontengine::FallbackFontIterator* fonts = fontengine::createFallbackFontIterator(
        engine->fallbackRegistry(), int32_t(fontengine::scriptOfChar(codePoint)), codePoint, locale, nullptr, &error);
    FontObject* found = nullptr;
    while (!found && error == 0 && fontengine::hasNextFallbackFont(fonts)) {
        FontObject* candidate = fontengine::nextFallbackFont(fonts);
        if (error == 0 && candidate && glyphOf(candidate, codePoint) != 0)
            found = candidate;
    }
    // Reached however the loop ends, so the iterator is freed after an error too.
    fontengine::destroyFallbackFontIterator(fonts);
    return found;
}

// start is the summed width of the finished batches and width the pen's distance into the current
// one. An empty run or a missing engine font returns 0 and leaves batches as they were. The result
// drops the fraction of the total.
int32_t CTEDevice::layoutRun(const EChar* chars, int32_t count, int32_t swfVersion, std::vector<Batch>* batches)
{
    if (count <= 0 || !m_engineFont)
        return 0;
    FontObject* font = m_engineFont;
    FontObject* batchFont = nullptr;
    double scale = 0, spacing = 0, start = 0, width = 0;
    Batch batch;
    auto rescale = [&](FontObject* next) {
        // Pixels per font unit, so it changes with each font's em. Letter spacing is turned into
        // font units because the advance is scaled as a whole later: at 24 pixels and 2048 units
        // per em, a spacing of 3 pixels becomes 256 units.
        scale = m_pixelSize / double(fontengine::getUnitsPerEm(next));
        spacing = 0;
        if (swfVersion >= 8 && field())
            spacing = field()->twipsToDevice(letterSpacing(), false) / scale;
    };
    // Only the batch's position loses its fraction, while start keeps it, so the error does not
    // add up: widths of 10.6 and 5.7 put the next two batches at 10 and 16. The call before the
    // first glyph adds nothing.
    auto flush = [&] {
        if (batches && !batch.glyphs.empty()) {
            batch.font = batchFont;
            batch.x = int32_t(start);
            batches->push_back(std::move(batch));
        }
        batch = Batch();
        start += width;
        width = 0;
    };
    for (int32_t i = 0; i < count; ++i) {
        uint32_t c = chars[i].code;
        // Joins a surrogate pair into one code point and steps over its second half: 0xD83D and
        // 0xDE00 give 0x1F600. A run can therefore have fewer glyphs than count. A lone surrogate
        // is looked up as it stands.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && chars[i + 1].code >= 0xDC00 && chars[i + 1].code < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (chars[++i].code - 0xDC00);
        FontObject* charFont = font;
        uint32_t glyph = glyphOf(font, c);
        // The fallback serves this one character; the next starts again with the selected font, so
        // the run returns to it as soon as it can.
        if (glyph == 0) {
            if (FontObject* fallback = fallbackFontFor(c)) {
                charFont = fallback;
                glyph = glyphOf(fallback, c);
            }
        }
        // batchFont starts as null, so the first character always comes through here and sets the
        // scale before it is used.
        if (charFont != batchFont) {
            flush();
            batchFont = charFont;
            rescale(charFont);
        }
        int32_t error = 0;
        // For a space the advance is rounded, then stretched to the next whole pixel within the
        // batch: 3.4 at width 10.3 becomes 3, the pen goes from 13.3 up to 14, and the advance is
        // 3.7.
        double advance = scale * (fontengine::getAdvanceWidth(&error, charFont, glyph) + spacing);
        // The pen after a space stands on a whole pixel.
        if (isSnappedSpace(c))
            advance = std::ceil(roundHalfAway(advance) + width) - width;
        batch.glyphs.push_back(glyph);
        batch.advances.push_back(advance);
        width += advance;
    }
    // Hands over the last batch, which no change of font has closed, and moves its width into
    // start.
    flush();
    return int32_t(start + width);
}

double CTEDevice::measureText(const EChar* chars, int32_t count, int32_t swfVersion)
{
    return measureText(chars, count, swfVersion, nullptr);
}

double CTEDevice::measureText(const EChar* chars, int32_t count, int32_t swfVersion, int32_t* height)
{
    if (!m_uiFont) {
        if (height)
            *height = 0;
        return 0;
    }
    // Cut to whole pixels after adding, unlike in getFontMetrics: 14.7 and 3.9 give 18 here, not
    // 14 + 3.
    if (height)
        *height = int32_t(m_uiFont->ascender() + std::fabs(m_uiFont->descender()));
    return double(layoutRun(chars, count, swfVersion, nullptr));
}

// Expects drawRunOn to have moved the origin to the run's pen and set the fill colour, so images
// are placed against a baseline at y 0.
void CTEDevice::drawBatch(host::BitmapDrawingContext& graphics, const Batch& batch)
{
    DeviceGlyphImages* images = m_cache->glyphImages();
    if (!images)
        return;
    double pen = batch.x;
    for (size_t i = 0; i < batch.glyphs.size(); ++i) {
        const DeviceGlyphImages::Image* image = images->image(batch.font, m_pixelSize, batch.glyphs[i]);
        if (image && image->width > 0) {
            // Each glyph is rounded from the exact pen, which itself is never rounded, so errors
            // do not build up along the batch. Glyphs with no pixels, such as spaces, still move
            // the pen below.
            const int32_t x = int32_t(std::lround(pen));
            graphics.fillMask(x + image->left, image->top, image->coverage.data(), image->width, image->height,
                              image->rowBytes);
        }
        pen += batch.advances[i];
    }
}

// In the gpu render mode the renderer applies the colour transform when it
// draws the text's pixels: applied here too, it would count twice.
bool CTEDevice::rendersOnGpu() const
{
    coreplayer::CorePlayer* player = field() ? field()->corePlayer() : nullptr;
    return player && player->renderMode() == coreplayer::CorePlayer::kRenderGpu;
}

void CTEDevice::drawText(const EChar* chars, int32_t count, uint32_t argb, int32_t swfVersion, int32_t x, int32_t y)
{
    host::BitmapDrawingContext* cg = graphics();
    if (!cg)
        return;
    drawRunOn(*cg, chars, count, rendersOnGpu() ? argb : coreplayer::applyToArgb(drawColorTransform(), argb),
              swfVersion, x - m_drawing->originX(), y - m_drawing->originY());
}

// Outside the bracket's clip: the surface is the GPU's scratch, which
// the run's box starts at.
void CTEDevice::drawTextInto(coreplayer::CGBitmapSurface& surface, const EChar* chars, int32_t count, uint32_t argb,
                             int32_t swfVersion, int32_t x, int32_t y)
{
    host::BitmapDrawingContext* cg = surface.cgContext();
    if (!cg)
        return;
    // The clip is lifted inside a save, so the restore brings back the one the surface had. No
    // colour transform or origin is applied here.
    cg->save();
    cg->resetClip();
    drawRunOn(*cg, chars, count, argb, swfVersion, x, y);
    cg->restore();
    cg->flush();
}

coreplayer::CGBitmapSurface* CTEDevice::drawSurface() const { return m_drawing ? m_drawing->surface() : nullptr; }

void CTEDevice::drawRunOn(host::BitmapDrawingContext& graphics, const EChar* chars, int32_t count, uint32_t argb,
                          int32_t swfVersion, int32_t x, int32_t y)
{
    std::vector<Batch> batches;
    layoutRun(chars, count, swfVersion, &batches);
    const Colour colour = componentsOf(argb);
    // Keeps the shift and the fill colour to this run; without it the next run would start from
    // this one's pen.
    graphics.save();
    graphics.translate(x, y);
    graphics.setFillColor(colour.red, colour.green, colour.blue, colour.alpha);
    for (const Batch& batch : batches)
        drawBatch(graphics, batch);
    graphics.restore();
}

// In floating point: twenty divided by the factor in whole numbers is 2 at
// factor 8, and the run would come out a fifth too small.
double CTEDevice::glyphRunScale(int32_t antialiasFactor)
{
    return antialiasFactor == 0 ? 0 : kTwipsPerPixel / antialiasFactor;
}

void CTEDevice::drawGlyphRun(int32_t antialiasFactor, const coreplayer::GlyphRunTransform& transform,
                             const coreplayer::DeviceGlyphRun& run, int32_t lineRotation, int32_t count,
                             const coreplayer::DeviceGlyphItem* items)
{
    host::BitmapDrawingContext* cg = graphics();
    DeviceGlyphImages* images = m_cache->glyphImages();
    // The font comes from the run, so no selectFont is needed. A factor of 0 has to be turned away
    // here because the offsets below divide by it.
    if (!cg || !images || !run.font || count <= 0 || antialiasFactor == 0)
        return;
    const double scale = glyphRunScale(antialiasFactor);
    // Reorders the matrix for Linear: x' takes a and c, y' takes b and d. At factor 4 the scale is
    // 5 pixels per matrix unit.
    const Linear line{transform.a * scale, transform.c * scale, transform.b * scale, transform.d * scale};
    // Offsets are in device units at the factor: 800 at factor 8 is pixel 100, from which the
    // surface's origin is taken.
    const double tx = double(transform.tx) / antialiasFactor - m_drawing->originX();
    const double ty = double(transform.ty) / antialiasFactor - m_drawing->originY();
    const fontengine::GlyphTransform em = emTransform(
        line, quarterTurns(combineQuarterRotations(lineRotation, run.rotation)), run.size / kLayoutUnitsPerPixel);
    const Colour colour = componentsOf(coreplayer::applyToArgb(transform.colorTransform, run.argb));
    cg->save();
    cg->setFillColor(colour.red, colour.green, colour.blue, colour.alpha);
    // Item positions have y up, so y changes sign: an item at (4096, 2048) lies 2 pixels right and
    // 1 pixel above the line's origin before the matrix is applied.
    for (int32_t i = 0; i < count; ++i) {
        // Positions are the same whatever the turn: only the glyphs turn.
        const double x = items[i].x / kLayoutUnitsPerPixel, y = -items[i].y / kLayoutUnitsPerPixel;
        const DeviceGlyphImages::Image* image = images->image(run.font, em, uint32_t(items[i].glyph));
        if (!image || image->width == 0)
            continue;
        // The glyph image already contains the scale and the turn, so only the pen goes through
        // the line's map. It is rounded before the image's whole-pixel offsets are added.
        const int32_t penX = int32_t(std::lround(line.xx * x + line.xy * y + tx));
        const int32_t penY = int32_t(std::lround(line.yx * x + line.yy * y + ty));
        cg->fillMask(penX + image->left, penY + image->top, image->coverage.data(), image->width, image->height,
                     image->rowBytes);
    }
    cg->restore();
}

void CTEDevice::fillRect(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, uint32_t argb)
{
    host::BitmapDrawingContext* cg = graphics();
    if (!cg)
        return;
    const int32_t ox = m_drawing->originX(), oy = m_drawing->originY();
    // The device fills rectangles opaque, whatever the colour's alpha.
    const Colour colour = componentsOf(argb);
    // Stays set after the call; text runs are unaffected because they set their own colour within
    // a save and restore.
    cg->setFillColor(colour.red, colour.green, colour.blue, 1.0);
    cg->fillRect(xmin - ox, ymin - oy, (xmax - ox) - (xmin - ox), (ymax - oy) - (ymin - oy));
}

void CTEDevice::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb)
{
    host::BitmapDrawingContext* cg = graphics();
    if (!cg)
        return;
    // As in drawText, device coordinates become surface ones: with the origin at 100, x 130
    // strokes at 30.5.
    const int32_t ox = m_drawing->originX(), oy = m_drawing->originY();
    const Colour colour = componentsOf(coreplayer::applyToArgb(drawColorTransform(), argb));
    cg->setStrokeColor(colour.red, colour.green, colour.blue, colour.alpha);
    // Through pixel centres, so that a one-pixel line covers whole pixels.
    cg->strokeSegment(x1 + 0.5 - ox, y1 + 0.5 - oy, x2 + 0.5 - ox, y2 + 0.5 - oy);
}

// Needs an open bracket in device-font mode and does nothing otherwise. There is no save here: the
// clip lasts until endDraw restores the state saved by beginDraw.
void CTEDevice::setClip(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax)
{
    host::BitmapDrawingContext* cg = graphics();
    if (mode() != kDeviceFonts || !cg)
        return;
    const int32_t ox = m_drawing->originX(), oy = m_drawing->originY();
    // The last two arguments are a width and a height, in which the origin cancels out: 110 to 130
    // with origin 100 is x 10, width 20.
    cg->clipToRect(xmin - ox, ymin - oy, (xmax - ox) - (xmin - ox), (ymax - oy) - (ymin - oy));
}

} // namespace vyr
