#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>

#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RRun.h"
#include "player/render/raster/BlendModes.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/raster/ScratchRun.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/Sampler.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

namespace {

constexpr int32_t kMaxSpanFills = 255;
constexpr int32_t kRunsPerBlock = 282;
constexpr int32_t kChunk = 256;
constexpr int32_t kNoPixel = -32000;

int32_t log2Factor(int32_t factor)
{
    int32_t shift = 0;
    while ((1 << shift) < factor)
        ++shift;
    return shift;
}

void addPixel(uint32_t sums[4], const WidePixel& p, uint32_t weight)
{
    sums[0] += p.blue * weight;
    sums[1] += p.green * weight;
    sums[2] += p.red * weight;
    sums[3] += p.alpha * weight;
}

void overPixel(const WidePixel& top, WidePixel& value)
{
    blendOverConstant(top, &value, 1);
}

// A clip fill only marks where the fills it clips show: it hides nothing
// below it, nested or not.
bool isSeeThrough(const RColor& fill)
{
    return fill.blend() != RColor::kOpaque || fill.clipChain() || fill.layerStack() || fill.kind() == RColor::kClip;
}

bool isVisible(const RColor& fill)
{
    if (fill.kind() == RColor::kClip)
        return false;
    if (!fill.clipChain())
        return true;
    for (const RColor* clip = fill.clipChain(); clip; clip = clip->clipChain()) {
        if (clip->insideMark() == 0)
            return false;
    }
    return true;
}

// A pixel from its sub-pixels' sums; in linear light the sums are of linear
// colours and are encoded back.
WidePixel averaged(const uint32_t sums[4], int32_t shift, bool linear)
{
    WidePixel pixel{uint16_t(sums[0] >> shift & 0xff), uint16_t(sums[1] >> shift & 0xff),
                    uint16_t(sums[2] >> shift & 0xff), uint16_t(sums[3] >> shift & 0xff)};
    if (!linear || pixel.alpha == 0) {
        if (pixel.alpha == 0)
            pixel = WidePixel{};
        return pixel;
    }
    WidePixel wide{uint16_t(std::min<uint32_t>(sums[0], 0xffff)), uint16_t(std::min<uint32_t>(sums[1], 0xffff)),
                   uint16_t(std::min<uint32_t>(sums[2], 0xffff)), uint16_t(std::min<uint32_t>(sums[3], 0xffff))};
    encodeWidePixelSrgb(wide, shift);
    return wide;
}

// A row of one fill has at most this many active edges, so that no sub-row
// has more spans: each span closes at an edge.
constexpr int32_t kMaxOneFillSpans = 32;

// The fill that every active edge enters or leaves (each edge's fills are
// it or none), or null when there are several, none or too many edges;
// count is the number of edges.
RColor* oneFillOf(const RActiveEdge* edges, int32_t& count)
{
    RColor* fill = nullptr;
    count = 0;
    for (const RActiveEdge* edge = edges; edge; edge = edge->next) {
        RColor* second = edge->rule == REdge::kTwoFill ? edge->fill1 : nullptr;
        if (!fill)
            fill = edge->fill0 ? edge->fill0 : second;
        if ((edge->fill0 && edge->fill0 != fill) || (second && second != fill) || ++count > kMaxOneFillSpans)
            return nullptr;
    }
    return fill;
}

// Where a sub-row is inside the one fill, [starts, ends) in sub-pixels, in
// x order.
struct SubRowSpans {
    int32_t count;
    int32_t starts[kMaxOneFillSpans];
    int32_t ends[kMaxOneFillSpans];
};

// The spans of one sub-row within [xmin, xmax): each edge is crossed as
// crossFill crosses it, and what it records on leaving the fill is a span.
// Answers the last edge's x.
int32_t collectSpans(const RActiveEdge* edges, int32_t xmin, int32_t xmax, SubRowSpans& spans)
{
    spans.count = 0;
    uint8_t inside = 0;
    int32_t entered = 0, lastX = 0;
    const auto cross = [&](const RColor* fill, int32_t x, uint8_t rule, uint8_t direction) {
        if (!fill)
            return;
        if (inside == 0) {
            inside = rule == REdge::kNonZero ? direction : 1;
            entered = x;
            return;
        }
        if (rule == REdge::kNonZero && uint8_t(inside + direction) != 0) {
            inside = uint8_t(inside + direction);
            return;
        }
        inside = 0;
        const int32_t from = std::max(entered, xmin), to = std::min(x, xmax);
        if (from < to) {
            spans.starts[spans.count] = from;
            spans.ends[spans.count++] = to;
        }
    };
    for (const RActiveEdge* edge = edges; edge; edge = edge->next) {
        if (edge->rule == REdge::kTwoFill) {
            cross(edge->fill0, edge->x, REdge::kEvenOdd, 1);
            cross(edge->fill1, edge->x, REdge::kEvenOdd, 1);
        } else {
            cross(edge->fill0, edge->x, edge->rule, edge->direction);
        }
        lastX = edge->x;
    }
    return lastX;
}

// Where a sub-row enters (+1) or leaves (-1) the one fill, in sub-pixels.
struct SpanBoundary {
    int32_t x;
    int32_t delta;
};

// Every sub-row's span boundaries in x order. Taken span by span across the
// sub-rows, which mostly see the same spans a little moved, they are nearly
// in order already, and an insertion sort moves few of them; where spans
// begin or end inside the row they are not, and are sorted.
int32_t orderedBoundaries(const SubRowSpans* spans, int32_t rows, SpanBoundary* boundaries)
{
    int32_t count = 0;
    bool sameSpans = true;
    for (int32_t j = 0; j < kMaxOneFillSpans; ++j) {
        const int32_t before = count;
        for (int32_t k = 0; k < rows; ++k) {
            sameSpans &= spans[k].count == spans[0].count;
            if (j < spans[k].count)
                boundaries[count++] = {spans[k].starts[j], 1};
        }
        if (count == before)
            break;
        for (int32_t k = 0; k < rows; ++k) {
            if (j < spans[k].count)
                boundaries[count++] = {spans[k].ends[j], -1};
        }
    }
    if (!sameSpans) {
        std::sort(boundaries, boundaries + count,
                  [](const SpanBoundary& a, const SpanBoundary& b) { return a.x < b.x; });
        return count;
    }
    for (int32_t i = 1; i < count; ++i) {
        const SpanBoundary moved = boundaries[i];
        int32_t j = i;
        for (; j > 0 && boundaries[j - 1].x > moved.x; --j)
            boundaries[j] = boundaries[j - 1];
        boundaries[j] = moved;
    }
    return count;
}

} // namespace

