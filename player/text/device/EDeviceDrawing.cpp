/*
 * Draws a text field's runs, rectangles, lines and frames along one of three paths: the GPU if the
 * player has one, the device-font calls, or edge lists for the software renderer. The mode helps
 * pick the path, and an idle device draws nothing. The edge path needs setDrawTarget to have
 * supplied its lists: glyphs go to the object list, rectangles and frames to the border list, and
 * colorRecord finds or makes the colour their edges refer to. With a glyph renderer attached, runs
 * in embedded fonts are recorded as glyph images by recordRun instead of becoming edges or meshes.
 */
#include <algorithm>
#include <cstdlib>
#include <new>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/FontKerning.h"
#include "player/display/RectangleEdges.h"
#include "player/display/SCharacter.h"
#include "player/display/StrokeBuilder.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/device/ArgbColorTransform.h"
#include "player/text/device/DeviceField.h"
#include "player/text/device/EChar.h"
#include "player/text/device/EDevice.h"
#include "player/text/device/EEdgeList.h"
#include "player/text/device/GlyphOutlineEdges.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"

namespace coreplayer {

namespace {

constexpr uint16_t kDefineFont3 = 75;
constexpr uint8_t kSmallText = 0x20;
constexpr int32_t kFont3Em = 20480;
constexpr int32_t kFontEm = 1024;
constexpr int32_t kGutter = 40;
constexpr int32_t kSnapUnit = 20;

// Glyph shapes and advances are both in these units, so drawRun divides by this value for the
// glyph scale and for the pen step alike.
int32_t emOf(const SCharacter& font) { return font.tagCode == kDefineFont3 ? kFont3Em : kFontEm; }

// Little-endian, read bytewise so that the pointer needs no alignment; the caller checks that two
// bytes remain.
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// To the nearer multiple of the unit, a remainder of half a unit rounding up.
int32_t roundToMultiple(int32_t v, int32_t unit)
{
    // The second modulo keeps the remainder in 0 to unit - 1 for negative values too. With unit
    // 20, 47 gives 40, 30 gives 40, and -7 has remainder 13 and gives 0.
    const int32_t rest = ((v % unit) + unit) % unit;
    return rest < unit / 2 ? v - rest : v - rest + unit;
}

// The channels as a record stores them: premultiplied below full alpha.
WidePixel storedColor(uint32_t argb)
{
    int32_t red = int32_t(argb >> 16 & 0xff), green = int32_t(argb >> 8 & 0xff), blue = int32_t(argb & 0xff);
    const int32_t alpha = int32_t(argb >> 24);
    // Scaling by alpha + 1 and shifting by 8 avoids a division: red 255 at alpha 128 becomes 129 *
    // 255 >> 8 = 128, and alpha 0 gives 0.
    if (alpha < 255) {
        red = (alpha + 1) * red >> 8;
        green = (alpha + 1) * green >> 8;
        blue = (alpha + 1) * blue >> 8;
    }
    return WidePixel{uint16_t(blue), uint16_t(green), uint16_t(red), uint16_t(alpha)};
}

bool sameColor(const WidePixel& a, const WidePixel& b)
{
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.alpha == b.alpha;
}

} // namespace

// Keeps the pointers without taking ownership, as the destructor frees none of them; they must
// stay valid while the device draws. A null list makes the edge path skip what would go there, and
// a null context leaves new colour records unprepared.
void EDevice::setDrawTarget(EEdgeList* objectList, EEdgeList* borderList, RasterContext* context)
{
    m_objectList = objectList;
    m_borderList = borderList;
    m_context = context;
}

int32_t EDevice::antialiasFactor() const
{
    return DisplayList::getAntialiasFactor(m_field ? m_field->displayList() : nullptr, m_field ? m_field->corePlayer() : nullptr);
}

// Finds a solid record of the same stored colour in the list or adds one, so that shapes of one
// colour share a record. It applies the draw transform itself, so callers pass the untransformed
// colour. The result is null if allocation fails, or if the field's owner is a clip layer and the
// list has no match; callers must then skip the drawing.
RColor* EDevice::colorRecord(uint32_t argb, EEdgeList& list)
{
    if (m_drawTransform.flags)
        argb = applyToArgb(m_drawTransform, argb);
    const WidePixel wanted = storedColor(argb);
    int32_t lastOrder = 0;
    for (RColor* record = list.colors; record; record = record->nextInList()) {
        if (record->kind() == RColor::kSolid && sameColor(record->color(), wanted))
            return record;
        // The search passes over the whole list when nothing matches, so by its end this holds the
        // highest key, counting records that are not solid.
        lastOrder = std::max(lastOrder, record->depthKey());
    }
    if (m_field && m_field->ownerIsClipLayer())
        return nullptr;
    auto* record = new (std::nothrow) RColor;
    if (!record)
        return nullptr;
    // One above the highest key, so a new record's key differs from those already listed; the
    // first in an empty list gets 1.
    record->setDepthKey(lastOrder + 1);
    // The channels go in without premultiplying, unlike the wanted value compared above.
    record->setSolid(nullptr, int32_t(argb >> 16 & 0xff), int32_t(argb >> 8 & 0xff), int32_t(argb & 0xff), int32_t(argb >> 24));
    record->setNextInList(list.colors);
    list.colors = record;
    if (m_context)
        record->prepare(m_context);
    return record;
}

// The record's bounds inside the gutter, on the device.
SRECT EDevice::runClip() const
{
    SRECT clip = m_field->recordBounds();
    if (clip.isEmpty())
        return clip;
    SRECT::inset(clip, kGutter);
    // The inset can use up a small field entirely, and an empty rectangle is returned
    // untransformed so that callers can still test for it. The source is a copy because the result
    // is written to clip itself.
    if (!clip.isEmpty())
        MATRIX::transformRect(m_field->deviceMatrix(), SRECT(clip), clip);
    return clip;
}

// Draws count characters with the pen starting at x, y. The character after the run, or null, is
// passed as next only for kerning the last one. In embedded mode a glyph that fails, or a font
// table that ends too early, sets the aborting state and stops the run, leaving earlier glyphs
// drawn.
void EDevice::drawRun(const EChar* chars, const EChar* next, int32_t count, uint32_t argb, int32_t x, int32_t y)
{
    if (m_mode == kDeviceFonts) {
        if (GpuDrawing* gpu = gpuDrawing())
            drawTextGpu(*gpu, chars, count, argb, x, y);
        else
            drawText(chars, count, argb, swfVersion(), x, y);
        return;
    }
    // The GPU draws glyphs as meshes, the software renderer as edges.
    GpuDrawing* gpu = gpuDrawing();
    FontTables tables;
    if (m_mode != kEmbeddedOutlines || count <= 0 || (!gpu && !m_objectList) || !readFontTables(tables))
        return;
    const SCharacter& font = *tables.font;
    const int32_t version = swfVersion();
    // Kerning and letter spacing apply from version 8 and snapping from version 7, so older
    // content keeps its plain advances.
    const FontKerning* kerning = version >= 8 && useKerning() ? font.font.kerning : nullptr;
    const int32_t spacing = version >= 8 && letterSpacing() != 0 ? m_field->twipsToDevice(letterSpacing(), false) : 0;
    const bool snapping = version >= 7 && (font.font.fontFlags & kSmallText);
    // The glyph renderer records glyph images; else the GPU draws glyphs as
    // meshes, the software renderer as edges.
    const bool meshes = gpu && !m_glyphRun;
    const SRECT clip = meshes ? SRECT{} : runClip();
    if (!meshes && clip.isEmpty())
        return;
    // A clipping layer's field records no glyph images, as it paints no
    // colour.
    RColor* color = meshes || m_glyphRun ? nullptr : colorRecord(argb, *m_objectList);
    // Without a colour record only the glyph renderer can go on, and not for a clip layer's field.
    if (!meshes && !color && (!m_glyphRun || (m_field && m_field->ownerIsClipLayer())))
        return;
    // Only recordRun takes this transformed colour. The mesh path passes the plain one along with
    // the transform, and colorRecord has already applied it for edges.
    const uint32_t drawnArgb = m_drawTransform.flags ? applyToArgb(m_drawTransform, argb) : argb;
    // Widened before taking the absolute value, which would overflow for the lowest 32-bit size.
    const int64_t size = std::abs(int64_t(fontSize()));
    const int64_t em = emOf(font);
    const int64_t advancesAt = tables.metricsAt + 6;
    const int32_t factor = antialiasFactor();
    MATRIX scale;
    if (MATRIX::playerUsesFloat(m_field->corePlayer()))
        MATRIX::setScaleFloat(scale, float(double(size) / double(em)), float(double(size) / double(em)));
    else
        MATRIX::setScaleFixed(int32_t(size * 65536 / em), int32_t(size * 65536 / em), scale);
    if (m_glyphRun) {
        recordRun(font, tables, chars, next, count, drawnArgb, x, y);
        return;
    }
    int32_t penX = snapping ? roundToMultiple(x, kSnapUnit) : x;
    const int32_t penY = snapping ? roundToMultiple(y, kSnapUnit) : y;
    for (int32_t i = 0; i < count; ++i) {
        // A character without a glyph draws nothing and moves the pen by nothing, not even the
        // letter spacing.
        const uint16_t glyph = glyphIndexOf(font, tables.codeTableOffset, chars[i].code);
        if (glyph == kNoGlyph)
            continue;
        // Advances are two bytes per glyph. The offset is 64-bit so that the check against the
        // data length cannot wrap.
        const int64_t advanceAt = advancesAt + int64_t(glyph) * 2;
        if (advanceAt + 2 > font.dataLength) {
            setAborting();
            return;
        }
        MATRIX glyphMatrix = scale;
        glyphMatrix.tx = penX;
        glyphMatrix.ty = penY;
        MATRIX device;
        MATRIX onField = m_field->deviceMatrix();
        MATRIX::concat(glyphMatrix, onField, device);
        // The matrix can move a snapped pen off the pixel grid again, so the origin is rounded
        // once more in device samples, factor to a pixel. With factor 4, 10 becomes 12.
        if (snapping && factor >= 2) {
            device.tx = roundToMultiple(device.tx, factor);
            device.ty = roundToMultiple(device.ty, factor);
        }
        const bool drawn =
            meshes ? drawGlyphGpu(*gpu, font, glyph, device, argb) : drawGlyph(font, glyph, device, color, clip);
        if (!drawn) {
            setAborting();
            return;
        }
        // The last character kerns against the one after the run, so splitting text into runs
        // keeps the pair's adjustment; 0 stands for no follower.
        const uint16_t following = i + 1 < count ? chars[i + 1].code : next ? next->code : 0;
        const int64_t advance = int16_t(readU16(font.data + advanceAt)) + (kerning ? kerning->adjustment(chars[i].code, following) : 0);
        // The division drops the fraction: size 240, advance 520 and em 1024 give 121. Snapping
        // then rounds up to a multiple of 20, here 140, which keeps the pen on the grid it started
        // on.
        const int64_t step = size * advance / em + spacing;
        penX += int32_t(snapping ? (step + 19) / 20 * 20 : step);
    }
}

// The renderer's pens run in fractions, unsnapped, each advance fitted as
// measuring fits it, so that the glyphs land where the layout measured them.
void EDevice::recordRun(const SCharacter& font, const FontTables& tables, const EChar* chars, const EChar* next,
                        int32_t count, uint32_t argb, int32_t x, int32_t y)
{
    const int32_t version = swfVersion();
    const FontKerning* kerning = version >= 8 && useKerning() ? font.font.kerning : nullptr;
    const int32_t spacing = version >= 8 && letterSpacing() != 0 ? m_field->twipsToDevice(letterSpacing(), false) : 0;
    const int64_t size = std::abs(int64_t(fontSize()));
    const int64_t em = emOf(font);
    const int64_t advancesAt = tables.metricsAt + 6;
    // Advances are fitted only for a font the renderer has an identity for; otherwise the plain
    // scaled width is used.
    const bool fitted = m_glyphRun->fontIdentityOf(font) != 0;
    // Summed apart from the start, as measuring sums it, so that each pen is
    // the start plus the measured width before it to the last bit.
    double advanced = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t glyph = glyphIndexOf(font, tables.codeTableOffset, chars[i].code);
        if (glyph == kNoGlyph)
            continue;
        const int64_t advanceAt = advancesAt + int64_t(glyph) * 2;
        if (advanceAt + 2 > font.dataLength) {
            setAborting();
            return;
        }
        const double penX = double(x) + advanced;
        m_glyphRun->recordGlyph(font, glyph, argb, int32_t(size), float(penX), float(y));
        const uint16_t following = i + 1 < count ? chars[i + 1].code : next ? next->code : 0;
        const int64_t advance = int16_t(readU16(font.data + advanceAt)) + (kerning ? kerning->adjustment(chars[i].code, following) : 0);
        // Keeps the fraction that drawRun's integer step drops: size 240, advance 520 and em 1024
        // give 121.875. Letter spacing is added after fitting, so it is not fitted itself.
        const double w = double(size) * double(advance) / double(em);
        advanced += spacing + (fitted ? fittedAdvance(*m_glyphRun, font, glyph, chars[i].code, int32_t(size), w, penX, 0) : w);
    }
}


