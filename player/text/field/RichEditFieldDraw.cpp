#include <algorithm>
#include <new>
#include <vector>

#include "player/display/DisplayList.h"
#include "player/display/RectangleEdges.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/device/EEdgeList.h"
#include "player/text/field/RichEditField.h"
#include "player/text/glyph/Glyphfield.h"
#include "player/text/glyph/SGlyphfieldRenderer.h"
#include "player/text/glyph/TextRenderSettings.h"

namespace coreplayer {

namespace {

constexpr uint16_t kTab = 9;
constexpr uint16_t kSpace = 32;
constexpr uint16_t kPasswordMask = '*';
constexpr int32_t kJustifyVersion = 8;
constexpr int32_t kAdvancedVersion = 8;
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
    std::unique_ptr<SGlyphfieldRenderer> run;
    {
        DeviceBracket bracket(*m_device);
        updateDeviceMatrix();
        run = advancedRun(factor);
        if (m_flags & (kBorder | kBackground))
            m_device->drawFrame(m_fieldBounds.xmin, m_fieldBounds.ymin, m_fieldBounds.xmax, m_fieldBounds.ymax,
                                borderColor, backgroundColor, m_flags & kBorder, m_flags & kBackground);
        m_device->setGlyphRun(run.get());
        if (!(m_flags & kNoRedrawOnEdit))
            drawVisibleLines();
        m_device->setGlyphRun(nullptr);
    }
    m_device->setDrawTarget(nullptr, nullptr, nullptr);
    if (run)
        addGlyphRunFill(*run, text, context, factor);
    joinAbove(frame, text, edges, fills);
}

// Advanced anti-aliasing: from version 8, by the definition's render
// settings (unset without a CSMTextSettings tag, which is advanced from
// version 8), under a raster anti-alias factor below 5. The movie's
// override is not held by movies yet.
std::unique_ptr<SGlyphfieldRenderer> RichEditField::advancedRun(int32_t antialiasFactor)
{
    const int32_t version = contentSwfVersion();
    if (version < kAdvancedVersion)
        return nullptr;
    const SCharacter* record = m_owner->character();
    const SCharacter::TextParts* parts = record ? &record->text : nullptr;
    const std::unique_ptr<TextRenderSettings> settings =
        parts && parts->textSettings && parts->textSettingsLength > 0
            ? TextRenderSettings::fromTag(parts->textSettings, size_t(parts->textSettingsLength), 0)
            : TextRenderSettings::unset(0);
    const int32_t movieVersion = m_movie ? m_movie->swfVersion() : version;
    if (!settings
        || !usesAdvancedAntiAliasing(settings->antiAliasType(TextRenderSettings::kNoOverride, movieVersion), false,
                                     antialiasFactor))
        return nullptr;
    Glyphfield* renderer = Glyphfield::instance(movieVersion);
    if (!renderer)
        return nullptr;
    std::unique_ptr<SGlyphfieldRenderer> run(new (std::nothrow) SGlyphfieldRenderer(*renderer));
    if (!run)
        return nullptr;
    GlyphRunSetup setup;
    setup.matrix = m_deviceMatrix;
    setup.antialiasFactor = antialiasFactor;
    setup.currentSwfVersion = version;
    setup.movieSwfVersion = movieVersion;
    setup.gridFit = settings->gridFitType(renderer->defaultGridFit());
    setup.thickness = settings->thickness();
    setup.sharpness = settings->sharpness();
    run->setup(setup);
    return run->beginRun() ? std::move(run) : nullptr;
}

// The recorded glyphs become the top fill of the text, over the whole
// pixels they cover.
void RichEditField::addGlyphRunFill(SGlyphfieldRenderer& run, EEdgeList& text, RasterContext* context,
                                    int32_t antialiasFactor)
{
    SRECT pixels;
    std::unique_ptr<GlyphRunList> glyphs = run.takeRun(pixels);
    if (!glyphs || glyphs->count() == 0 || pixels.isEmpty() || ownerIsClipLayer())
        return;
    auto* fill = new (std::nothrow) RColor;
    if (!fill)
        return;
    fill->setGlyphRun(glyphs.release(), false);
    int32_t highest = 0;
    for (RColor* other = text.colors; other; other = other->nextInList())
        highest = std::max(highest, other->depthKey() & kOrderMask);
    fill->setDepthKey(highest + 1);
    fill->setNextInList(text.colors);
    text.colors = fill;
    if (context)
        fill->prepare(context);
    const SRECT area{pixels.xmin * antialiasFactor, pixels.xmax * antialiasFactor, pixels.ymin * antialiasFactor,
                     pixels.ymax * antialiasFactor};
    MATRIX identity;
    MATRIX::setIdentity(identity, m_player);
    buildRectangleEdges(area, identity, fill, displayList(), &text.edges, nullptr, *m_player, nullptr);
}

// From the first line scrolled to, while the lines fit the layout box; the
// first always draws.
void RichEditField::drawVisibleLines()
{
    m_scrollV = std::clamp(m_scrollV, 0, maxScroll());
    int64_t y = m_layoutRect.ymin;
    for (int32_t index = m_scrollV; index < lineCount(); ++index) {
        getLineMetrics(index);
        const ELine& line = *m_lines[size_t(index)];
        if (index > m_scrollV && y + line.ascent + line.descent > m_layoutRect.ymax)
            break;
        drawLineRuns(index, int32_t(y + line.ascent));
        y += line.height;
        if (y > m_layoutRect.ymax)
            break;
    }
}

// Runs of one format each; tabs draw nothing, and from version 8 a
// justified paragraph ends a run after each space, as it measured them.
void RichEditField::drawLineRuns(int32_t index, int32_t baseline)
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
        drawRun(index, first, end - first, end < line.charCount() ? &cells[end] : nullptr, baseline, password);
        first = end;
    }
}

void RichEditField::drawRun(int32_t index, int32_t first, int32_t count, const EChar* next, int32_t baseline,
                            bool password)
{
    const EChar* cells = m_lines[size_t(index)]->chars() + first;
    std::vector<EChar> masked;
    if (password) {
        masked.assign(cells, cells + count);
        for (EChar& cell : masked)
            cell.code = kPasswordMask;
        cells = masked.data();
        next = nullptr;
    }
    const uint16_t formatIndex = cells[0].charFormat;
    ECharFormat& format = formatIndex < m_charFormats.size() ? *m_charFormats[formatIndex] : charFormat;
    const int32_t x = int32_t(charX(index, first, nullptr, false));
    m_device->selectFontForMetrics(format, contentSwfVersion());
    m_device->drawRun(cells, next, count, format.color, x - m_scrollH, baseline);
}

} // namespace coreplayer