// The pixel row's pieces a sub-pixel wide, summed per channel.
struct PixelAccumulator {
    int32_t x = kNoPixel;
    uint32_t sums[4] = {};
};

void RasterContext::ensureRunAllocator()
{
    if (m_runAllocator && m_runFactor == m_factor)
        return;
    delete m_runAllocator;
    m_runAllocator = new ChunkedAllocator(kRunsPerBlock, RRun::sizeFor(m_factor));
    m_runFactor = m_factor;
}

void RasterContext::renderRuns(int32_t firstY, int32_t bandFirstY, int32_t endY)
{
    // Band threads never touch the VM: only the main context samples.
    razuvez::Sampler* sampler = m_bandIndex < 0 && m_sampledCore ? m_sampledCore->sampler() : nullptr;
    std::optional<razuvez::PseudoFrame> frame;
    if (sampler)
        frame.emplace(m_sampledCore, "[render]");
    m_needsSort = true;
    if (m_factor > 1)
        ensureRunAllocator();
    for (m_currentY = firstY; m_currentY < bandFirstY && m_currentY < endY; ++m_currentY)
        activateEdges(bandFirstY);
    for (m_currentY = bandFirstY; m_currentY < endY; ++m_currentY) {
        if (sampler && sampler->isSampleDue())
            sampler->takePendingSamples();
        activateEdges(m_currentY);
        if (paintAlignedRows(endY) || paintOneFillRow(endY)) {
            // Rows up to the next queued edge are done; the loop's step is
            // undone so that the next row starts with its own activation.
            --m_currentY;
            continue;
        }
        sortActiveEdges();
        processScanLine();
        if (m_factor > 1 && ((m_currentY + 1) & (m_factor - 1)) == 0) {
            resolveRow();
            m_runAllocator->reset();
        }
    }
    if (m_factor > 1 && m_runHead) {
        resolveRow();
        m_runAllocator->reset();
    }
    m_activeEdges = nullptr;
}

