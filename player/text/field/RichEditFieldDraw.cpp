#include <algorithm>
#include <vector>

#include "player/render/raster/RColor.h"
#include "player/text/device/EEdgeList.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

constexpr uint16_t kTab = 9;
constexpr uint16_t kSpace = 32;
constexpr uint16_t kPasswordMask = '*';
constexpr int32_t kJustifyVersion = 8;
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

// Only fields drawn in embedded outlines draw here: device fonts are drawn
// into a bitmap of the platform's, which is not built yet.
void RichEditField::buildEdges(RasterContext* context, REdge*& edges, RColor*& fills)
{
    if (!usesOutlines() || !m_owner)
        return;
    EEdgeList text;
    EEdgeList frame;
    m_device->setDrawTarget(&text, &frame, context);
    {
        DeviceBracket bracket(*m_device);
        updateDeviceMatrix();
        if (m_flags & (kBorder | kBackground))
            m_device->drawFrame(m_fieldBounds.xmin, m_fieldBounds.ymin, m_fieldBounds.xmax, m_fieldBounds.ymax,
                                borderColor, backgroundColor, m_flags & kBorder, m_flags & kBackground);
        if (!(m_flags & kNoRedrawOnEdit))
            drawVisibleLines();
    }
    m_device->setDrawTarget(nullptr, nullptr, nullptr);
    joinAbove(frame, text, edges, fills);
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
