#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/device/EEdgeList.h"
#include "player/text/device/GlyphRunFill.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextInputController.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"
#include "player/text/glyph/TextRenderSettings.h"

namespace coreplayer {

namespace {

constexpr uint16_t kTab = 9;
constexpr uint16_t kSpace = 32;
constexpr int32_t kJustifyVersion = 8;
constexpr uint16_t kBullet = 0x2022;
// The bullet of the system code page before content was Unicode.
constexpr uint16_t kLegacyBullet = 0x95;
constexpr int32_t kBulletCharVersion = 6;
constexpr int32_t kBulletColourVersion = 8;
constexpr int32_t kBulletIndent = 360;
constexpr uint32_t kOpaqueBlack = 0xff000000;
// Fills order themselves within a node by the low half of their key.
constexpr int32_t kOrderMask = 0xffff;

// The frame's fills first and the text's above them, as one list of the
// node, newest first.
void joinAbove(EEdgeList& below, EEdgeList& above, REdge*& edges, RColor*& fills)
{
    int32_t highest = 0;
    for (RColor* fill = below.colors; fill; fill = fill->nextInList())
        highest = std::max(highest, fill->depthKey() & kOrderMask);
    RColor* lastAbove = nullptr;
    for (RColor* fill = above.colors; fill; fill = fill->nextInList()) {
        fill->setDepthKey((fill->depthKey() & kOrderMask) + highest);
        lastAbove = fill;
    }
    if (lastAbove) {
        lastAbove->setNextInList(below.colors);
        below.colors = above.colors;
    }
    REdge** tail = &above.edges;
    while (*tail)
        tail = &(*tail)->next;
    *tail = below.edges;
    edges = above.edges;
    fills = below.colors;
    above = EEdgeList();
    below = EEdgeList();
}

} // namespace

// Outlines become edges of the node; device fonts are drawn by the platform
// into a surface that fills the field's area.
void RichEditField::buildEdges(RasterContext* context, REdge*& edges, RColor*& fills)
{
    if (!m_owner)
        return;
    if (!usesOutlines()) {
        buildDeviceTextEdges(context, edges, fills);
        return;
    }
    EEdgeList text;
    EEdgeList frame;
    const int32_t factor = context ? context->factor() : DisplayList::getAntialiasFactor(displayList(), m_player);
    m_device->setDrawTarget(&text, &frame, context);
    SGlyphfieldRenderer* run = nullptr;
    {
        DeviceBracket bracket(*m_device);
        updateDeviceMatrix();
        run = glyphRunForDrawing();
        if (m_flags & (kBorder | kBackground))
            m_device->drawFrame(m_fieldBounds.xmin, m_fieldBounds.ymin, m_fieldBounds.xmax, m_fieldBounds.ymax,
                                borderColor, backgroundColor, m_flags & kBorder, m_flags & kBackground);
        m_device->setGlyphRun(run);
        if (!(m_flags & kNoRedrawOnEdit))
            drawVisibleLines();
        m_device->setGlyphRun(nullptr);
    }
    m_device->setDrawTarget(nullptr, nullptr, nullptr);
    if (run)
        addGlyphRunFill(*run, text, context, factor);
    joinAbove(frame, text, edges, fills);
}

// The definition's render settings; unset without a CSMTextSettings tag,
// which is advanced from version 8.
TextRenderSettings* RichEditField::renderSettings()
{
    if (m_renderSettings)
        return m_renderSettings.get();
    const SCharacter* record = m_owner ? m_owner->character() : nullptr;
    const SCharacter::TextParts* parts = record ? &record->text : nullptr;
    m_renderSettings = parts && parts->textSettings && parts->textSettingsLength > 0
                           ? TextRenderSettings::fromTag(parts->textSettings, size_t(parts->textSettingsLength), 0)
                           : TextRenderSettings::unset(0);
    return m_renderSettings.get();
}

// The recorded glyphs become the top fill of the text; a clipping layer
// paints no colour.
void RichEditField::addGlyphRunFill(SGlyphfieldRenderer& run, EEdgeList& text, RasterContext* context,
                                    int32_t antialiasFactor)
{
    if (!ownerIsClipLayer())
        coreplayer::addGlyphRunFill(run, text.edges, text.colors, context, antialiasFactor, displayList(), *m_player);
}

// From the first line scrolled to, while the lines fit the layout box; the
// first always draws. A line wholly above the target's top edge keeps its
// underline and bullet but draws no text. The node keeps its drawing across
// frames, so the range is the target's top edge, which only a change of the
// field's own place moves, and never the clip of the frame being redrawn;
// a surface may grow without redrawing the node, so nothing is cut below.
void RichEditField::drawVisibleLines()
{
    m_scrollV = std::clamp(m_scrollV, 0, maxScroll());
    const bool culls = cullsLinesAboveTarget();
    int64_t y = m_layoutRect.ymin;
    for (int32_t index = m_scrollV; index < lineCount(); ++index) {
        getLineMetrics(index);
        const ELine& line = *m_lines[size_t(index)];
        const int64_t bottom = y + line.ascent + line.descent;
        if (index > m_scrollV && bottom > m_layoutRect.ymax)
            break;
        // Both ends, since a mirrored field turns its lines upside down.
        drawLineRuns(index, int32_t(y + line.ascent), !(culls && targetY(y) < 0 && targetY(bottom) < 0));
        y += line.height;
        if (y > m_layoutRect.ymax)
            break;
    }
}

// A turned or skewed field has no vertical range, and a bitmap cache on the
// way to the root may show lines the stage does not.
bool RichEditField::cullsLinesAboveTarget() const
{
    if (MATRIX::isRotatedOrSkewed(m_deviceMatrix))
        return false;
    for (const SObject* node = m_owner; node; node = node->parent())
        if (node->needsBitmapCache())
            return false;
    return true;
}

// Device fonts lay out in the target's pixels already.
int64_t RichEditField::targetY(int64_t y) const
{
    if (!usesOutlines())
        return y;
    SPOINT onTarget;
    MATRIX::transformPoint(m_deviceMatrix, SPOINT{m_layoutRect.xmin, int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))},
                           onTarget);
    return onTarget.y;
}