// Where every active edge is a vertical line on pixel boundaries, rows
// until the next queued edge need no sub-rows: each is painted once at
// factor 1, with x in pixels. False when the shortcut does not apply here.
bool RasterContext::paintAlignedRows(int32_t endY)
{
    const int32_t savedFactor = m_factor;
    if (savedFactor < 2 || savedFactor > 4 || (m_currentY & (savedFactor - 1)) != 0 || m_runHead
        || m_classCounts[2] != 0)
        return false;
    int32_t nextQueued = m_clip.ymin + m_bucketCount;
    for (int32_t index = m_currentY + 1 - m_clip.ymin; index < m_bucketCount; ++index) {
        if (index >= 0 && m_buckets[index]) {
            nextQueued = m_clip.ymin + index;
            break;
        }
    }
    const int32_t limit = std::min(nextQueued, endY) & ~(savedFactor - 1);
    if (limit <= m_currentY)
        return false;
    sortActiveEdges();
    m_rowShift = savedFactor >> 1;
    m_factor = 1;
    if (m_classCounts[1] != 0) {
        while (m_currentY < limit) {
            processAlignedRow(true, m_currentY + savedFactor);
            m_currentY += savedFactor;
        }
    } else {
        processAlignedRow(false, limit);
        m_currentY = limit;
    }
    m_rowShift = 0;
    m_factor = savedFactor;
    return true;
}

// The fill when the pixel row starting at the current scan line crosses the
// edges of one solid fill without layer groups only, those activated inside
// it too, on a 32-bit destination: the commonest row of a large shape.
// activated is the number of edges activated inside the row.
RColor* RasterContext::oneFillRowFill(int32_t endY, int32_t& activated)
{
    const int32_t rowEnd = m_currentY + m_factor;
    if (m_factor < 2 || (m_currentY & (m_factor - 1)) != 0 || m_runHead || rowEnd > endY || !m_activeEdges
        || (m_linearLight && m_factor >= 8) || !hasDestination()
        || (m_row.surfaceFormat != kDestinationOpaque32 && m_row.surfaceFormat != kDestinationAlpha32))
        return nullptr;
    int32_t count = 0;
    RColor* fill = oneFillOf(m_activeEdges, count);
    if (!fill || fill->kind() != RColor::kSolid || fill->blend() > RColor::kTransparent || fill->clipChain()
        || fill->layerStack())
        return nullptr;
    activated = 0;
    for (int32_t y = m_currentY + 1; y < rowEnd; ++y) {
        for (REdge* edge = bucket(y - m_clip.ymin); edge; edge = edge->bucketNext) {
            // Those activateEdges passes over.
            if (y >= edge->y2 || !edge->fill0 || !edge->fill0->context())
                continue;
            RColor* second = edge->rule == REdge::kTwoFill ? edge->fill1 : nullptr;
            if (edge->fill0->forBand(*this) != fill || (second && second->forBand(*this) != fill)
                || count + ++activated > kMaxOneFillSpans)
                return nullptr;
        }
    }
    return fill;
}

// Pixels that every sub-row covers whole, without a boundary inside.
inline void RasterContext::paintWholePixels(RColor& fill, int32_t x0, int32_t x1)
{
    RColor* fills[] = {&fill};
    if (fill.blend() == RColor::kOpaque)
        fill.drawRun(x0, x1, 0);
    else
        compositeFillStack(*this, x0, x1, fills, 1);
}

// Stores pixels of a fill's colour times their coverage in sub-pixels into
// the current row, within [first, end).
class RasterContext::CoveredPixelWriter {
public:
    CoveredPixelWriter(RasterContext& context, const RColor& fill, int32_t first, int32_t end);
    int32_t first() const { return m_first; }
    int32_t end() const { return m_end; }
    void write(int32_t x, uint32_t covered);

private:
    RasterContext& m_context;
    WidePixel m_color;
    int32_t m_sumShift;
    int32_t m_first;
    int32_t m_end;
    RowSpan m_words;
    uint32_t m_lastCovered = 0;
    WidePixel m_pixel{};
    uint32_t m_word = 0;
};

inline RasterContext::CoveredPixelWriter::CoveredPixelWriter(RasterContext& context, const RColor& fill,
                                                             int32_t first, int32_t end)
    : m_context(context), m_color(fill.color()), m_sumShift(2 * log2Factor(context.m_factor)), m_first(first),
      m_end(end),
      m_words(context.m_row.blendWithDestination ? RowSpan{nullptr, 0} : rowSpanOf(context.m_row, first, end, 4))
{
}