// Builds the outline into the object list's edges, so that list and the colour must not be null;
// drawRun has checked both before it gets here.
bool EDevice::drawGlyph(const SCharacter& font, uint16_t glyph, const MATRIX& matrix, RColor* color, const SRECT& clip)
{
    return buildGlyphOutlineEdges(m_field->corePlayer(), m_field->displayList(), font, glyph, matrix, color, &clip,
                                  &m_objectList->edges);
}

void EDevice::fillRectangle(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, uint32_t argb)
{
    if (GpuDrawing* gpu = m_mode != kIdle ? gpuDrawing() : nullptr) {
        fillRectangleGpu(*gpu, float(xmin), float(ymin), float(xmax), float(ymax), argb);
        return;
    }
    if (m_mode == kDeviceFonts) {
        fillRect(xmin, ymin, xmax, ymax, argb);
        return;
    }
    if (m_mode != kEmbeddedOutlines || !m_borderList)
        return;
    RColor* color = colorRecord(argb, *m_borderList);
    if (!color)
        return;
    // SRECT takes both x values before the y values, unlike this method's parameters.
    buildRectangleEdges(SRECT{xmin, xmax, ymin, ymax}, m_field->deviceMatrix(), color, m_field->displayList(),
                        &m_borderList->edges, nullptr, *m_field->corePlayer(), nullptr);
}