// Runs of one format each; tabs draw nothing, and from version 8 a
// justified paragraph ends a run after each space, as it measured them.
void RichEditField::drawLineRuns(int32_t index, int32_t baseline, bool drawsText)
{
    const ELine& line = *m_lines[size_t(index)];
    int32_t count = line.charCount();
    while (count > 0 && isParagraphEnd(line.chars()[count - 1].code))
        --count;
    const int32_t version = contentSwfVersion();
    const bool password = m_flags & kPassword;
    const bool spacesEndRuns = version >= kJustifyVersion && paraFormatOfLine(index).align == EParaFormat::kJustify;
    for (int32_t first = 0; first < count;) {
        const EChar* cells = line.chars();
        if (cells[first].code == kTab && !password) {
            ++first;
            continue;
        }
        int32_t end = first + 1;
        while (end < count && cells[end].charFormat == cells[first].charFormat && (cells[end].code != kTab || password)
               && !(spacesEndRuns && cells[end - 1].code == kSpace))
            ++end;
        drawRun(index, first, end - first, end < line.charCount() ? &cells[end] : nullptr, baseline, password, drawsText);
        first = end;
    }
    if (count > 0 && paraFormatOfLine(index).bullet && beginsParagraph(index))
        drawBullet(index, baseline);
}

ECharFormat& RichEditField::formatOfCell(const EChar& cell)
{
    return cell.charFormat < m_charFormats.size() ? *m_charFormats[cell.charFormat] : charFormat;
}

// The bullet stands 360 twips left of the line's first cell, in the first
// cell's font; content before version 8 draws it black.
void RichEditField::drawBullet(int32_t index, int32_t baseline)
{
    const int32_t version = contentSwfVersion();
    const EChar& firstCell = m_lines[size_t(index)]->chars()[0];
    ECharFormat& format = formatOfCell(firstCell);
    const EChar bullet{version >= kBulletCharVersion ? kBullet : kLegacyBullet, firstCell.charFormat, firstCell.paraFormat};
    const int32_t x = int32_t(charX(index, 0, nullptr, false)) - m_scrollH - twipsToDevice(kBulletIndent, false);
    m_device->selectFontForMetrics(format, version);
    m_device->drawRun(&bullet, nullptr, 1, version >= kBulletColourVersion ? format.color : kOpaqueBlack, x, baseline);
}

void RichEditField::drawRun(int32_t index, int32_t first, int32_t count, const EChar* next, int32_t baseline,
                            bool password, bool drawsText)
{
    const EChar* cells = m_lines[size_t(index)]->chars() + first;
    std::vector<EChar> masked;
    if (password) {
        if (m_textInputController && m_textInputController->masksSecureText()
            && m_textInputController->formatsChanged(TextInputController::kDrawingPassword))
            invalidateFormats();
        masked = maskedPasswordRun(index, first, count);
        cells = masked.data();
        next = nullptr;
    }
    ECharFormat& format = formatOfCell(cells[0]);
    const int32_t x = int32_t(charX(index, first, nullptr, false));
    m_device->selectFontForMetrics(format, contentSwfVersion());
    if (drawsText)
        m_device->drawRun(cells, next, count, format.color, x - m_scrollH, baseline);
    if (format.styleFlags & ECharFormat::kUnderline) {
        const int32_t endX = int32_t(charX(index, first + count, nullptr, false));
        const int32_t y = baseline + m_lines[size_t(index)]->descent / 2;
        m_device->drawSegment(x - m_scrollH, y, std::min(m_layoutRect.xmax, endX - m_scrollH), y, format.color);
    }
}

} // namespace coreplayer