inline void RasterContext::CoveredPixelWriter::write(int32_t x, uint32_t covered)
{
    // Neighbours along a flat edge often share their coverage.
    // What averaged and argbFromWidePixels give, worked out in place.
    if (covered != m_lastCovered) {
        m_pixel = WidePixel{uint16_t(m_color.blue * covered >> m_sumShift & 0xff),
                            uint16_t(m_color.green * covered >> m_sumShift & 0xff),
                            uint16_t(m_color.red * covered >> m_sumShift & 0xff),
                            uint16_t(m_color.alpha * covered >> m_sumShift & 0xff)};
        if (m_pixel.alpha == 0)
            m_pixel = WidePixel{};
        m_word = uint32_t(m_pixel.alpha) << 24 | uint32_t(m_pixel.red) << 16 | uint32_t(m_pixel.green) << 8
                 | m_pixel.blue;
        m_lastCovered = covered;
    }
    if (x - m_first < m_words.count)
        std::memcpy(m_words.first + 4 * (x - m_first), &m_word, sizeof m_word);
    else if (m_pixel.alpha != 0 || !m_context.m_row.blendWithDestination)
        m_context.writePixel(x, m_pixel);
}

// Paints such a row from the spans of each sub-row without recording runs:
// each pixel gets what resolving the runs would give it, the fill's colour
// times the share of its sub-pixels the spans cover.
bool RasterContext::paintOneFillRow(int32_t endY)
{
    int32_t activated = 0;
    RColor* fill = oneFillRowFill(endY, activated);
    if (!fill)
        return false;
    if (activated == 0 && isSingleSpanRow())
        paintSingleSpanRow(*fill);
    else
        paintSweptRow(*fill);
    m_currentY += m_factor;
    fill->m_insertHint = nullptr;
    return true;
}

// Whether the row is one span between the same two edges on every sub-row:
// most rows of a large shape, painted with the least bookkeeping.
bool RasterContext::isSingleSpanRow() const
{
    const RActiveEdge* first = m_activeEdges;
    const RActiveEdge* second = first->next;
    const int32_t rowEnd = m_currentY + m_factor;
    return second && !second->next && first->yEnd >= rowEnd && second->yEnd >= rowEnd && first->rule == second->rule
           && first->rule != REdge::kTwoFill && first->fill0 == second->fill0
           && (first->rule != REdge::kNonZero || uint8_t(first->direction + second->direction) == 0);
}

void RasterContext::paintSingleSpanRow(RColor& fill)
{
    const int32_t shift = log2Factor(m_factor);
    int32_t starts[RRun::kMaxSubRows];
    int32_t ends[RRun::kMaxSubRows];
    int32_t lowest = INT32_MAX, highest = INT32_MIN, innerStart = INT32_MIN, innerEnd = INT32_MAX;
    for (int32_t k = 0; k < m_factor; ++k) {
        sortActiveEdges();
        starts[k] = std::max(m_activeEdges->x, m_clip.xmin);
        ends[k] = std::min(m_activeEdges->next->x, m_clip.xmax);
        m_lastRunX = m_activeEdges->next->x;
        advanceActiveEdges(m_currentY + k);
        if (starts[k] >= ends[k]) {
            innerStart = INT32_MAX;
            continue;
        }
        lowest = std::min(lowest, starts[k]);
        highest = std::max(highest, ends[k]);
        innerStart = std::max(innerStart, starts[k]);
        innerEnd = std::min(innerEnd, ends[k]);
    }
    if (lowest >= highest)
        return;
    setRow(m_currentY >> shift);
    // Whole pixels inside every sub-row's span.
    const int32_t fullFirst = innerStart == INT32_MAX ? 0 : (innerStart + m_factor - 1) >> shift;
    const int32_t fullEnd = innerStart == INT32_MAX ? 0 : innerEnd >> shift;
    CoveredPixelWriter writer(*this, fill, lowest >> shift, ((highest - 1) >> shift) + 1);
    for (int32_t x = writer.first(); x < writer.end(); ++x) {
        if (x == fullFirst && fullFirst < fullEnd) {
            paintWholePixels(fill, fullFirst, fullEnd);
            x = fullEnd - 1;
            continue;
        }
        uint32_t covered = 0;
        for (int32_t k = 0; k < m_factor; ++k) {
            const int32_t from = std::max(starts[k], x << shift);
            const int32_t to = std::min(ends[k], (x + 1) << shift);
            covered += uint32_t(std::max(to - from, 0));
        }
        if (covered != 0)
            writer.write(x, covered);
    }
}