// The flag chooses the border or the object list on the edge path; the other paths ignore it.
void EDevice::drawSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb, bool useBorderEdges)
{
    if (m_mode != kIdle && gpuDrawing()) {
        drawLineGpu(1.0f, x1, y1, x2, y2, argb);
        return;
    }
    if (m_mode == kDeviceFonts) {
        drawLine(x1, y1, x2, y2, argb);
        return;
    }
    EEdgeList* list = useBorderEdges ? m_borderList : m_objectList;
    if (m_mode != kEmbeddedOutlines || !list || !m_field)
        return;
    RColor* color = colorRecord(argb, *list);
    if (!color)
        return;
    SPOINT from, to;
    // The stroker is given no matrix, so the end points are brought to the device before the
    // segment is made.
    MATRIX::transformPoint(m_field->deviceMatrix(), SPOINT{x1, y1}, from);
    MATRIX::transformPoint(m_field->deviceMatrix(), SPOINT{x2, y2}, to);
    CURVE segment;
    CURVE::setLine(segment, from, to);
    StrokeBuilder stroker(m_field->corePlayer(), m_field->displayList(), &list->edges, antialiasFactor());
    // The style must be set before the segment is added, and the stroke finished after it.
    stroker.setLineStyle(1, color);
    stroker.addSegment(segment);
    stroker.finishStroke();
}