// Any other row of one fill: the boundaries of every sub-row's spans in x
// order. Between two of them the number of sub-rows inside is constant, so
// pixels inside such a piece whole get that coverage and those it cuts sum
// their parts.
void RasterContext::paintSweptRow(RColor& fill)
{
    SubRowSpans spans[RRun::kMaxSubRows];
    const int32_t top = m_currentY;
    for (int32_t k = 0; k < m_factor; ++k) {
        m_currentY = top + k;
        if (k > 0)
            activateEdges(m_currentY);
        sortActiveEdges();
        m_lastRunX = collectSpans(m_activeEdges, m_clip.xmin, m_clip.xmax, spans[k]);
        advanceActiveEdges(m_currentY);
    }
    m_currentY = top;
    SpanBoundary boundaries[2 * RRun::kMaxSubRows * kMaxOneFillSpans];
    const int32_t count = orderedBoundaries(spans, m_factor, boundaries);
    if (count == 0)
        return;
    const int32_t shift = log2Factor(m_factor);
    const int32_t mask = m_factor - 1;
    setRow(m_currentY >> shift);
    CoveredPixelWriter writer(*this, fill, boundaries[0].x >> shift, ((boundaries[count - 1].x - 1) >> shift) + 1);
    // The pixel whose parts are being summed.
    int32_t partX = kNoPixel;
    uint32_t partCovered = 0;
    const auto addPart = [&](int32_t x, uint32_t covered) {
        if (x != partX) {
            if (partCovered != 0)
                writer.write(partX, partCovered);
            partX = x;
            partCovered = 0;
        }
        partCovered += covered;
    };
    int32_t rows = 0;
    for (int32_t i = 0; i < count;) {
        const int32_t from = boundaries[i].x;
        for (; i < count && boundaries[i].x == from; ++i)
            rows += boundaries[i].delta;
        // Past the last boundary no sub-row is inside.
        if (rows == 0)
            continue;
        const int32_t to = boundaries[i].x;
        int32_t x = from >> shift;
        if ((from & mask) != 0) {
            const int32_t partEnd = std::min(to, (x + 1) << shift);
            addPart(x, uint32_t(rows * (partEnd - from)));
            if (partEnd == to)
                continue;
            ++x;
        }
        const int32_t wholeEnd = to >> shift;
        if (rows == m_factor && x < wholeEnd)
            paintWholePixels(fill, x, wholeEnd);
        for (; rows != m_factor && x < wholeEnd; ++x)
            writer.write(x, uint32_t(rows) << shift);
        if ((to & mask) != 0)
            addPart(wholeEnd, uint32_t(rows * (to & mask)));
    }
    if (partCovered != 0)
        writer.write(partX, partCovered);
}

void RasterContext::processAlignedRow(bool paint, int32_t yEnd)
{
    setRow(m_currentY >> m_rowShift);
    emptyFillList();
    for (RActiveEdge* edge = m_activeEdges; edge;) {
        RActiveEdge* next = edge->next;
        if (paint)
            crossEdge(*edge);
        if (edge->yEnd <= yEnd)
            unlinkActive(edge);
        edge = next;
    }
    emptyFillList();
}

void RasterContext::crossEdge(const RActiveEdge& edge)
{
    if (edge.rule == REdge::kTwoFill) {
        crossFill(edge.fill0, edge.x, REdge::kEvenOdd, 1);
        if (edge.fill1)
            crossFill(edge.fill1, edge.x, REdge::kEvenOdd, 1);
    } else {
        crossFill(edge.fill0, edge.x, edge.rule, edge.direction);
    }
}

RRun* RasterContext::newRowRun()
{
    auto* run = static_cast<RRun*>(m_runAllocator->allocate());
    std::memset(static_cast<void*>(run), 0, sizeof(RRun));
    run->start = m_clip.xmin;
    run->end = m_clip.xmax;
    return run;
}

void RasterContext::processScanLine()
{
    if (m_factor == 1) {
        setRow(m_currentY);
    } else {
        if (!m_runHead)
            m_runHead = newRowRun();
        m_runCursor = m_runHead;
    }
    emptyFillList();
    for (RActiveEdge* edge = m_activeEdges; edge; edge = edge->next)
        crossEdge(*edge);
    advanceActiveEdges(m_currentY);
    emptyFillList();
}

// Entering a fill links it at its depth; leaving it paints what it covered
// when nothing opaque above hid it.
void RasterContext::crossFill(RColor* fill, int32_t x, uint8_t rule, uint8_t direction)
{
    if (!fill)
        return;
    if (fill->m_inside == 0) {
        insertFill(fill, x);
        fill->m_inside = rule == REdge::kNonZero ? direction : 1;
        return;
    }
    if (rule == REdge::kNonZero && uint8_t(fill->m_inside + direction) != 0) {
        fill->m_inside = uint8_t(fill->m_inside + direction);
        return;
    }
    // The span up to here is painted while the fill still counts as
    // inside: a clip fill's mark decides what it shows.
    if (walkReaches(fill))
        paintSpan(x);
    unlinkFill(fill);
    fill->m_inside = 0;
}

// Whether a walk from the top past see-through fills reaches the fill (or
// the end, for null): whether the fill shows.
bool RasterContext::walkReaches(const RColor* fill) const
{
    const RColor* at = m_fillHead;
    while (at && at != fill && isSeeThrough(*at))
        at = at->m_activeNext;
    return at == fill || !at;
}

void RasterContext::insertFill(RColor* fill, int32_t x)
{
    const uint32_t key = uint32_t(fill->depthKey());
    if (m_fillTail && uint32_t(m_fillTail->depthKey()) >= key) {
        if (walkReaches(nullptr))
            paintSpan(x);
        fill->m_activePrev = m_fillTail;
        fill->m_activeNext = nullptr;
        m_fillTail->m_activeNext = fill;
        m_fillTail = fill;
        fill->m_insertHint = fill->m_activePrev;
        return;
    }
    RColor* at = m_fillHead;
    while (at && uint32_t(at->depthKey()) > key && isSeeThrough(*at))
        at = at->m_activeNext;
    if (!at || uint32_t(at->depthKey()) <= key)
        paintSpan(x);
    RColor* hint = fill->m_insertHint;
    const bool hintLinked = hint && (hint->m_activeNext || hint->m_activePrev || m_fillHead == hint)
                            && uint32_t(hint->depthKey()) > key;
    RColor* before = hintLinked ? hint->m_activeNext : at;
    while (before && uint32_t(before->depthKey()) > key)
        before = before->m_activeNext;
    fill->m_activeNext = before;
    fill->m_activePrev = before ? before->m_activePrev : m_fillTail;
    if (fill->m_activePrev)
        fill->m_activePrev->m_activeNext = fill;
    else
        m_fillHead = fill;
    if (before)
        before->m_activePrev = fill;
    else
        m_fillTail = fill;
    fill->m_insertHint = fill->m_activePrev;
}

void RasterContext::unlinkFill(RColor* fill)
{
    if (fill->m_activePrev)
        fill->m_activePrev->m_activeNext = fill->m_activeNext;
    else if (m_fillHead == fill)
        m_fillHead = fill->m_activeNext;
    if (fill->m_activeNext)
        fill->m_activeNext->m_activePrev = fill->m_activePrev;
    else if (m_fillTail == fill)
        m_fillTail = fill->m_activePrev;
    fill->m_activeNext = nullptr;
    fill->m_activePrev = nullptr;
}

void RasterContext::emptyFillList()
{
    for (RColor* fill = m_fillHead; fill;) {
        RColor* next = fill->m_activeNext;
        fill->m_activeNext = nullptr;
        fill->m_activePrev = nullptr;
        fill->m_inside = 0;
        fill = next;
    }
    m_fillHead = nullptr;
    m_fillTail = nullptr;
}

void RasterContext::paintSpan(int32_t x)
{
    const int32_t x0 = m_lastRunX;
    m_lastRunX = x;
    if (m_factor == 1)
        paintPixelSpan(x0, x);
    else
        recordSpan(x0, x);
}

void RasterContext::paintPixelSpan(int32_t x0, int32_t x)
{
    x0 >>= m_rowShift;
    x >>= m_rowShift;
    x0 = std::max(x0, m_bounds.xmin);
    const int32_t x1 = std::min(x, m_bounds.xmax);
    if (x0 >= x1 || !hasDestination())
        return;
    RColor* fills[kMaxSpanFills];
    int32_t count = 0;
    for (RColor* fill = m_fillHead; fill; fill = fill->m_activeNext) {
        if (!isVisible(*fill))
            continue;
        fills[count < kMaxSpanFills ? count++ : kMaxSpanFills - 1] = fill;
        if (fill->blend() == RColor::kOpaque)
            break;
    }
    if (count == 0)
        return;
    if (fills[0]->blend() == RColor::kOpaque)
        fills[0]->drawRun(x0, x1, 0);
    else
        compositeFillStack(*this, x0, x1, fills, count);
}

// The right part of a run cut at x, with the same sub-rows: only the fills
// recorded so far are copied, not the run's whole room for them.
RRun* RasterContext::splitRun(RRun* run, int32_t at)
{
    auto* right = static_cast<RRun*>(m_runAllocator->allocate());
    std::memcpy(static_cast<void*>(right), run, sizeof(RRun));
    for (int32_t i = 0; i < run->subRows; ++i)
        std::memcpy(right->subRow(i), run->subRow(i), sizeof(RColor*) * run->fillCounts[i]);
    right->start = at;
    run->end = at;
    run->next = right;
    return right;
}