void EDevice::drawFrame(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, uint32_t borderArgb, uint32_t backgroundArgb,
                        bool hasBorder, bool hasBackground)
{
    if (!hasBorder && !hasBackground)
        return;
    if (GpuDrawing* gpu = m_mode != kIdle ? gpuDrawing() : nullptr) {
        drawFrameGpu(*gpu, SRECT{xmin, xmax, ymin, ymax}, borderArgb, backgroundArgb, hasBorder, hasBackground);
        return;
    }
    if (m_mode == kDeviceFonts) {
        if (hasBackground)
            fillRect(xmin, ymin, xmax, ymax, backgroundArgb);
        if (hasBorder) {
            // The four lines run from corner to corner and end where they began, over the
            // background filled before them.
            drawLine(xmin, ymin, xmax, ymin, borderArgb);
            drawLine(xmax, ymin, xmax, ymax, borderArgb);
            drawLine(xmax, ymax, xmin, ymax, borderArgb);
            drawLine(xmin, ymax, xmin, ymin, borderArgb);
        }
        return;
    }
    if (m_mode != kEmbeddedOutlines || !m_borderList)
        return;
    const SRECT rect{xmin, xmax, ymin, ymax};
    CorePlayer& player = *m_field->corePlayer();
    DisplayList* list = m_field->displayList();
    // The background comes first, so a border record made after it gets a higher depth key. If no
    // colour can be had for one part, the other is still tried.
    if (hasBackground) {
        if (RColor* color = colorRecord(backgroundArgb, *m_borderList))
            buildRectangleEdges(rect, m_field->deviceMatrix(), color, list, &m_borderList->edges, nullptr, player, nullptr);
    }
    if (hasBorder) {
        if (RColor* color = colorRecord(borderArgb, *m_borderList)) {
            StrokeBuilder stroker(&player, list, &m_borderList->edges, antialiasFactor());
            // Passing the stroker is what sets this call apart from the background's fill.
            buildRectangleEdges(rect, m_field->deviceMatrix(), color, list, &m_borderList->edges, &stroker, player, nullptr);
        }
    }
}

} // namespace coreplayer