// Spans run left to right within a scan line; the first crossing of a line
// closes an empty span from the previous line's last x.
void RasterContext::recordSpan(int32_t x0, int32_t x)
{
    if (x0 >= x)
        return;
    RRun* run = m_runCursor;
    // Nothing to record: the runs need no cut here, a span that records
    // something cuts them at its own ends.
    if (!m_fillHead) {
        while (run && run->end <= x)
            run = run->next;
        m_runCursor = run;
        return;
    }
    while (run && run->start < x) {
        if (run->end <= x0) {
            run = run->next;
            continue;
        }
        if (run->start < x0)
            run = splitRun(run, x0);
        if (run->end > x) {
            RRun* right = splitRun(run, x);
            receiveSubRow(*run);
            run = right;
            break;
        }
        receiveSubRow(*run);
        run = run->next;
    }
    m_runCursor = run;
}

void RasterContext::receiveSubRow(RRun& run)
{
    if (run.subRows >= m_factor || run.subRows >= RRun::kMaxSubRows)
        return;
    RColor** row = run.subRow(run.subRows);
    RColor** first = run.subRow(0);
    // A top fill that is solid, opaque and unclipped hides all below it.
    if (RColor* top = m_fillHead;
        top->kind() == RColor::kSolid && top->blend() == RColor::kOpaque && !top->clipChain()) {
        row[0] = top;
        if (run.subRows > 0 && (run.fillCounts[0] != 1 || first[0] != top))
            run.rowsDiffer = true;
        run.fillCounts[run.subRows++] = 1;
        return;
    }
    const int32_t limit = maxFillsPerRow();
    int32_t count = 0;
    for (RColor* fill = m_fillHead; fill; fill = fill->m_activeNext) {
        if (!isVisible(*fill))
            continue;
        const int32_t slot = count < limit ? count++ : limit - 1;
        row[slot] = fill;
        if (run.subRows > 0 && (slot >= run.fillCounts[0] || first[slot] != fill))
            run.rowsDiffer = true;
        if (fill->kind() != RColor::kSolid)
            run.needsEval = true;
        if (RColor::isGlyphKind(fill->kind()))
            run.glyphs = true;
        if (fill->blend() == RColor::kOpaque)
            break;
        run.translucent = true;
        if (fill->kind() == RColor::kGlyphsLcd || fill->layerStack())
            run.special = run.needsEval = true;
    }
    if (count == 0)
        return;
    if (run.subRows > 0 && count != run.fillCounts[0])
        run.rowsDiffer = true;
    run.fillCounts[run.subRows++] = uint8_t(count);
}

// One sub-row's colour at pixel x: the fills composited from the bottom up.
void RasterContext::subRowColor(RRun& run, int32_t subRow, int32_t x, uint32_t key, WidePixel& out)
{
    RColor** fills = run.subRow(subRow);
    const int32_t count = run.fillCounts[subRow];
    if (!run.translucent) {
        RColor& top = *fills[0];
        top.evaluateAt(x, key);
        out = top.color();
        if (top.kind() != RColor::kSolid && top.kind() != RColor::kClear && top.blend() == RColor::kOpaque)
            out.alpha = 255;
        return;
    }
    RColor& bottom = *fills[count - 1];
    int32_t n = count;
    if (run.special) {
        out = WidePixel{};
        if (bottom.kind() != RColor::kClear)
            m_row.readRow(m_row, x, x + 1, &out);
    } else if (RColor::isGlyphKind(bottom.kind())) {
        out = WidePixel{};
    } else {
        bottom.evaluateAt(x, key);
        out = bottom.color();
        --n;
    }
    while (n > 0) {
        RColor& fill = *fills[n - 1];
        if (fill.layerStack()) {
            n = compositeGroupPixel(*this, fills, n, x, key, out, -1);
            continue;
        }
        // A glyph run has no colour of its own at a pixel: its compositor
        // lays the glyphs touching the pixel over what lies below.
        if (RColor::isGlyphKind(fill.kind())) {
            fill.blendRun(x, x + 1, &out);
        } else {
            fill.evaluateAt(x, key);
            overPixel(fill.color(), out);
        }
        --n;
    }
}

// The sum of the run's recorded sub-rows at pixel x; linear light averages
// the colours, not their encodings.
void RasterContext::sumPixel(RRun& run, int32_t x, int32_t pixelRow, uint32_t sums[4])
{
    std::fill_n(sums, 4, 0u);
    const uint32_t key = uint32_t(pixelRow) << 16 | uint32_t(x & 0xffff);
    const bool linear = m_linearLight && m_factor >= 8;
    const int32_t first = run.rowsDiffer ? 0 : run.subRows - 1;
    const uint32_t weight = run.rowsDiffer ? 1 : uint32_t(run.subRows);
    for (int32_t subRow = first; subRow < run.subRows; ++subRow) {
        WidePixel color;
        subRowColor(run, subRow, x, key, color);
        if (linear)
            linearizeWidePixel(color);
        addPixel(sums, color, weight);
    }
}

void RasterContext::writePixel(int32_t x, const WidePixel& pixel)
{
    if (pixel.alpha != 255 && m_row.blendWithDestination) {
        WidePixel below;
        m_row.readRow(m_row, x, x + 1, &below);
        overPixel(pixel, below);
        m_row.writeRow(m_row, x, x + 1, &below, 0);
        return;
    }
    if (m_row.surfaceFormat == kDestination555) {
        // Direct pixels are not dithered.
        const bool dither = m_row.ditherFlag;
        m_row.ditherFlag = false;
        m_row.writeRow(m_row, x, x + 1, &pixel, 0);
        m_row.ditherFlag = dither;
        return;
    }
    m_row.writeRow(m_row, x, x + 1, &pixel, 0);
}

void RasterContext::resolveRun(RRun& run, PixelAccumulator& accumulator, int32_t shift)
{
    const int32_t mask = m_factor - 1;
    const int32_t pixelRow = m_currentY >> shift;
    int32_t l = run.start >> shift;
    const int32_t h = run.start & mask;
    const int32_t m = run.end >> shift;
    const int32_t g = run.end & mask;
    const bool linear = m_linearLight && m_factor >= 8;
    uint32_t v[4];
    const auto accumulate = [&](int32_t x, uint32_t weight) {
        if (accumulator.x != x) {
            if (accumulator.x != kNoPixel) {
                const WidePixel pixel = averaged(accumulator.sums, 2 * shift, linear);
                if (pixel.alpha != 0 || !m_row.blendWithDestination)
                    writePixel(accumulator.x, pixel);
            }
            std::fill_n(accumulator.sums, 4, 0u);
            accumulator.x = x;
        }
        for (int32_t c = 0; c < 4; ++c)
            accumulator.sums[c] += v[c] * weight;
    };
    if (l == m) {
        sumPixel(run, m, pixelRow, v);
        accumulate(m, uint32_t(g - h));
        return;
    }
    bool known = false;
    if (h != 0) {
        sumPixel(run, l, pixelRow, v);
        accumulate(l, uint32_t(m_factor - h));
        ++l;
        known = true;
    }
    if (l < m) {
        const bool partial = run.rowsDiffer || run.subRows != m_factor;
        // Whole pixels whose sub-rows all hold the same fills are one
        // pixel-row span: a glyph run is painted there as it is on rows
        // without sub-rows, where a pixel-by-pixel sum would lose it.
        if (partial || (run.needsEval && !run.glyphs)) {
            ScratchRun<kChunk> storage;
            WidePixel* chunk = storage.data();
            for (int32_t x = l; x < m; x += kChunk) {
                const int32_t end = std::min(m, x + kChunk);
                for (int32_t px = x; px < end; ++px) {
                    if (run.needsEval || !known) {
                        sumPixel(run, px, pixelRow, v);
                        known = true;
                    }
                    chunk[px - x] = averaged(v, shift, linear);
                }
                if (run.subRows != m_factor || run.translucent)
                    compositeRow(m_row, x, end, chunk);
                else
                    m_row.writeRow(m_row, x, end, chunk, 0);
            }
        } else if (run.translucent) {
            compositeFillStack(*this, l, m, run.subRow(0), run.fillCounts[0]);
            known = false;
        } else {
            run.subRow(0)[0]->drawRun(l, m, 0);
            known = false;
        }
    }
    if (g != 0) {
        if (!known || run.needsEval)
            sumPixel(run, m, pixelRow, v);
        accumulate(m, uint32_t(g));
    }
}

void RasterContext::resolveRow()
{
    const int32_t shift = log2Factor(m_factor);
    setRow(m_currentY >> shift);
    PixelAccumulator accumulator;
    RRun* run = m_runHead;
    m_runHead = nullptr;
    m_runCursor = nullptr;
    for (; run; run = run->next) {
        if (run->subRows != 0 && hasDestination())
            resolveRun(*run, accumulator, shift);
    }
    if (accumulator.x != kNoPixel) {
        const WidePixel pixel = averaged(accumulator.sums, 2 * shift, m_linearLight && m_factor >= 8);
        if (pixel.alpha != 0 || !m_row.blendWithDestination)
            writePixel(accumulator.x, pixel);
    }
}

} // namespace coreplayer
